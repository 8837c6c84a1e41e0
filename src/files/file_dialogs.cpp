// The common Open and Save dialogs, explorer style. The request record is cleared and filled
// before each use; the chosen file's folder becomes the dialog's start directory.
#include "files/file_dialogs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <cstring>

#include "grid/user_message.h"

namespace orvel {

namespace {

constexpr DWORD kDialogNameSize = FileDialogs::kNameBufferSize;

bool UnderWine() {
  static const bool wine =
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

// Wine's dialogs join the folder and the typed name in a buffer of MAX_PATH characters and
// crash on a longer one, whatever buffer the caller gives (a 317-character path typed into
// Open does it). Under Wine the name field therefore takes no more characters than fit
// behind the folder shown; names longer than that can still be chosen by browsing.
void LimitNameField(HWND dialog) {
  char folder[MAX_PATH * 3] = {};
  const LRESULT got = SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof folder,
                                   reinterpret_cast<LPARAM>(folder));
  const int folderLength = got > 0 ? MultiByteToWideChar(CP_ACP, 0, folder, -1, nullptr, 0) : 3;
  // The folder, a backslash, the name and the terminator within MAX_PATH characters.
  const int room = std::max(MAX_PATH - folderLength - 1, 1);
  HWND field = GetDlgItem(dialog, cmb13);
  if (!field) field = GetDlgItem(dialog, edt1);
  if (!field) return;
  char cls[32] = {};
  GetClassNameA(field, cls, sizeof cls);
  if (lstrcmpiA(cls, WC_COMBOBOXEXA) == 0) {
    if (HWND edit = reinterpret_cast<HWND>(SendMessageA(field, CBEM_GETEDITCONTROL, 0, 0)))
      SendMessageA(edit, EM_LIMITTEXT, room, 0);
  } else if (lstrcmpiA(cls, "ComboBox") == 0) {
    SendMessageA(field, CB_LIMITTEXT, room, 0);
  } else {
    SendMessageA(field, EM_LIMITTEXT, room, 0);
  }
}

UINT_PTR CALLBACK NameLimitHook(HWND child, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const UINT code = reinterpret_cast<const OFNOTIFYA*>(lParam)->hdr.code;
    if (code == CDN_INITDONE || code == CDN_FOLDERCHANGE) LimitNameField(GetParent(child));
  }
  return 0;
}

// Each description and pattern ends in a NUL; the literal's own NUL ends the list.
constexpr char kOpenFilter[] = "All files\0*.*\0Bin files\0*.bin\0Hex files\0*.h8m;*.hex\0";
// The "Save as type" list, in the order of FileFormat.
constexpr char kSaveFilter[] =
    "Binary file (*.*)\0*.*\0"
    "Intel HEX (*.hex)\0*.hex\0"
    "Motorola S-record (*.s19;*.s28;*.s37;*.srec;*.mot)\0*.s19;*.s28;*.s37;*.srec;*.mot\0";
constexpr DWORD kSaveTypes = 3;

struct DialogSetup {
  char* fileName;
  char* startDir;
  const char* filter;
  const char* title;
  DWORD flags;
  BOOL(WINAPI* run)(LPOPENFILENAMEA);
  DWORD* filterIndex = nullptr;  // 1-based, in and out; null lets the platform take the first
};

// dialogName (kDialogNameSize characters) takes the name the dialog returns.
std::optional<std::string> RunFileDialog(const DialogSetup& d, HWND owner, char* dialogName) {
  OPENFILENAMEA r = {};
  std::memcpy(dialogName, d.fileName, kPathSize);  // the last choice is offered again
  dialogName[kPathSize - 1] = '\0';
  r.lStructSize = sizeof(OPENFILENAMEA);
  r.hwndOwner = owner;
  r.lpstrFilter = d.filter;
  r.lpstrFile = dialogName;
  r.nMaxFile = kDialogNameSize;
  r.lpstrInitialDir = d.startDir;
  r.lpstrTitle = d.title;
  r.Flags = d.flags;
  if (d.filterIndex) r.nFilterIndex = *d.filterIndex;
  if (UnderWine()) {  // elsewhere a hook would bring back the older style of dialog
    r.Flags |= OFN_ENABLEHOOK;
    r.lpfnHook = NameLimitHook;
  }
  if (!d.run(&r)) return std::nullopt;
  if (d.filterIndex) *d.filterIndex = r.nFilterIndex;
  const size_t length = strnlen(dialogName, kDialogNameSize);
  if (length >= kPathSize || r.nFileOffset >= kPathSize) {
    ShowUserMessage("The file name is too long: Orvel keeps names of up to 259 bytes.",
                    "Error", MB_OK);
    return std::nullopt;
  }
  std::memcpy(d.fileName, dialogName, length + 1);
  // The folder of the chosen file, with its trailing backslash.
  std::memcpy(d.startDir, d.fileName, r.nFileOffset);
  d.startDir[r.nFileOffset] = '\0';
  return std::string(d.fileName);
}

}  // namespace

std::optional<std::string> FileDialogs::ChooseOpenFile(HWND owner) {
  return RunFileDialog({openFileName_, openStartDir, kOpenFilter, "Open file",
                        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, &GetOpenFileNameA},
                       owner, dialogName_);
}

std::optional<std::string> FileDialogs::ChooseSaveFile(HWND owner, FileFormat* format) {
  DWORD type = format ? static_cast<DWORD>(*format) + 1 : 1;
  std::optional<std::string> name =
      RunFileDialog({saveFileName_, saveStartDir, kSaveFilter, "Save as file",
                     OFN_EXPLORER | OFN_OVERWRITEPROMPT, &GetSaveFileNameA, &type},
                    owner, dialogName_);
  if (name && format) {
    const FileFormat picked = type >= 1 && type <= kSaveTypes ? static_cast<FileFormat>(type - 1) : *format;
    *format = FormatForSaveName(name->c_str(), picked);
  }
  return name;
}

}  // namespace orvel
