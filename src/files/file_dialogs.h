// The common Open and Save dialogs. Each keeps, for the run, its last chosen path (offered as
// the initial name the next time) and a start directory, which follows the folder of the last
// chosen file; the shell reads and writes the start directories in the settings file.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "core/formats/firmware_image.h"
#include "core/editor/grid_state.h"

namespace orvel {

class FileDialogs {
 public:
  // The chosen full path, or nothing when the dialog was cancelled or failed.
  std::optional<std::string> ChooseOpenFile(HWND owner);
  // With format, the "Save as type" list starts on *format, and *format becomes the writer
  // chosen: the type picked, unless the typed name's extension names one.
  std::optional<std::string> ChooseSaveFile(HWND owner, FileFormat* format);
  std::optional<std::string> ChooseSaveFile(HWND owner) { return ChooseSaveFile(owner, nullptr); }

  // "C:\" until the settings are read; the shell fills and stores them.
  char openStartDir[kPathSize] = "C:\\";
  char saveStartDir[kPathSize] = "C:\\";

  // The dialogs write the chosen name into a buffer large enough for any name they can
  // return (32767 UTF-16 characters, up to three UTF-8 bytes each); a name that does not
  // then fit fileName is refused with a message instead of being cut.
  static constexpr DWORD kNameBufferSize = 3 * 32768;

 private:
  char openFileName_[kPathSize] = {};
  char saveFileName_[kPathSize] = {};
  char dialogName_[kNameBufferSize] = {};  // what the dialog running now writes
};

}  // namespace orvel
