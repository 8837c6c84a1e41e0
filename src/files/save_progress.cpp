/*
 * Turns the progress calls of a running save into status bar text and polls for Esc between them.
 * Options hands the save a callback that lands in Update, whose false return asks for the cancel.
 * The destructor restores the text kept at the first display, unless SayCancelled ran before.
 */
#include "files/save_progress.h"

#include <commctrl.h>

#include <vector>

#include "resources/resource.h"

namespace orvel {

namespace {

int delayMs = SaveProgress::kSaveProgressDelayMs;

std::string TextOfPart0(HWND bar) {
  const auto length = LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, 0, 0));
  std::vector<char> text(length + 1u, '\0');
  SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

void SetPart0(HWND bar, const char* text) {
  SendMessageA(bar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  UpdateWindow(bar);  // the program is busy saving: paint now, not when it is idle again
}

}  // namespace

SaveProgress::SaveProgress(HWND owner) : start_(GetTickCount64()) {
  HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  bar_ = top ? GetDlgItem(top, IDC_STATUS_BAR) : nullptr;
}

SaveProgress::~SaveProgress() {
  if (shown_ && bar_ && !cancelled_) SetPart0(bar_, oldText_.c_str());
}

// The callback captures this, so the object must outlive the save that uses these options.
SaveOptions SaveProgress::Options() {
  SaveOptions options;
  options.progress = [this](int64_t done, int64_t total) { return Update(done, total); };
  return options;
}

void SaveProgress::SayCancelled() {
  cancelled_ = true;
  if (bar_) SetPart0(bar_, "Save cancelled: the file is as it was.");
}

void SaveProgress::SetDelayForTesting(int ms) {
  delayMs = ms < 0 ? static_cast<int>(kSaveProgressDelayMs) : ms;
}

bool SaveProgress::Update(int64_t done, int64_t total) {
  if (!shown_) {
    // Keys stay queued until the delay has passed, so an earlier Esc can still cancel at the first
    // poll.
    if (GetTickCount64() - start_ < static_cast<ULONGLONG>(delayMs)) return true;
    shown_ = true;
    if (bar_) oldText_ = TextOfPart0(bar_);
  }
  const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
  // Repaints only when the whole percent changes: 1 and 2 of 300 both give 0, drawn once because
  // lastPercent_ starts at -1.
  if (bar_ && percent != lastPercent_) {
    lastPercent_ = percent;
    char text[64];
    wsprintfA(text, "Saving: %d %%  (Esc cancels)", percent);
    SetPart0(bar_, text);
  }
  return !EscapePressed();
}

bool SaveProgress::EscapePressed() {
  MSG msg;
  bool escape = false;
  // Drains the queue even after Esc, so no typed key reaches a window later.
  while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) escape = true;
  return escape;
}

}  // namespace orvel
