// New files that Orvel makes for itself: the safe save's copy beside the file it saves, and
// the temporary files a document keeps. Each gets a name of its own in the folder it is made
// in, and, unless the caller asks for the folder's defaults, only the user may open it, from
// the moment it exists: its content is the user's, and the folder may let others read.
#pragma once

#include <windows.h>

#include <string>

namespace orvel {

enum class NewFileAccess {
  kOwnerOnly,      // the user alone may read or write it (under Wine: Unix mode 0600 or less)
  kFolderDefault,  // what the folder gives every new file (under Wine: 0666 less the umask)
};

// Creates a file that did not exist, named prefix, four hex digits and ".tmp", in folder (""
// or "." for the current one), opened with access, share and flags (FILE_FLAG_DELETE_ON_CLOSE
// needs DELETE in access). Its path goes to path. INVALID_HANDLE_VALUE, with the system's
// error in GetLastError, when no such file could be made.
HANDLE CreateUniqueFile(const char* folder, const char* prefix, NewFileAccess who, DWORD access,
                        DWORD share, DWORD flags, std::string& path);

}  // namespace orvel
