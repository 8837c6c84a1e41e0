// Find (200) and Replace (201): modeless dialogs over the grid, sharing one procedure and the
// last search's settings; the commands that open them or repeat the search; and the status-bar
// feedback of a long search.
#include <cstdio>
#include <cstring>
#include <new>

#include "core/editor/grid_search.h"
#include "dialogs/search_dialogs.h"
#include "grid/grid_window.h"
#include "grid/select_all_key.h"
#include "grid/text_encoding.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

// The dialog procedures' way into the SearchDialogs that opened them (the dialog's user word).
struct SearchDialogAccess {
  static SearchDialogs* Of(HWND dialog) {
    return reinterpret_cast<SearchDialogs*>(GetWindowLongPtrA(dialog, DWLP_USER));
  }
  static GridWindow* GridOf(HWND dialog) {
    SearchDialogs* d = Of(dialog);
    return d ? d->grid() : nullptr;
  }
  static void Forget(SearchDialogs& d, HWND dialog) {
    if (d.find_ == dialog) d.find_ = nullptr;
    if (d.replace_ == dialog) d.replace_ = nullptr;
  }
};

namespace {

constexpr char kInvalidHex[] = "Not a valid hex byte string";
constexpr char kNotFound[] = "Not found";
constexpr char kFindCaption[] = "Find";
constexpr char kReplaceCaption[] = "Replace";
constexpr char kEmptyReplacement[] = "Type the bytes to replace the matches with";
constexpr char kNoMemory[] = "Not enough memory for the search.";

// The texts, patterns and feedback of a search allocate; memory that runs out on the way
// ends the command with this message instead of an exception through a window procedure.
void SayNoMemory(const char* caption) {
  ShowUserMessage(kNoMemory, caption, MB_OK | MB_ICONWARNING);
}

SearchDialogs& DialogsOf(HWND dialog) { return *SearchDialogAccess::Of(dialog); }
GridWindow* GridOf(HWND dialog) { return SearchDialogAccess::GridOf(dialog); }
bool IsReplaceDialog(HWND dialog) { return GetDlgItem(dialog, IDC_REPLACE_WITH) != nullptr; }
const char* CaptionOf(HWND dialog) { return IsReplaceDialog(dialog) ? kReplaceCaption : kFindCaption; }

std::string ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  std::string text(size_t(GetWindowTextLengthA(item)) + 1, '\0');
  GetWindowTextA(item, text.data(), int(text.size()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

void ReadFields(HWND dialog) {
  SearchSettings& s = DialogsOf(dialog).settings;
  s.findText = ItemText(dialog, IDC_FIND_WHAT);
  if (IsReplaceDialog(dialog)) s.replaceText = ItemText(dialog, IDC_REPLACE_WITH);
  s.kind = IsDlgButtonChecked(dialog, IDC_KIND_TEXT) == BST_CHECKED ? PatternKind::kText
                                                                      : PatternKind::kHex;
  s.matchCase = IsDlgButtonChecked(dialog, IDC_MATCH_CASE) == BST_CHECKED;
  s.direction = IsDlgButtonChecked(dialog, IDC_DIR_UP) == BST_CHECKED ? SearchDirection::kBackward
                                                                        : SearchDirection::kForward;
}

// Match case means something for text only.
void EnableMatchCase(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDC_MATCH_CASE),
               IsDlgButtonChecked(dialog, IDC_KIND_TEXT) == BST_CHECKED);
}

void ShowFields(HWND dialog) {
  const SearchSettings& s = DialogsOf(dialog).settings;
  SetDlgItemTextA(dialog, IDC_FIND_WHAT, s.findText.c_str());
  if (IsReplaceDialog(dialog)) SetDlgItemTextA(dialog, IDC_REPLACE_WITH, s.replaceText.c_str());
  CheckRadioButton(dialog, IDC_KIND_HEX, IDC_KIND_TEXT,
                   s.kind == PatternKind::kText ? IDC_KIND_TEXT : IDC_KIND_HEX);
  CheckDlgButton(dialog, IDC_MATCH_CASE, s.matchCase ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(dialog, IDC_DIR_UP, IDC_DIR_DOWN,
                   s.direction == SearchDirection::kBackward ? IDC_DIR_UP : IDC_DIR_DOWN);
  EnableMatchCase(dialog);
}

// "Find what" focused with its text selected.
void FocusFindField(HWND dialog) {
  HWND edit = GetDlgItem(dialog, IDC_FIND_WHAT);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
}

// The status-bar feedback of one search: nothing for the first kSearchFeedbackDelayMs; then,
// at every chunk, the progress in the status bar, the paint messages dispatched so that the
// windows keep repainting, and the keyboard messages taken off the queue, Esc stopping the
// search. Input is not dispatched, so nothing can change the buffer during the scan.
class SearchFeedback {
 public:
  SearchFeedback(const SearchDialogs& d, GridWindow& g)
      : g_(g), delayMs_(d.feedbackDelayMs), chunkBytes_(d.feedbackChunkBytes),
        start_(GetTickCount()) {}

  SearchOptions Options() {
    SearchOptions o;
    o.chunkBytes = chunkBytes_;
    o.progress = [this](uint64_t done, uint64_t total) { return Step(done, total); };
    return o;
  }

  // Puts back the status text of before the search, unless the result has written its own.
  void Finish() {
    if (shown_ && StatusText() == progressText_) SetStatus(saved_);
  }

 private:
  bool Step(uint64_t done, uint64_t total) {
    if (!shown_) {
      if (GetTickCount() - start_ < delayMs_) return true;
      shown_ = true;
      saved_ = StatusText();
    }
    char text[96];
    std::snprintf(text, sizeof text, "Searching... %u%% (Esc stops)",
                  static_cast<unsigned>(total ? done * 100 / total : 100));
    progressText_ = text;
    SetStatus(text);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) cancelled_ = true;
    while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
    return !cancelled_;
  }
  HWND StatusBar() const { return GetDlgItem(GetParent(g_.frame), IDC_STATUS_BAR); }
  std::string StatusText() const {
    char text[256] = {};
    GetWindowTextA(StatusBar(), text, sizeof text);
    return text;
  }
  void SetStatus(const std::string& text) { SetWindowTextA(StatusBar(), text.c_str()); }

  GridWindow& g_;
  DWORD delayMs_;
  size_t chunkBytes_;
  DWORD start_;
  bool shown_ = false;
  bool cancelled_ = false;
  std::string saved_;
  std::string progressText_;
};

// Text in the text pane's encoding (grid/text_encoding.h), each character matching either case
// when asked; false (nothing can match) when a character has no bytes in it.
bool EncodedPattern(const std::string& text, uint32_t codePage, bool matchCase, SearchPattern* p) {
  std::vector<EncodedChar> chars;
  if (!EncodeSearchText(codePage, text, &chars)) return false;
  *p = EncodedTextPattern(chars, matchCase);
  return !p->empty();
}

// The search pattern of the settings; shows the message for hex that is not valid. Text is
// looked for in the text pane's encoding (codePage; 0, ASCII, as always).
bool SettingsPattern(const SearchSettings& s, uint32_t codePage, const char* caption,
                     SearchPattern* p) {
  if (s.kind == PatternKind::kText && codePage != kAsciiPane) {
    if (EncodedPattern(s.findText, codePage, s.matchCase, p)) return true;
    ShowUserMessage(kNotFound, kFindCaption, MB_OK | MB_ICONINFORMATION);
    return false;
  }
  if (MakeSearchPattern(s.findText, s.kind, s.matchCase, p)) return true;
  if (s.kind == PatternKind::kHex) ShowUserMessage(kInvalidHex, caption, MB_OK | MB_ICONWARNING);
  else ShowUserMessage(kNotFound, kFindCaption, MB_OK | MB_ICONINFORMATION);  // empty text
  return false;
}

bool SettingsReplacement(const SearchSettings& s, uint32_t codePage, const char* caption,
                         const SearchPattern&, SearchPattern* r) {
  const bool made = s.kind == PatternKind::kText && codePage != kAsciiPane
                        ? EncodedPattern(s.replaceText, codePage, true, r)
                        : MakeReplacement(s.replaceText, s.kind, r);
  if (!made && s.kind == PatternKind::kHex && !s.replaceText.empty()) {
    ShowUserMessage(kInvalidHex, caption, MB_OK | MB_ICONWARNING);
    return false;
  }
  // A replacement of another length changes the buffer's length; an empty one is refused.
  if (!made) {
    ShowUserMessage(kEmptyReplacement, caption, MB_OK | MB_ICONWARNING);
    return false;
  }
  return true;
}

void ReportNotFound(const SearchHit& hit) {
  if (!hit.found() && !hit.cancelled)
    ShowUserMessage(kNotFound, kFindCaption, MB_OK | MB_ICONINFORMATION);
}

// A scan that a failed read stopped ends as cancelled: the main window asks about the file at
// once, while the dialog is still open, instead of at the next paint.
void TellFailedRead(GridWindow& g, bool cancelled) {
  if (cancelled) SendSourceFailure(g);
}

// Find next or previous with the settings, from the grid's caret.
void SearchWithSettings(SearchDialogs& d, GridWindow& g, SearchDirection direction,
                        const char* caption) {
  SearchPattern p;
  if (!SettingsPattern(d.settings, g.textCodePage, caption, &p)) return;
  d.settings.searched = true;
  SearchFeedback feedback(d, g);
  const SearchHit hit = FindFromCaret(g.grid, p, direction, feedback.Options());
  feedback.Finish();
  TellFailedRead(g, hit.cancelled);
  ReportNotFound(hit);
}

void CountWithSettings(SearchDialogs& d, GridWindow& g, const char* caption) {
  SearchPattern p;
  if (!SettingsPattern(d.settings, g.textCodePage, caption, &p)) return;
  SearchFeedback feedback(d, g);
  const MatchCount count = CountMatches(g.grid.bytes(), p, feedback.Options());
  feedback.Finish();
  TellFailedRead(g, count.cancelled);
  if (count.cancelled) return;
  char text[64];
  std::snprintf(text, sizeof text, "%lld matches", static_cast<long long>(count.count));
  ShowUserMessage(text, caption, MB_OK | MB_ICONINFORMATION);
}

void ReplaceWithSettings(SearchDialogs& d, GridWindow& g, bool all) {
  SearchPattern p, r;
  if (!SettingsPattern(d.settings, g.textCodePage, kReplaceCaption, &p) ||
      !SettingsReplacement(d.settings, g.textCodePage, kReplaceCaption, p, &r))
    return;
  d.settings.searched = true;
  SearchFeedback feedback(d, g);
  if (!all) {
    const ReplaceStep step =
        ReplaceAndFindNext(g.grid, p, r, d.settings.direction, feedback.Options());
    feedback.Finish();
    TellFailedRead(g, step.next.cancelled);
    ReportNotFound(step.next);
    return;
  }
  const ReplaceAllResult result = ReplaceAll(g.grid, p, r, feedback.Options());
  feedback.Finish();
  TellFailedRead(g, result.cancelled);
  if (result.cancelled || result.declined) return;
  if (result.failed) {  // the replacement was checked above: memory ran out
    ShowUserMessage("Not enough memory to replace every match; nothing was replaced.",
                    kReplaceCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%lld replaced", static_cast<long long>(result.replaced));
  ShowUserMessage(text, kReplaceCaption, MB_OK | MB_ICONINFORMATION);
}

// Closes the dialog, keeping its fields for the next opening, and gives the grid the focus.
void CloseSearchDialog(HWND dialog) {
  ReadFields(dialog);
  GridWindow* g = GridOf(dialog);
  HWND grid = g ? g->window : nullptr;
  DestroyWindow(dialog);
  if (grid && IsWindow(grid)) SetFocus(grid);
}

INT_PTR OnSearchCommand(HWND dialog, int id, int code) {
  GridWindow* g = GridOf(dialog);
  switch (id) {
    case IDCANCEL:
      CloseSearchDialog(dialog);
      return TRUE;
    case IDC_KIND_HEX:
    case IDC_KIND_TEXT:
      if (code == BN_CLICKED) EnableMatchCase(dialog);
      return TRUE;
    case IDOK:
    case IDC_FIND_COUNT:
    case IDC_REPLACE_ONE:
    case IDC_REPLACE_ALL:
      break;
    default:
      return FALSE;
  }
  if (!g) return TRUE;
  ReadFields(dialog);
  SearchDialogs& d = DialogsOf(dialog);
  if (id == IDOK) SearchWithSettings(d, *g, d.settings.direction, CaptionOf(dialog));
  else if (id == IDC_FIND_COUNT) CountWithSettings(d, *g, CaptionOf(dialog));
  else ReplaceWithSettings(d, *g, id == IDC_REPLACE_ALL);
  return TRUE;
}

}  // namespace

SearchDialogs::~SearchDialogs() {
  for (HWND dialog : {find_, replace_})
    if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
}

GridWindow* SearchDialogs::grid() const { return grid_ ? GridFromWindow(grid_) : nullptr; }

void SearchDialogs::Open(HINSTANCE instance, HWND owner, GridWindow& g, bool replace) {
  grid_ = g.window;
  HWND& open = replace ? replace_ : find_;
  HWND other = replace ? find_ : replace_;
  if (other) CloseSearchDialog(other);  // one of the two at a time, sharing the settings
  if (!open) {
    open = CreateDialogParamA(instance, MAKEINTRESOURCEA(replace ? IDD_REPLACE : IDD_FIND), owner,
                              SearchDialogProc, reinterpret_cast<LPARAM>(this));
    if (!open) return;
    ShowWindow(open, SW_SHOW);
  }  // an open dialog keeps what has been typed into it
  SetActiveWindow(open);
  FocusFindField(open);
}

namespace {

INT_PTR OnSearchInit(HWND dialog, LPARAM lParam) {
  SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  AddSelectAllKey(dialog);
  ShowFields(dialog);
  FocusFindField(dialog);
  return FALSE;  // the focus is placed
}

void OnSearchDestroy(HWND dialog) {
  if (SearchDialogs* d = SearchDialogAccess::Of(dialog)) SearchDialogAccess::Forget(*d, dialog);
}

}  // namespace

INT_PTR CALLBACK SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    switch (message) {
      case WM_INITDIALOG: return OnSearchInit(dialog, lParam);
      case WM_COMMAND: return OnSearchCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      case WM_DESTROY: OnSearchDestroy(dialog); return FALSE;
      default: return FALSE;
    }
  } catch (const std::bad_alloc&) {
    SayNoMemory(CaptionOf(dialog));  // the dialog stays open
    return TRUE;
  }
}

