// The common Open and Save dialogs, explorer style. The request record is cleared and filled
// before each use; the chosen file's folder becomes the dialog's start directory.
#include "files/file_dialogs.h"

#include <commdlg.h>

#include <cstring>

namespace orvel {

namespace {

// Each description and pattern ends in a NUL; the literal's own NUL ends the list.
constexpr char kOpenFilter[] = "All files\0*.*\0Bin files\0*.bin\0Hex files\0*.h8m;*.hex\0";
constexpr char kSaveFilter[] = "All files\0*.*\0Bin files\0*.bin\0";

struct DialogSetup {
  char* fileName;
  char* startDir;
  const char* filter;
  const char* title;
  DWORD flags;
  BOOL(WINAPI* run)(LPOPENFILENAMEA);
};

std::optional<std::string> RunFileDialog(const DialogSetup& d, HWND owner) {
  OPENFILENAMEA r = {};
  r.lStructSize = sizeof(OPENFILENAMEA);
  r.hwndOwner = owner;
  r.lpstrFilter = d.filter;
  r.lpstrFile = d.fileName;
  r.nMaxFile = kPathSize;
  r.lpstrInitialDir = d.startDir;
  r.lpstrTitle = d.title;
  r.Flags = d.flags;
  if (!d.run(&r)) return std::nullopt;
  d.fileName[kPathSize - 1] = '\0';
  if (r.nFileOffset < kPathSize) {
    // The folder of the chosen file, with its trailing backslash.
    std::memcpy(d.startDir, d.fileName, r.nFileOffset);
    d.startDir[r.nFileOffset] = '\0';
  }
  return std::string(d.fileName);
}

}  // namespace

std::optional<std::string> FileDialogs::ChooseOpenFile(HWND owner) {
  return RunFileDialog({openFileName_, openStartDir, kOpenFilter, "Open file",
                        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, &GetOpenFileNameA},
                       owner);
}

std::optional<std::string> FileDialogs::ChooseSaveFile(HWND owner) {
  return RunFileDialog({saveFileName_, saveStartDir, kSaveFilter, "Save as file",
                        OFN_EXPLORER | OFN_OVERWRITEPROMPT, &GetSaveFileNameA},
                       owner);
}

}  // namespace orvel
