// Stub: files (to be written; delete this file when the real ones land).
#include "files/files.h"
namespace orvel {
char openFileName[260] = {};
char openStartDir[260] = "C:\\";
char saveFileName[260] = {};
char saveStartDir[260] = "C:\\";
int LoadBinaryFile(GridWindow&, const char*) { return 0; }
int LoadHexFile(GridWindow&, const char*) { return 0; }
int SaveBinaryFile(GridWindow&, HWND) { return 0; }
SaveAnswer AskSaveChanges(GridWindow&, HWND, bool) { return SaveAnswer::kNotModified; }
bool IsHexFileName(const char*) { return false; }
int ChooseOpenFile(HWND) { return 0; }
int ChooseSaveFile(HWND) { return 0; }
void SetFileWriterForTesting(FileWriteFn) {}
}  // namespace orvel
