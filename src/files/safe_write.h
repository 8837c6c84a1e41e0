// The one routine every save goes through: writes the new content of a file, streamed piece by
// piece, without changing anything else about the file, and without losing the old content on
// a failure.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

namespace orvel {

class ByteStore;

// The new content of a file: length bytes that walk hands to visit in consecutive pieces, in
// order, each valid during its call. walk returns false when visit stopped it or the content
// could not be read; it may be walked more than once (the copy beside the file, then the file).
struct WriteContent {
  using Visitor = std::function<bool(const uint8_t* data, size_t n)>;
  int64_t length = 0;
  std::function<bool(const Visitor& visit)> walk;
};
// A block of length bytes, which must stay put during the write.
WriteContent BlockContent(const uint8_t* data, size_t length);
// The whole of a store, span by span; the store must not change during the write.
WriteContent StoreContent(const ByteStore& store);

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

// The hold of the document on the target while the content is read from it (the store's
// source): the write lets go of the file once the whole new content is in the copy beside it,
// rewrites the file from that copy (the content itself may still need bytes of the file that
// the rewrite overwrites), and takes the hold back when it wrote nothing into the file.
struct TargetHold {
  std::function<void()> release;
  std::function<bool()> reacquire;
};

// Writes the content to target.
// - A new file is written beside its final name and moved there once every byte is written.
// - An existing file keeps what it is: its links (the bytes go to the file a symbolic link
//   names; every hard link sees them), its security descriptor, owner and attributes (under
//   Wine: its Unix mode). The new content is first written whole to a copy beside the file,
//   and only then into the file itself; the copy is removed afterwards, or kept and named in
//   why when the rewrite fails.
// - Content that cannot be read counts as a write that stopped short.
// Read-only files, folders and what is not a disk file (a pipe, a device) are refused.
// - With hold, target is the file the content reads from (see TargetHold).
WriteStatus WriteReplacing(const char* target, const WriteContent& content,
                           WriteFailure* why = nullptr, const TargetHold* hold = nullptr);

// Seam for tests: the byte writer used by every write of WriteReplacing. Returns bytes written.
using FileWriteFn = DWORD (*)(HANDLE file, const BYTE* data, DWORD size);
void SetFileWriterForTesting(FileWriteFn writer);  // nullptr restores the real WriteFile

// Shows the message of a failed write: "Can not save file." with the system's reason on a
// second line, "Error saving file.", or the name of the copy that holds the new content.
void ReportWriteFailure(WriteStatus status, const WriteFailure& why);

}  // namespace orvel
