// The progress of a long save, shown in the status bar of the window that asked for it, and
// Esc to cancel it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "files/journaled_save.h"

namespace orvel {

// A save that is still going after kSaveProgressDelayMs shows "Saving: N %  (Esc cancels)" in
// the first part of the status bar of owner's top window, and from then on a key press Esc
// given to the program cancels it (other key presses during the save are dropped, as a
// progress box would take them). The status bar gets its text back at the end; a cancelled
// save leaves "Save cancelled: the file is as it was." there instead.
class SaveProgress {
 public:
  static constexpr uint32_t kSaveProgressDelayMs = 300;

  explicit SaveProgress(HWND owner);
  ~SaveProgress();
  SaveProgress(const SaveProgress&) = delete;
  SaveProgress& operator=(const SaveProgress&) = delete;

  // The options of the save, whose progress calls this.
  SaveOptions Options();
  // Leaves the message of a cancelled save in the status bar.
  void SayCancelled();

  // Test seam: the delay before progress shows (the default again for a negative value).
  static void SetDelayForTesting(int ms);

 private:
  bool Update(int64_t done, int64_t total);
  bool EscapePressed();

  HWND bar_ = nullptr;
  ULONGLONG start_ = 0;
  bool shown_ = false;
  bool cancelled_ = false;
  int lastPercent_ = -1;
  std::string oldText_;
};

}  // namespace orvel
