// Which descriptions go with a document, and the recent descriptions: plain text work for the
// Tools > Structure menu.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::ksy {

// meta/file-extension of a description's text (one or a list), lower case without a dot;
// empty when the text has none or is not YAML.
std::vector<std::string> FileExtensionsOf(std::string_view ksyText);
// The extension of a file name, lower case without the dot ("" when it has none).
std::string ExtensionOf(std::string_view fileName);

// The recent descriptions, newest first, at most kRecentDescriptions, paths compared without
// regard to case; stored as one settings value, separated by '|' (which no path holds).
constexpr size_t kRecentDescriptions = 6;
void AddRecentDescription(std::vector<std::string>& list, const std::string& path);
std::string JoinRecentDescriptions(const std::vector<std::string>& list);
std::vector<std::string> SplitRecentDescriptions(std::string_view stored);

}  // namespace orvel::ksy