bool SearchDialogs::HandleMessage(MSG& msg) {
  for (HWND dialog : {find_, replace_}) {
    if (!dialog || (msg.hwnd != dialog && !IsChild(dialog, msg.hwnd))) continue;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F3) {
      try {
        ReadFields(dialog);
        if (GridWindow* g = grid()) {
          const bool up = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
          SearchWithSettings(*this, *g, up ? SearchDirection::kBackward : SearchDirection::kForward,
                             CaptionOf(dialog));
        }
      } catch (const std::bad_alloc&) {
        SayNoMemory(CaptionOf(dialog));
      }
      return true;
    }
    return IsDialogMessageA(dialog, &msg) != FALSE;
  }
  return false;
}

void SearchDialogs::RunCommand(HINSTANCE instance, HWND owner, GridWindow& g, int command) {
  switch (command) {
    case IDM_FIND:
      Open(instance, owner, g, false);
      return;
    case IDM_REPLACE:
      Open(instance, owner, g, true);
      return;
    case IDM_FIND_NEXT:
    case IDM_FIND_PREVIOUS:
      if (!settings.searched) {
        Open(instance, owner, g, false);
        return;
      }
      try {  // from the main window's procedure
        SearchWithSettings(*this, g,
                           command == IDM_FIND_NEXT ? SearchDirection::kForward
                                                    : SearchDirection::kBackward,
                           kFindCaption);
      } catch (const std::bad_alloc&) {
        SayNoMemory(kFindCaption);
      }
      return;
    case IDM_GOTO:
      grid_ = g.window;
      DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_GOTO), owner, GoToDialogProc,
                      reinterpret_cast<LPARAM>(this));
      SetFocus(g.window);
      return;
    default:
      return;
  }
}

}  // namespace orvel
