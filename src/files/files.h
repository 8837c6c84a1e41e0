// Files: raw load and save, the Intel HEX load, the save question, the file dialogs.
#pragma once

#include <windows.h>

#include "core/grid_state.h"

namespace orvel {

class GridWindow;

// Raw load into the grid: a new block is filled first and swapped in only when the whole
// file was read. Shows "Can not open file!" (and other load failures); 1 on success.
int LoadBinaryFile(GridWindow& g, const char* name);
// Intel HEX load; "Error in hex format" for a bad record. 1 on success.
int LoadHexFile(GridWindow& g, const char* path);
// Writes the whole buffer to fileName with WriteReplacing (files/safe_write.h), which keeps
// the file's links, mode and attributes and its old content on a failure. Asks for a name
// first when the buffer is unnamed or was read from an Intel HEX file. 1 on success.
int SaveBinaryFile(GridWindow& g, HWND owner);

enum class SaveAnswer { kNotModified, kSaved, kDiscard, kCancel };
// Asks "File modify\rDo you want save?" when the buffer is modified; Yes saves. With
// withCancel the question has Yes/No/Cancel. A failed or cancelled save gives kCancel, so the
// caller stops instead of dropping the edits.
SaveAnswer AskSaveChanges(GridWindow& g, HWND owner, bool withCancel = false);
inline bool MayDiscardBuffer(SaveAnswer a) { return a != SaveAnswer::kCancel; }

// True when the extension (text after the last dot) begins with HEX or H8M, any case.
bool IsHexFileName(const char* path);

// Common Open/Save dialogs with their remembered names and start directories.
extern char openFileName[kPathSize];
extern char openStartDir[kPathSize];
extern char saveFileName[kPathSize];
extern char saveStartDir[kPathSize];
int ChooseOpenFile(HWND owner);  // non-zero when a file was chosen; path in openFileName
int ChooseSaveFile(HWND owner);  // same, saveFileName

// Seam for tests: the byte writer used by every save (WriteReplacing). Returns bytes written.
using FileWriteFn = DWORD (*)(HANDLE file, const BYTE* data, DWORD size);
void SetFileWriterForTesting(FileWriteFn writer);  // nullptr restores the real WriteFile

}  // namespace orvel
