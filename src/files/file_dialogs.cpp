// The common Open and Save dialogs. Each keeps its last chosen path and a start directory
// (the folder of that path) for the whole run; the shell stores the folders between runs.
#include <windows.h>
#include <commdlg.h>

#include <cstring>

#include "files/file_access.h"
#include "files/files.h"

namespace orvel {

char openFileName[kPathSize] = {};
char openStartDir[kPathSize] = "C:\\";
char saveFileName[kPathSize] = {};
char saveStartDir[kPathSize] = "C:\\";

namespace {

OPENFILENAMEA openRequest;
OPENFILENAMEA saveRequest;

// Each description and pattern ends in a NUL; the literal's own NUL ends the list.
constexpr char kOpenFilter[] = "All files\0*.*\0Bin files\0*.bin\0Hex files\0*.h8m;*.hex\0";
// The "Save as type" list, in the order of FileFormat.
constexpr char kSaveFilter[] =
    "Binary file (*.*)\0*.*\0"
    "Intel HEX (*.hex)\0*.hex\0"
    "Motorola S-record (*.s19;*.s28;*.s37;*.srec;*.mot)\0*.s19;*.s28;*.s37;*.srec;*.mot\0";
constexpr DWORD kSaveTypes = 3;

struct DialogSetup {
  OPENFILENAMEA& request;
  char* fileName;
  char* startDir;
  const char* filter;
  const char* title;
  DWORD flags;
  BOOL(WINAPI* run)(LPOPENFILENAMEA);
  DWORD filterIndex = 0;  // 1-based; 0 lets the platform take the first
};

int RunFileDialog(const DialogSetup& d, HWND owner) {
  OPENFILENAMEA& r = d.request;
  std::memset(&r, 0, sizeof r);
  r.lStructSize = sizeof(OPENFILENAMEA);
  r.hwndOwner = owner;
  r.lpstrFilter = d.filter;
  r.lpstrFile = d.fileName;
  r.nMaxFile = kPathSize;
  r.lpstrInitialDir = d.startDir;
  r.lpstrTitle = d.title;
  r.Flags = d.flags;
  r.nFilterIndex = d.filterIndex;
  const BOOL chosen = d.run(&r);
  if (chosen && r.nFileOffset < kPathSize) {
    // The folder of the chosen file, with its trailing backslash.
    std::memcpy(d.startDir, d.fileName, r.nFileOffset);
    d.startDir[r.nFileOffset] = '\0';
  }
  return chosen;
}

}  // namespace

int ChooseOpenFile(HWND owner) {
  return RunFileDialog({openRequest, openFileName, openStartDir, kOpenFilter, "Open file",
                        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, &GetOpenFileNameA},
                       owner);
}

int ChooseSaveFile(HWND owner, FileFormat* format) {
  const DWORD start = format ? static_cast<DWORD>(*format) + 1 : 1;
  const int chosen = RunFileDialog({saveRequest, saveFileName, saveStartDir, kSaveFilter,
                                    "Save as file", OFN_EXPLORER | OFN_OVERWRITEPROMPT,
                                    &GetSaveFileNameA, start},
                                   owner);
  if (chosen && format) {
    const DWORD type = saveRequest.nFilterIndex;
    const FileFormat picked = type >= 1 && type <= kSaveTypes ? static_cast<FileFormat>(type - 1) : *format;
    *format = FormatForSaveName(saveFileName, picked);
  }
  return chosen;
}

}  // namespace orvel
