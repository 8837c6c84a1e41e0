// Files: raw load and save, the Intel HEX load, the save question, the file dialogs.
#pragma once

#include <windows.h>

#include "files/document.h"
#include "files/file_dialogs.h"

namespace orvel {

class GridWindow;

// Raw load into the grid: a new block is filled first and swapped in only when the whole
// file was read. Shows "Can not open file!" (and other load failures); 1 on success, and the
// document then says the buffer is raw bytes.
int LoadBinaryFile(GridWindow& g, Document& doc, const char* name);
// Intel HEX load; "Error in hex format" for a bad record. 1 on success, and the document then
// says the buffer came from Intel HEX.
int LoadHexFile(GridWindow& g, Document& doc, const char* path);
// Writes the whole buffer to fileName with WriteReplacing (files/safe_write.h), which keeps
// the file's links, mode and attributes and its old content on a failure. Asks for a name
// first (the Save dialog of dialogs, owned by owner) when the buffer is unnamed or was read
// from an Intel HEX file. 1 on success.
int SaveBinaryFile(GridWindow& g, Document& doc, FileDialogs& dialogs, HWND owner);

enum class SaveAnswer { kNotModified, kSaved, kDiscard, kCancel };
// Asks "File modify\rDo you want save?" when the buffer is modified; Yes saves. With
// withCancel the question has Yes/No/Cancel. A failed or cancelled save gives kCancel, so the
// caller stops instead of dropping the edits.
SaveAnswer AskSaveChanges(GridWindow& g, Document& doc, FileDialogs& dialogs, HWND owner,
                          bool withCancel = false);

// True when the extension (text after the last dot) begins with HEX or H8M, any case.
bool IsHexFileName(const char* path);

// Seam for tests: the byte writer used by every save (WriteReplacing). Returns bytes written.
using FileWriteFn = DWORD (*)(HANDLE file, const BYTE* data, DWORD size);
void SetFileWriterForTesting(FileWriteFn writer);  // nullptr restores the real WriteFile

}  // namespace orvel
