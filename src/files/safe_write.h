// The one routine every save goes through: writes a whole block of bytes to a file without
// changing anything else about the file, and without losing the old content on a failure.
#pragma once

#include <windows.h>

#include <cstdint>

namespace orvel {

enum class WriteStatus {
  kOk,
  kCannotCreate,   // nothing could be written; the file is untouched
  kShortWrite,     // the new content could not be written in full; the file is untouched
  kInPlaceFailed,  // the file itself could not be rewritten; the new content is kept in a copy
};

// What went wrong, for the message: the system's error code, and the copy that holds the
// whole new content when the file itself could not be rewritten.
struct WriteFailure {
  DWORD error = 0;
  char keptCopy[MAX_PATH] = {};
};

// Writes length bytes to target.
// - A new file is written beside its final name and moved there once every byte is written.
// - An existing file keeps what it is: its links (the bytes go to the file a symbolic link
//   names; every hard link sees them), its security descriptor, owner and attributes (under
//   Wine: its Unix mode). The new content is first written whole to a copy beside the file,
//   and only then into the file itself; the copy is removed afterwards, or kept and named in
//   why when the rewrite fails.
// Read-only files, folders and what is not a disk file (a pipe, a device) are refused.
WriteStatus WriteReplacing(const char* target, const uint8_t* data, int32_t length,
                           WriteFailure* why = nullptr);

// Seam for tests: the byte writer used by every write of WriteReplacing. Returns bytes written.
using FileWriteFn = DWORD (*)(HANDLE file, const BYTE* data, DWORD size);
void SetFileWriterForTesting(FileWriteFn writer);  // nullptr restores the real WriteFile

// Shows the message of a failed write: "Can not save file." with the system's reason on a
// second line, "Error saving file.", or the name of the copy that holds the new content.
void ReportWriteFailure(WriteStatus status, const WriteFailure& why);

}  // namespace orvel
