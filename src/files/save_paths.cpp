// The names of the files a save makes beside the file, and the scan for what an unfinished
// save left there.
#include <string>
#include <vector>

#include "files/save_parts.h"

namespace orvel {

namespace {
constexpr char kJournalSuffix[] = ".orvel-journal";
constexpr char kSetAsideInfix[] = ".orvel-set-aside-";
}  // namespace

std::string JournalPathFor(const std::string& finalPath) { return finalPath + kJournalSuffix; }

namespace save_parts {

const char kJournalPartInfix[] = ".orvel-journal-";
const char kCopyInfix[] = ".orvel-copy-";

void SplitPath(const std::string& path, std::string* folder, std::string* name) {
  size_t cut = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i)
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') cut = i;
  if (cut == std::string::npos) {
    folder->clear();
    *name = path;
  } else {
    *folder = path.substr(0, path[cut] == ':' ? cut + 1 : cut);
    if (path[cut] == ':') folder->push_back('.');  // "C:name": the current folder of C:
    *name = path.substr(cut + 1);
  }
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "\\" + name;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> Leftovers(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  for (const char* infix : {kJournalPartInfix, kCopyInfix}) {
    const std::string prefix = name + infix;
    WIN32_FIND_DATAA data;
    const HANDLE find = FindFirstFileA(Join(folder, prefix + "*.tmp").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      const std::string foundName = data.cFileName;
      // The pattern also matches short names: take only exact "prefix" + 4 digits + ".tmp".
      if (foundName.size() == prefix.size() + 8 && foundName.rfind(prefix, 0) == 0 &&
          foundName.compare(prefix.size() + 4, 4, ".tmp") == 0)
        found.push_back(Join(folder, foundName));
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  return found;
}

bool SetAside(const std::string& folder, const std::string& name, const std::string& journal,
              const std::string& copy, std::string* newJournal, std::string* newCopy) {
  *newJournal = journal;
  *newCopy = copy;
  for (int n = 1; n < 1000; ++n) {
    const std::string base = Join(folder, name + kSetAsideInfix + std::to_string(n));
    const std::string j = base + ".journal", c = base + ".copy";
    if (Exists(j) || Exists(c)) continue;
    // The copy first: a copy without its journal would be taken for a leftover and removed.
    if (!copy.empty()) {
      if (!MoveFileExA(copy.c_str(), c.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
      *newCopy = c;
    }
    if (!MoveFileExA(journal.c_str(), j.c_str(), MOVEFILE_WRITE_THROUGH)) {
      const DWORD error = GetLastError();
      if (!copy.empty() && MoveFileExA(c.c_str(), copy.c_str(), MOVEFILE_WRITE_THROUGH))
        *newCopy = copy;  // back beside the journal that names it
      SetLastError(error);
      return false;
    }
    *newJournal = j;
    return true;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return false;
}

}  // namespace save_parts
}  // namespace orvel
