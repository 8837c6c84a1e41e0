// Owner-only files at creation. The descriptor is given to CreateFile itself, so there is no
// moment in which the file exists with the folder's defaults (a later SetFileSecurity would
// leave one, and GetTempFileName creates its file with them).
//
// Windows and Wine need different descriptors. What Wine made of each, as the Unix mode of the
// new file (umask 022; Wine applies the umask at creation):
//   no descriptor                                     0644
//   NULL or empty DACL                                0000
//   allow the user's SID (full, or read and write)    0750 / 0640: an entry for a SID that is
//     owner or no owner given, protected or not,        in the process's token gives the group
//     with or without inheritance flags                 the owner's bits too
//   allow the user's SID, then deny Everyone          0640
//   inherit-only entry, or deny Everyone first        0000
//   owner OWNER RIGHTS, allow OWNER RIGHTS            0600: an entry for the descriptor's owner
//                                                     that the token does not hold maps to the
//                                                     owner's bits alone
// Windows refuses OWNER RIGHTS as an owner (ERROR_INVALID_OWNER); there an entry for the user's
// SID in a protected DACL allows the user alone. So the first is tried, then the second.
#include "files/private_file.h"

#include <sddl.h>

#include <cstdio>

namespace orvel {

namespace {

class LocalDescriptor {
 public:
  explicit LocalDescriptor(const std::string& sddl) {
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                              &sd_, nullptr))
      sd_ = nullptr;
  }
  ~LocalDescriptor() {
    if (sd_) LocalFree(sd_);
  }
  LocalDescriptor(const LocalDescriptor&) = delete;
  LocalDescriptor& operator=(const LocalDescriptor&) = delete;
  PSECURITY_DESCRIPTOR get() const { return sd_; }

 private:
  PSECURITY_DESCRIPTOR sd_ = nullptr;
};

// The SID of the user the process runs as, as text ("S-1-5-21-..."); empty when unknown.
std::string UserSidText() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  std::string text;
  alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  char* sid = nullptr;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
      ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
    text = sid;
    LocalFree(sid);
  }
  CloseHandle(token);
  return text;
}

// Read, write and delete (a file opened to be deleted on close needs DELETE); no execute.
constexpr char kOwnerRights[] = "FRFWSD";

// One attempt at the name: the handle, or INVALID_HANDLE_VALUE with the error.
HANDLE CreateNew(const std::string& path, NewFileAccess who, DWORD access, DWORD share,
                 DWORD flags) {
  const DWORD attributes = flags ? flags : FILE_ATTRIBUTE_NORMAL;  // NORMAL only alone
  if (who == NewFileAccess::kFolderDefault)
    return CreateFileA(path.c_str(), access, share, nullptr, CREATE_NEW, attributes, nullptr);
  const std::string user = UserSidText();
  const std::string forms[] = {
      std::string("O:OWD:P(A;;") + kOwnerRights + ";;;OW)",  // Wine
      user.empty() ? std::string() : std::string("D:P(A;;") + kOwnerRights + ";;;" + user + ")",
  };
  DWORD error = ERROR_INVALID_SECURITY_DESCR;
  for (const std::string& form : forms) {
    if (form.empty()) continue;
    LocalDescriptor sd(form);
    if (!sd.get()) continue;
    SECURITY_ATTRIBUTES sa{sizeof sa, sd.get(), FALSE};
    const HANDLE h = CreateFileA(path.c_str(), access, share, &sa, CREATE_NEW, attributes, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    error = GetLastError();
    if (error != ERROR_INVALID_OWNER) break;  // a real failure, not a descriptor refused
  }
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE CreateUniqueFile(const char* folder, const char* prefix, NewFileAccess who, DWORD access,
                        DWORD share, DWORD flags, std::string& path) {
  std::string base = folder && *folder ? folder : ".";
  if (base.back() != '\\' && base.back() != '/' && base.back() != ':') base += '\\';
  // Start where the clock points, so two documents rarely try the same names in turn.
  const DWORD start = (GetTickCount() ^ (GetCurrentProcessId() << 4)) & 0xFFFF;
  for (DWORD n = 0; n < 0x10000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04lX.tmp", static_cast<unsigned long>((start + n) & 0xFFFF));
    path = base + prefix + name;
    const HANDLE h = CreateNew(path, who, access, share, flags);
    if (h != INVALID_HANDLE_VALUE) return h;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      path.clear();
      SetLastError(error);
      return INVALID_HANDLE_VALUE;
    }
  }
  path.clear();
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

}  // namespace orvel
