// FileSource: a disk file as the store's lazily read source (core/store/byte_source.h).
//
// While it is the document, the file is held open for reading and shared for reading only:
// other programs may read it, none may write, rename or delete it through the platform. A
// program that is not bound by the platform's sharing (a native Linux program under Wine, a
// client of a network share) can still change it, so every read is checked against the
// file's size and last-write time as they were at the open, and Check adds the file's
// identity at its name (a file replaced or deleted under that name). On a change the source
// fails, before it hands out a byte of a changed page, and keeps failing.
//
// Orvel's own save must write the file while it is held: a handle with write access would
// refuse every reader that shares for reading only (as Orvel's loader does), so the save
// instead takes the handle away (Release), writes, and opens a new source on the saved file;
// a save that wrote nothing gives it back (Reacquire), which fails if the file changed
// meanwhile.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/store/byte_source.h"
#include "files/file_handle.h"

namespace orvel {

// What tells two names of one file apart from two files: the volume and the file's index on
// it (under Wine the device and inode).
struct FileIdentity {
  DWORD volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity& o) const { return volume == o.volume && index == o.index; }
  bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

// What a change is measured against.
struct FileStamp {
  FileIdentity identity;
  int64_t size = 0;
  FILETIME lastWrite{};
  bool SameContentAs(const FileStamp& o) const;  // same file, size and last-write time
};

enum class SourceOpen { kOk, kOpenFailed, kSizeFailed };

class FileSource : public ByteSource {
 public:
  // Opens the named disk file (a pipe, a device or a folder counts as a file that cannot be
  // opened). nullptr with the reason in status on failure.
  static std::unique_ptr<FileSource> Open(const std::string& path, SourceOpen* status = nullptr);

  int64_t Length() const override { return opened_.size; }
  // The n bytes at offset, read at once from the file. False for a range outside the source
  // (the source stays good), and on a read error or a change of the file (it then fails).
  bool ReadAt(int64_t offset, uint8_t* out, size_t n) override;
  // The n bytes at offset in a mapped view of the file (a window of kViewWindow bytes, mapped
  // again when a request leaves it), after the same check of the file's stamp as a read.
  // nullptr when the platform gives no view, and once the source failed or was let go.
  const uint8_t* ViewAt(int64_t offset, size_t n) override;
  static constexpr int64_t kViewWindow = int64_t{64} << 20;
  ~FileSource() override;

  // False, and failed from now on, when the file changed since the open: its size or
  // last-write time through the handle, or the file that its name now stands for (replaced,
  // renamed away, deleted). The window calls it when it is activated.
  bool Check();
  bool Failed() const { return failed_; }

  const std::string& path() const { return path_; }
  const FileIdentity& identity() const { return opened_.identity; }

  // Closes the handle so that Orvel's own save can open the file for writing; until
  // Reacquire, reads fail without failing the source.
  void Release();
  // Opens the file again after a Release; false, and failed, when it is no longer the file
  // that was opened, with the same size and last-write time.
  bool Reacquire();
  bool Held() const { return file_.valid(); }

 private:
  FileSource(std::string path, FileHandle file, const FileStamp& stamp);
  bool Fail();
  void DropView();

  std::string path_;
  FileHandle file_;
  FileStamp opened_;
  bool failed_ = false;
  // The file's mapping and the one window of it mapped now (views keep the file mapped, so
  // they go with the handle when the source fails or lets the file go).
  HANDLE mapping_ = nullptr;
  const uint8_t* view_ = nullptr;
  int64_t viewStart_ = 0;
  int64_t viewLength_ = 0;
};

// The store's source over the document's file: it reads through file while the document
// holds it (the document decides how long the file stays open) and fails once it is let go.
std::unique_ptr<ByteSource> ReadThrough(const std::shared_ptr<FileSource>& file);

// The stamp of an open file, or of the file a path names now (links followed); false when the
// platform cannot tell or the path names nothing.
bool StampOf(HANDLE file, FileStamp& out);
bool StampAt(const std::string& path, FileStamp& out);
// Opens path the way a document holds its file: read access, shared for reading only.
HANDLE OpenForReading(const std::string& path);
// The identity of the file that path names now (links followed); false when it cannot be
// opened at all.
bool IdentityAt(const std::string& path, FileIdentity& out);

}  // namespace orvel
