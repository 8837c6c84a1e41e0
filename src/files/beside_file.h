// The files a save makes beside the file it saves (its journal, a copy of the new content):
// each gets a name of its own, prefix + four hex digits + ".tmp", and only the user may open
// it from the moment it exists, since it holds the user's bytes and the folder may let
// others read.
#pragma once

#include <windows.h>

#include <string>

namespace orvel {

// Creates a file that did not exist, named as above, in folder ("" for the current one),
// opened with access, share and flags; its path goes to path. INVALID_HANDLE_VALUE, with the
// system's error in GetLastError, when no such file could be made.
HANDLE CreateFileBeside(const std::string& folder, const std::string& prefix, DWORD access,
                        DWORD share, DWORD flags, std::string& path);

}  // namespace orvel
