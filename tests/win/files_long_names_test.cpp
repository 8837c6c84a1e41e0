// Long names in the Open and Save dialogs: Wine's dialogs crash on a typed path longer than
// MAX_PATH, so the name field takes no more than fits; a chosen name longer than the editor
// keeps is refused with a message instead of being cut.
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "files/file_dialogs.h"
#include "files/files.h"
#include "files_dialogs_support.h"
#include "grid/user_message.h"

namespace orvel::test {

namespace {

class LongNames : public SharedGridTest {
 protected:
  TempFolder folder;
  MessageRecorder messages;
};

HWND NameEdit(HWND dialog) {
  HWND combo = GetDlgItem(dialog, 1148);
  if (!combo) return nullptr;
  char cls[32] = {};
  GetClassNameA(combo, cls, sizeof cls);
  if (lstrcmpiA(cls, WC_COMBOBOXEXA) == 0)
    return reinterpret_cast<HWND>(SendMessageA(combo, CBEM_GETEDITCONTROL, 0, 0));
  return FindWindowExA(combo, nullptr, "Edit", nullptr);
}

// Types text into the name field as the keyboard or a paste would (the field's limit holds).
void TypeName(HWND dialog, const std::string& text) {
  HWND edit = NameEdit(dialog);
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

size_t FieldLength(HWND dialog) {
  return static_cast<size_t>(GetWindowTextLengthW(NameEdit(dialog)));
}

}  // namespace

// A 317-character path typed into either dialog: the field stops where the joined path would
// pass MAX_PATH; pressing Open or Save then works instead of crashing the program.
TEST_F(LongNames, TypedPathStopsBeforeTheDialogsLimit) {
  const std::string typed = "C:\\" + std::string(314, 'a');
  struct Case {
    const char* caption;
    std::optional<std::string> (FileDialogs::*choose)(HWND);
  };
  for (const Case c : {Case{"Open file", &FileDialogs::ChooseOpenFile},
                       Case{"Save as file", &FileDialogs::ChooseSaveFile}}) {
    SCOPED_TRACE(c.caption);
    size_t length = 0;
    DialogDriver driver(
        c.caption,
        [&](HWND dialog) {
          TypeName(dialog, typed);
          length = FieldLength(dialog);
          PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        },
        DialogDriver::kWhenShown);
    EXPECT_FALSE((fileDialogs.*c.choose)(frame));
    ASSERT_TRUE(driver.acted());
    EXPECT_GT(length, 200u);
    EXPECT_LT(length, size_t{MAX_PATH} - 3);  // behind the shown folder, "C:\" at least
  }

  // Saving with the field as full as it goes: the dialog returns, the name is kept whole.
  std::strcpy(fileDialogs.saveStartDir, "C:\\");
  DialogDriver save("Save as file",
                    [&](HWND dialog) {
                      TypeName(dialog, std::string(400, 'b'));
                      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                    },
                    DialogDriver::kWhenShown);
  const std::optional<std::string> name = fileDialogs.ChooseSaveFile(frame);
  ASSERT_TRUE(name);
  EXPECT_LT(name->size(), kPathSize);
  EXPECT_NE(name->find("bbbb"), std::string::npos);
  EXPECT_TRUE(messages.shown().empty());
}

// 150 Cyrillic letters are 300 UTF-8 bytes: within what the dialog takes, beyond what
// fileName keeps. The choice is refused with a message, as a cancel would be.
TEST_F(LongNames, ChosenNameLongerThanTheEditorKeepsIsRefused) {
  std::string leaf;
  for (int i = 0; i < 150; ++i) leaf += "\xD0\xB6";
  const std::string path = folder.File(leaf);
  std::strcpy(fileDialogs.saveStartDir, "C:\\");
  DialogDriver save("Save as file",
                    [&](HWND dialog) {
                      SendMessageA(NameEdit(dialog), WM_SETTEXT, 0,
                                   reinterpret_cast<LPARAM>(path.c_str()));
                      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                    },
                    DialogDriver::kWhenShown);
  EXPECT_FALSE(fileDialogs.ChooseSaveFile(frame));
  ASSERT_TRUE(save.acted());
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text,
            "The file name is too long: Orvel keeps names of up to 259 bytes.");
  EXPECT_EQ(messages.shown()[0].caption, "Error");
  EXPECT_STREQ(fileDialogs.saveStartDir, "C:\\");  // as after a cancel
}

}  // namespace orvel::test
