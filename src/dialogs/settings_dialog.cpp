// Settings dialog (133): the grid font, the eight grid colours and the column counts of the
// Hex, Dec and Bin modes. Colours go into the grid as soon as they are chosen; the font and
// the counts only with OK. The grid rebuilds itself after OK (its command table does that).
#include <cstdio>
#include <cstring>

#include "dialogs/dialogs.h"
#include "dialogs/grid_dialogs.h"
#include "grid/grid_window.h"
#include "grid/select_all_key.h"
#include "grid/user_message.h"
#include "grid/window_dpi.h"
#include "resources/resource.h"

namespace orvel {

namespace {

// Process-wide because they are test seams (Set...ChooserForTesting): tests answer the common
// choosers without showing them.
ChooseFontFn chooseFont = &ChooseFontA;
ChooseColorFn chooseColor = &ChooseColorA;

// The four samples and the colours they show.
struct Sample {
  int id;
  GridColour text;
  GridColour back;
};
constexpr Sample kSamples[] = {
    {IDC_SAMPLE_NORMAL, GridColour::kTextNormal, GridColour::kBackNormal},
    {IDC_SAMPLE_SELECTED, GridColour::kTextSelected, GridColour::kBackSelected},
    {IDC_ASCII_SAMPLE_NORMAL, GridColour::kAsciiTextNormal, GridColour::kAsciiBackNormal},
    {IDC_ASCII_SAMPLE_SELECTED, GridColour::kAsciiTextSelected, GridColour::kAsciiBackSelected},
};
constexpr int kSampleCount = sizeof kSamples / sizeof kSamples[0];
static_assert(kSampleCount == sizeof SettingsSession{}.sampleBrushes / sizeof(HBRUSH));

// The eight colour buttons: which colour each edits and which sample shows it.
struct ColourButton {
  int id;
  GridColour colour;
  int sample;  // index into kSamples
};
constexpr ColourButton kColourButtons[] = {
    {IDC_TEXT_NORMAL, GridColour::kTextNormal, 0},
    {IDC_BACK_NORMAL, GridColour::kBackNormal, 0},
    {IDC_TEXT_SELECTED, GridColour::kTextSelected, 1},
    {IDC_BACK_SELECTED, GridColour::kBackSelected, 1},
    {IDC_ASCII_TEXT_NORMAL, GridColour::kAsciiTextNormal, 2},
    {IDC_ASCII_BACK_NORMAL, GridColour::kAsciiBackNormal, 2},
    {IDC_ASCII_TEXT_SELECTED, GridColour::kAsciiTextSelected, 3},
    {IDC_ASCII_BACK_SELECTED, GridColour::kAsciiBackSelected, 3},
};

// The column-count edits, in the order of the view modes they set.
constexpr int kCountEdits[kEditableColumnModes] = {IDC_HEX_COLUMNS, IDC_DEC_COLUMNS,
                                                   IDC_BIN_COLUMNS};

SettingsSession& Session(HWND dialog) {
  return *reinterpret_cast<SettingsSession*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// desc is the font as made for the grid's window; its size is shown as stored, for 96 DPI.
void ShowFontDescription(HWND dialog, const LOGFONTA& desc) {
  const int32_t dpi = Session(dialog).grid->grid.Dpi();
  char text[LF_FACESIZE + 48];
  std::snprintf(text, sizeof text, "Font - %s\rSize - %d", desc.lfFaceName,
                static_cast<int>(FontDescriptionFor96(desc, dpi).lfHeight));
  SetDlgItemTextA(dialog, IDC_FONT_TEXT, text);
}

void SetSampleFonts(HWND dialog, HFONT font) {
  for (const Sample& s : kSamples) {
    SendDlgItemMessageA(dialog, s.id, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
}

void FreeDialogObjects(SettingsSession& session) {
  for (HBRUSH& b : session.sampleBrushes) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
  if (session.sampleFont) DeleteObject(session.sampleFont);
  session.sampleFont = nullptr;
}

int32_t MaxCharWidth(HWND dialog, HFONT font) {
  TEXTMETRICA tm = {};
  MeasureFont(dialog, font, &tm);
  return tm.tmMaxCharWidth;
}

INT_PTR OnSettingsInit(HWND dialog, LPARAM param) {
  auto* session = reinterpret_cast<SettingsSession*>(param);
  if (!session || !session->grid || !session->memory) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  SetWindowLongPtrA(dialog, DWLP_USER, param);
  AddSelectAllKey(dialog);
  GridWindow* g = session->grid;
  GetObjectA(g->font, sizeof session->fontDesc, &session->fontDesc);
  ShowFontDescription(dialog, session->fontDesc);
  CHOOSECOLORA& chooser = session->colorChooser;
  chooser = {};
  chooser.lStructSize = sizeof(CHOOSECOLORA);
  chooser.hwndOwner = dialog;
  chooser.lpCustColors = session->memory->customColors;
  chooser.Flags = CC_RGBINIT | CC_FULLOPEN;
  for (int m = 0; m < kEditableColumnModes; ++m) {
    SetDlgItemInt(dialog, kCountEdits[m], static_cast<UINT>(g->state().columnsByMode[m]), FALSE);
  }
  SetSampleFonts(dialog, g->font);
  return TRUE;
}

void OnNewFont(HWND dialog) {
  SettingsSession& session = Session(dialog);
  CHOOSEFONTA request = {};
  request.lStructSize = sizeof(CHOOSEFONTA);
  request.lpLogFont = &session.fontDesc;
  request.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FIXEDPITCHONLY;
  request.nFontType = SCREEN_FONTTYPE;
  chooseFont(&request);  // on Cancel the description is unchanged; the steps below still run
  if (session.sampleFont) DeleteObject(session.sampleFont);
  session.sampleFont = CreateFontIndirectA(&session.fontDesc);
  ShowFontDescription(dialog, session.fontDesc);
  SetSampleFonts(dialog, session.sampleFont);
}

void OnColourButton(HWND dialog, const ColourButton& b) {
  SettingsSession& session = Session(dialog);
  Grid& grid = session.grid->grid;
  session.colorChooser.rgbResult = grid.GetColour(b.colour);
  if (!chooseColor(&session.colorChooser)) return;
  grid.SetColour(b.colour, session.colorChooser.rgbResult);
  InvalidateRect(GetDlgItem(dialog, kSamples[b.sample].id), nullptr, TRUE);
}

INT_PTR OnSettingsOk(HWND dialog) {
  SettingsSession& session = Session(dialog);
  GridWindow& g = *session.grid;
  int32_t counts[kEditableColumnModes];
  for (int m = 0; m < kEditableColumnModes; ++m) {
    BOOL read = FALSE;
    const UINT v = GetDlgItemInt(dialog, kCountEdits[m], &read, FALSE);
    counts[m] = read && v <= static_cast<UINT>(kMaxColumns) ? static_cast<int32_t>(v) : 0;
  }
  // The font the grid will use: the new one, or the old one when it cannot be made.
  HFONT newFont = CreateFontIndirectA(&session.fontDesc);
  const int32_t charWidth = MaxCharWidth(dialog, newFont ? newFont : g.font);
  for (int m = 0; m < kEditableColumnModes; ++m) {
    const int32_t most =
        MaxColumnsForRow(charWidth, m, g.grid.ShownAddressDigits(), g.grid.Dpi());
    if (counts[m] < 1 || counts[m] > most) {
      if (newFont) DeleteObject(newFont);
      char text[128];
      std::snprintf(text, sizeof text, "The column count must be a number from 1 to %d.",
                    static_cast<int>(most));
      ShowUserMessage(text, "Error", MB_OK);
      SetFocus(GetDlgItem(dialog, kCountEdits[m]));
      SendDlgItemMessageA(dialog, kCountEdits[m], EM_SETSEL, 0, -1);
      return TRUE;
    }
  }
  if (newFont) {
    // The chooser works with the font as made for the window; it is stored as meant for 96
    // DPI. A description left as it was keeps the stored one exactly.
    LOGFONTA made{};
    GetObjectA(g.font, sizeof made, &made);
    const bool unchanged = std::memcmp(&made, &session.fontDesc, sizeof made) == 0;
    // The atlas is rebuilt with the new font after OK.
    const LOGFONTA stored =
        unchanged ? g.fontDescription : FontDescriptionFor96(session.fontDesc, g.grid.Dpi());
    AdoptGridFont(g, newFont, stored);
  }
  g.grid.SetColumnCounts(counts);  // within 1..kMaxColumns: checked above
  EndDialog(dialog, IDOK);
  return TRUE;
}

INT_PTR OnSettingsCommand(HWND dialog, int id) {
  switch (id) {
    case IDOK:
      return OnSettingsOk(dialog);
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case IDC_NEW_FONT:
      OnNewFont(dialog);
      return FALSE;
    default:
      for (const ColourButton& b : kColourButtons) {
        if (b.id == id) OnColourButton(dialog, b);
      }
      return FALSE;
  }
}

INT_PTR OnSampleColour(HWND dialog, HDC dc, HWND control) {
  if (!GetWindowLongPtrA(dialog, DWLP_USER)) return FALSE;
  const int id = GetDlgCtrlID(control);
  for (int i = 0; i < kSampleCount; ++i) {
    if (kSamples[i].id != id) continue;
    SettingsSession& session = Session(dialog);
    const Grid& grid = session.grid->grid;
    SetTextColor(dc, grid.GetColour(kSamples[i].text));
    SetBkMode(dc, TRANSPARENT);
    HBRUSH brush = CreateSolidBrush(grid.GetColour(kSamples[i].back));
    HBRUSH& last = session.sampleBrushes[i];
    if (last) DeleteObject(last);  // the control has let go of it
    last = brush;
    return reinterpret_cast<INT_PTR>(brush);
  }
  return FALSE;
}

}  // namespace

void SetFontChooserForTesting(ChooseFontFn chooser) {
  chooseFont = chooser ? chooser : &ChooseFontA;
}
void SetColorChooserForTesting(ChooseColorFn chooser) {
  chooseColor = chooser ? chooser : &ChooseColorA;
}

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnSettingsInit(dialog, lParam);
    case WM_COMMAND:
      return OnSettingsCommand(dialog, LOWORD(wParam));
    case WM_CTLCOLORSTATIC:
      return OnSampleColour(dialog, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DESTROY:
      if (GetWindowLongPtrA(dialog, DWLP_USER)) FreeDialogObjects(Session(dialog));
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace orvel
