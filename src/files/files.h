// Files: raw load and save, the Intel HEX and S-record loads and saves, the save question,
// the file dialogs.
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
// Intel HEX load; "Error in hex format" for a bad record. Records may lie anywhere in the
// 32-bit address space: the gaps between them cost no memory. 1 on success: the buffer starts
// at the image's base address, and the document then holds the format, the ranges the file
// covered and its start address.
int LoadHexFile(GridWindow& g, Document& doc, const char* path);
// Motorola S-record load, the same way; "Error in S-record format" for a bad record.
int LoadSRecordFile(GridWindow& g, Document& doc, const char* path);
// The loader of the given format.
int LoadFileAs(GridWindow& g, Document& doc, const char* path, FileFormat format);
// Makes the document a raw one and the grid's base address 0 (raw loads, New).
void ResetDocument(GridWindow& g, Document& doc);
// Saves the buffer to fileName in the document's format (SaveDocumentAs); asks for a name and
// a format first (the Save dialog of dialogs, owned by owner) when the buffer is unnamed.
// 1 on success.
int SaveBinaryFile(GridWindow& g, Document& doc, FileDialogs& dialogs, HWND owner);
// Saves the buffer to path in format with SaveToFile (files/safe_write.h), which keeps the
// file's links, mode and attributes, and its old content on a failure or a crash: raw bytes
// (SaveRawFile), or the HEX or S-record text of the ranges the file covered plus the bytes
// changed since (SaveFirmwareFile). A long save shows its progress in the status bar and Esc
// cancels it (SaveProgress). Only a save that succeeded makes path the grid's name and format
// the document's: after a failure the document is still what it was. 1 on success.
int SaveDocumentAs(GridWindow& g, Document& doc, const char* path, FileFormat format, HWND owner);
// The raw part: onto the document's own file, only what changed is written.
int SaveRawFile(GridWindow& g, Document& doc, const char* path, HWND owner);
// The HEX and S-record part: writes the buffer as format's text to path and, on success,
// records the written ranges as covered.
int SaveFirmwareFile(GridWindow& g, Document& doc, const char* path, FileFormat format,
                     HWND owner);

// A raw document holds its file; another program may still change it (a native program under
// Wine, a network share). When it did, the user is asked "The file was changed by another
// program.\rReload it?" (with unsaved changes here: "...Reload it? The changes made here will
// be lost."), Yes/No; Yes reads the file again. No keeps the document, and the file is then
// never saved from it: a save onto it asks the same question instead.
// A file deleted by another program while the document still reads it through its handle
// (FileSource::Deleted) cannot be reloaded: the user is told kFileDeletedText instead, and
// Save or Save As writes its bytes to a file again.
// CheckDocumentFile asks once per change; the main window calls it when it is activated.
void CheckDocumentFile(GridWindow& g, Document& doc);
// Asks the question; true when the user chose to reload and the file was read again.
bool OfferReload(GridWindow& g, Document& doc);

constexpr char kFileDeletedText[] =
    "The file was deleted by another program.\rIts bytes are still open here: Save or Save As "
    "writes them to a file again.";

enum class SaveAnswer { kNotModified, kSaved, kDiscard, kCancel };
// Asks "File modify\rDo you want save?" when the buffer is modified; Yes saves. With
// withCancel the question has Yes/No/Cancel. A failed or cancelled save gives kCancel, so the
// caller stops instead of dropping the edits. With several documents open, naming gives the
// file the question is about, shown in its caption ("Confirm - name").
SaveAnswer AskSaveChanges(GridWindow& g, Document& doc, FileDialogs& dialogs, HWND owner,
                          bool withCancel = false, const char* naming = nullptr);

// True when the extension (text after the last dot) begins with HEX or H8M, any case.
bool IsHexFileName(const char* path);

}  // namespace orvel
