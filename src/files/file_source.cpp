// The file as the store's source: positioned reads through one handle held for reading, each
// checked against the file's stamp at the open.
#include "files/file_source.h"

namespace orvel {

bool FileStamp::SameContentAs(const FileStamp& o) const {
  return identity == o.identity && size == o.size &&
         CompareFileTime(&lastWrite, &o.lastWrite) == 0 && changeTime == o.changeTime;
}

namespace {

// The last-write and change times of an open file.
bool TimesOf(HANDLE file, FILETIME* lastWrite, uint64_t* changeTime) {
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) return false;
  lastWrite->dwLowDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart);
  lastWrite->dwHighDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart >> 32);
  *changeTime = static_cast<uint64_t>(basic.ChangeTime.QuadPart);
  return true;
}

}  // namespace

bool StampOf(HANDLE file, FileStamp& out) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return false;
  out.identity.volume = info.dwVolumeSerialNumber;
  out.identity.index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  out.size = static_cast<int64_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  if (!TimesOf(file, &out.lastWrite, &out.changeTime)) return false;
  return !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The size and times alone, for the check after every read: a few microseconds under Wine,
// where GetFileInformationByHandle takes most of a millisecond (it asks for the volume).
bool SizeAndTimeMatch(HANDLE file, const FileStamp& stamp) {
  LARGE_INTEGER size{};
  FILETIME lastWrite{};
  uint64_t changeTime = 0;
  return GetFileSizeEx(file, &size) && TimesOf(file, &lastWrite, &changeTime) &&
         size.QuadPart == stamp.size && CompareFileTime(&lastWrite, &stamp.lastWrite) == 0 &&
         changeTime == stamp.changeTime;
}

// The stamp of the file that path names now, opened for no access at all, so that it works
// beside every handle, whatever that shares.
bool StampAt(const std::string& path, FileStamp& out) {
  FileHandle named(CreateFileA(path.c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return named.valid() && StampOf(named.get(), out);
}

HANDLE OpenForReading(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::unique_ptr<FileSource> FileSource::Open(const std::string& path, SourceOpen* status) {
  const auto fail = [status](SourceOpen why) {
    if (status) *status = why;
    return nullptr;
  };
  FileHandle file(OpenForReading(path));
  // A pipe or a device would read as some bytes or none at all: only disk files are opened.
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK)
    return fail(SourceOpen::kOpenFailed);
  FileStamp stamp;
  if (!StampOf(file.get(), stamp) || stamp.size < 0) return fail(SourceOpen::kSizeFailed);
  if (status) *status = SourceOpen::kOk;
  return std::unique_ptr<FileSource>(new FileSource(path, std::move(file), stamp));
}

FileSource::FileSource(std::string path, FileHandle file, const FileStamp& stamp)
    : path_(std::move(path)), file_(std::move(file)), opened_(stamp) {}

bool FileSource::Fail() {
  failed_ = true;
  return false;
}

bool FileSource::ReadAt(int64_t offset, uint8_t* out, size_t n) {
  if (failed_ || !file_.valid()) return false;
  if (offset < 0 || offset > opened_.size || n > static_cast<uint64_t>(opened_.size - offset))
    return false;
  if (!ReadExactAt(file_.get(), offset, out, n)) return Fail();
  // Looked at after the read: a write that overlapped it has moved the stamp by now, so the
  // bytes just read are handed out only when nothing changed before or while they were read.
  if (!SizeAndTimeMatch(file_.get(), opened_)) return Fail();
  return true;
}

bool FileSource::Check() {
  if (failed_) return false;
  if (file_.valid() && !SizeAndTimeMatch(file_.get(), opened_)) return Fail();
  // The name may stand for another file by now.
  FileStamp now;
  if (!StampAt(path_, now) || !now.SameContentAs(opened_)) return Fail();
  return true;
}

void FileSource::Release() { file_.Close(); }

bool FileSource::Reacquire(uint64_t restoredChangeTime) {
  if (failed_) return false;
  if (file_.valid()) return true;
  FileHandle file(OpenForReading(path_));
  FileStamp now;
  if (!file.valid() || !StampOf(file.get(), now)) return Fail();
  if (restoredChangeTime != 0 && now.changeTime == restoredChangeTime)
    opened_.changeTime = restoredChangeTime;  // the save's own change, as it left the file
  if (!now.SameContentAs(opened_)) return Fail();
  file_ = std::move(file);
  return true;
}

bool IdentityAt(const std::string& path, FileIdentity& out) {
  FileStamp stamp;
  if (!StampAt(path, stamp)) return false;
  out = stamp.identity;
  return true;
}

namespace {

class DocumentFileSource : public ByteSource {
 public:
  explicit DocumentFileSource(const std::shared_ptr<FileSource>& file)
      : file_(file), length_(file->Length()) {}
  int64_t Length() const override { return length_; }
  bool ReadAt(int64_t offset, uint8_t* out, size_t n) override {
    const std::shared_ptr<FileSource> file = file_.lock();
    return file && file->ReadAt(offset, out, n);
  }

 private:
  std::weak_ptr<FileSource> file_;
  int64_t length_;
};

}  // namespace

std::unique_ptr<ByteSource> ReadThrough(const std::shared_ptr<FileSource>& file) {
  return std::make_unique<DocumentFileSource>(file);
}

}  // namespace orvel
