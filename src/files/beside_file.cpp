// Owner-only creation: the descriptor is given to CreateFile itself, so the file never exists
// with the folder's defaults. Under Wine, an owner of OWNER RIGHTS with one entry allowing
// OWNER RIGHTS gives Unix mode 0600; Windows refuses that owner (ERROR_INVALID_OWNER), and
// there a protected DACL with one entry for the user's SID allows the user alone.
#include "files/beside_file.h"

#include <sddl.h>

#include <cstdio>

namespace orvel {

namespace {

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

HANDLE CreateOwnerOnly(const std::string& path, DWORD access, DWORD share, DWORD flags) {
  const std::string user = UserSidText();
  const std::string forms[] = {
      "O:OWD:P(A;;FRFWSD;;;OW)",
      user.empty() ? std::string() : "D:P(A;;FRFWSD;;;" + user + ")",
  };
  DWORD error = ERROR_INVALID_SECURITY_DESCR;
  for (const std::string& form : forms) {
    if (form.empty()) continue;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(form.c_str(), SDDL_REVISION_1,
                                                              &sd, nullptr))
      continue;
    SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
    const HANDLE h = CreateFileA(path.c_str(), access, share, &sa, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    error = GetLastError();
    LocalFree(sd);
    if (h != INVALID_HANDLE_VALUE) return h;
    if (error != ERROR_INVALID_OWNER) break;
  }
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE CreateFileBeside(const std::string& folder, const std::string& prefix, DWORD access,
                        DWORD share, DWORD flags, std::string& path) {
  std::string base = folder;
  if (!base.empty() && base.back() != '\\' && base.back() != '/' && base.back() != ':')
    base += '\\';
  const DWORD start = (GetTickCount() ^ (GetCurrentProcessId() << 4)) & 0xFFFF;
  for (DWORD n = 0; n < 0x10000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04lX.tmp",
                  static_cast<unsigned long>((start + n) & 0xFFFF));
    path = base + prefix + name;
    const HANDLE h = CreateOwnerOnly(path, access, share, flags);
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
