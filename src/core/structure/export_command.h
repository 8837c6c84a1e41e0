// The command line's structure export (-ksy:DESC -json:OUT FILE) apart from the platform: load
// the description, evaluate it over the file's bytes, stream the JSON tree out; or say why not.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/structure/structure.h"

namespace orvel::ksy {

// {"error": "message"}, the JSON of a failure, with the message escaped.
std::string ErrorJson(std::string_view message);

// Writes the JSON tree of the description at descriptionPath over reader to sink. False with
// the reason in *error when the description cannot be loaded ("file:line:column: message"),
// when its root could not be evaluated at all, or when sink refused a piece (then *error is
// empty: the caller knows why its sink failed). Errors inside the tree are nodes of it and
// count as success; when one of them names a bound (the tree is written only in part),
// *boundReached gets its message. Each array element is let go once written
// (Retention::kRelease), so that the memory follows the tree's depth, not the file's size.
bool ExportStructure(const std::string& descriptionPath, const std::string& descriptionsFolder,
                     DescriptionFiles& files, const ByteReader& reader,
                     const std::function<bool(std::string_view)>& sink, std::string* error,
                     std::string* boundReached = nullptr);

}  // namespace orvel::ksy
