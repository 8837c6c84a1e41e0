// Settings dialog (133): the grid font, the eight grid colours and the column counts of the
// Hex, Dec and Bin modes. Colours go into the grid as soon as they are chosen; the font and
// the counts only with OK. The grid rebuilds itself after OK (its command table does that).
#include <cstdio>

#include "dialogs/dialog_grid.h"
#include "dialogs/dialogs.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

LOGFONTA settingsFontDesc = {};
COLORREF customColors[16] = {};

namespace {

HFONT sampleFont = nullptr;
CHOOSECOLORA colorChooser = {};
ChooseFontFn chooseFont = &ChooseFontA;
ChooseColorFn chooseColor = &ChooseColorA;

// The four samples and the colours they show.
struct Sample {
  int id;
  Colour GridState::*text;
  Colour GridState::*back;
};
constexpr Sample kSamples[] = {
    {IDC_SAMPLE_NORMAL, &GridState::textNormal, &GridState::backNormal},
    {IDC_SAMPLE_SELECTED, &GridState::textSelected, &GridState::backSelected},
    {IDC_ASCII_SAMPLE_NORMAL, &GridState::asciiTextNormal, &GridState::asciiBackNormal},
    {IDC_ASCII_SAMPLE_SELECTED, &GridState::asciiTextSelected, &GridState::asciiBackSelected},
};
constexpr int kSampleCount = sizeof kSamples / sizeof kSamples[0];
HBRUSH sampleBrushes[kSampleCount] = {};  // the last brush handed out for each sample

// The eight colour buttons: which colour each edits and which sample shows it.
struct ColourButton {
  int id;
  Colour GridState::*colour;
  int sample;  // index into kSamples
};
constexpr ColourButton kColourButtons[] = {
    {IDC_TEXT_NORMAL, &GridState::textNormal, 0},
    {IDC_BACK_NORMAL, &GridState::backNormal, 0},
    {IDC_TEXT_SELECTED, &GridState::textSelected, 1},
    {IDC_BACK_SELECTED, &GridState::backSelected, 1},
    {IDC_ASCII_TEXT_NORMAL, &GridState::asciiTextNormal, 2},
    {IDC_ASCII_BACK_NORMAL, &GridState::asciiBackNormal, 2},
    {IDC_ASCII_TEXT_SELECTED, &GridState::asciiTextSelected, 3},
    {IDC_ASCII_BACK_SELECTED, &GridState::asciiBackSelected, 3},
};

// The column-count edits, in the order of the view modes they set.
constexpr int kCountEdits[] = {IDC_HEX_COLUMNS, IDC_DEC_COLUMNS, IDC_BIN_COLUMNS};

void ShowFontDescription(HWND dialog) {
  char text[LF_FACESIZE + 48];
  std::snprintf(text, sizeof text, "Font - %s\rSize - %d", settingsFontDesc.lfFaceName,
                static_cast<int>(settingsFontDesc.lfHeight));
  SetDlgItemTextA(dialog, IDC_FONT_TEXT, text);
}

void SetSampleFonts(HWND dialog, HFONT font) {
  for (const Sample& s : kSamples) {
    SendDlgItemMessageA(dialog, s.id, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
}

void FreeDialogObjects() {
  for (HBRUSH& b : sampleBrushes) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
  if (sampleFont) DeleteObject(sampleFont);
  sampleFont = nullptr;
}

int32_t MaxCharWidth(HWND dialog, HFONT font) {
  TEXTMETRICA tm = {};
  MeasureFont(dialog, font, &tm);
  return tm.tmMaxCharWidth;
}

INT_PTR OnSettingsInit(HWND dialog, LPARAM param) {
  GridWindow* g = AttachDialogGrid(dialog, param);
  if (!g) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  FreeDialogObjects();
  GetObjectA(g->font, sizeof settingsFontDesc, &settingsFontDesc);
  ShowFontDescription(dialog);
  colorChooser = {};
  colorChooser.lStructSize = sizeof(CHOOSECOLORA);
  colorChooser.hwndOwner = dialog;
  colorChooser.lpCustColors = customColors;
  colorChooser.Flags = CC_RGBINIT | CC_FULLOPEN;
  for (int m = 0; m < 3; ++m) {
    SetDlgItemInt(dialog, kCountEdits[m], static_cast<UINT>(g->state().columnsByMode[m]), FALSE);
  }
  SetSampleFonts(dialog, g->font);
  return TRUE;
}

void OnNewFont(HWND dialog) {
  CHOOSEFONTA request = {};
  request.lStructSize = sizeof(CHOOSEFONTA);
  request.lpLogFont = &settingsFontDesc;
  request.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FIXEDPITCHONLY;
  request.nFontType = SCREEN_FONTTYPE;
  chooseFont(&request);  // on Cancel the description is unchanged; the steps below still run
  if (sampleFont) DeleteObject(sampleFont);
  sampleFont = CreateFontIndirectA(&settingsFontDesc);
  ShowFontDescription(dialog);
  SetSampleFonts(dialog, sampleFont);
}

void OnColourButton(HWND dialog, const ColourButton& b) {
  GridState& s = DialogGrid(dialog)->state();
  colorChooser.rgbResult = s.*b.colour;
  if (!chooseColor(&colorChooser)) return;
  s.*b.colour = colorChooser.rgbResult;
  InvalidateRect(GetDlgItem(dialog, kSamples[b.sample].id), nullptr, TRUE);
}

INT_PTR OnSettingsOk(HWND dialog) {
  GridWindow& g = *DialogGrid(dialog);
  int32_t counts[3];
  for (int m = 0; m < 3; ++m) {
    BOOL read = FALSE;
    const UINT v = GetDlgItemInt(dialog, kCountEdits[m], &read, FALSE);
    counts[m] = read && v <= static_cast<UINT>(kMaxColumns) ? static_cast<int32_t>(v) : 0;
  }
  // The font the grid will use: the new one, or the old one when it cannot be made.
  HFONT newFont = CreateFontIndirectA(&settingsFontDesc);
  const int32_t charWidth = MaxCharWidth(dialog, newFont ? newFont : g.font);
  for (int m = 0; m < 3; ++m) {
    const int32_t most = MaxColumnsForRow(charWidth, m, g.grid.ShownAddressDigits());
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
    // The atlas context still holds the old font; a selected font cannot be deleted. The
    // atlas is rebuilt with the new font after OK.
    if (g.atlasDc) SelectObject(g.atlasDc, GetStockObject(SYSTEM_FIXED_FONT));
    DeleteObject(g.font);
    g.font = newFont;
  }
  for (int m = 0; m < 3; ++m) g.state().columnsByMode[m] = counts[m];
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
  const int id = GetDlgCtrlID(control);
  for (int i = 0; i < kSampleCount; ++i) {
    if (kSamples[i].id != id) continue;
    const GridState& s = DialogGrid(dialog)->state();
    SetTextColor(dc, s.*kSamples[i].text);
    SetBkMode(dc, TRANSPARENT);
    HBRUSH brush = CreateSolidBrush(s.*kSamples[i].back);
    if (sampleBrushes[i]) DeleteObject(sampleBrushes[i]);  // the control has let go of it
    sampleBrushes[i] = brush;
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
      FreeDialogObjects();
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace orvel
