// Files: raw load and save, the Intel HEX load, the save question, the file dialogs.
#pragma once

#include <windows.h>

#include "core/firmware_image.h"
#include "core/grid_state.h"

namespace orvel {

class GridWindow;

// Raw load into the grid: a new block is filled first and swapped in only when the whole
// file was read. Shows "Can not open file!" (and other load failures); 1 on success.
int LoadBinaryFile(GridWindow& g, const char* name);
// Intel HEX load; "Error in hex format" for a bad record. 1 on success. The buffer starts
// at the image's base address, and its document remembers the ranges the file covered.
int LoadHexFile(GridWindow& g, const char* path);
// Motorola S-record load, the same way; "Error in S-record format" for a bad record.
int LoadSRecordFile(GridWindow& g, const char* path);
// The loader of the given format.
int LoadFileAs(GridWindow& g, const char* path, FileFormat format);
// The file behind the buffer: its format (which Reload reads and Save writes) and, for HEX
// and S-record files, the ranges they covered, the start address and the header. Set by
// every load and by Save As; New makes it a raw document again.
extern FirmwareDocument bufferDocument;
// Makes the buffer's document a raw one at base address 0 (raw loads, New).
void ResetDocument(GridWindow& g);
// Saves the buffer to fileName in its document's format through a temporary file beside the
// target that replaces it only when everything is written: raw bytes whole, or the HEX or
// S-record text of the ranges the file covered plus the bytes changed since. Asks for a name
// and a format first when the buffer is unnamed. 1 on success.
int SaveBinaryFile(GridWindow& g, HWND owner);
// The HEX or S-record part of SaveBinaryFile: writes the buffer in bufferDocument.format to
// fileName and, on success, records the written ranges as covered.
int SaveFirmwareFile(GridWindow& g);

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
// Same, saveFileName. With format, the "Save as type" list starts on *format, and *format
// becomes the writer chosen: the type picked, unless the typed name's extension names one.
int ChooseSaveFile(HWND owner, FileFormat* format = nullptr);

// Seam for tests: the byte writer used by SaveBinaryFile. Returns bytes written.
using FileWriteFn = DWORD (*)(HANDLE file, const BYTE* data, DWORD size);
void SetFileWriterForTesting(FileWriteFn writer);  // nullptr restores the real WriteFile

}  // namespace orvel
