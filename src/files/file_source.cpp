// The file as the store's source: positioned reads through one handle held for reading, each
// checked against the file's stamp at the open.
#include "files/file_source.h"

#include <algorithm>

namespace orvel {

bool FileStamp::SameContentAs(const FileStamp& o) const {
  return identity == o.identity && size == o.size &&
         CompareFileTime(&lastWrite, &o.lastWrite) == 0;
}

bool StampOf(HANDLE file, FileStamp& out) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return false;
  out.identity.volume = info.dwVolumeSerialNumber;
  out.identity.index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  out.size = static_cast<int64_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  out.lastWrite = info.ftLastWriteTime;
  return !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The size and last-write time alone, for the check after every read: a few microseconds under
// Wine, where GetFileInformationByHandle takes most of a millisecond (it asks for the volume).
bool SizeAndTimeMatch(HANDLE file, const FileStamp& stamp) {
  LARGE_INTEGER size{};
  FILETIME lastWrite{};
  return GetFileSizeEx(file, &size) && GetFileTime(file, nullptr, nullptr, &lastWrite) &&
         size.QuadPart == stamp.size && CompareFileTime(&lastWrite, &stamp.lastWrite) == 0;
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

FileSource::~FileSource() { DropView(); }

bool FileSource::Fail() {
  failed_ = true;
  DropView();
  return false;
}

void FileSource::DropView() {
  if (view_) UnmapViewOfFile(view_);
  if (mapping_) CloseHandle(mapping_);
  view_ = nullptr;
  mapping_ = nullptr;
  viewStart_ = viewLength_ = 0;
}

const uint8_t* FileSource::ViewAt(int64_t offset, size_t n) {
  if (failed_ || !file_.valid() || n == 0) return nullptr;
  if (offset < 0 || offset > opened_.size || n > static_cast<uint64_t>(opened_.size - offset))
    return nullptr;
  const int64_t end = offset + static_cast<int64_t>(n);
  if (!view_ || offset < viewStart_ || end > viewStart_ + viewLength_) {
    if (view_) UnmapViewOfFile(view_);
    view_ = nullptr;
    if (!mapping_) {
      mapping_ = CreateFileMappingA(file_.get(), nullptr, PAGE_READONLY, 0, 0, nullptr);
      if (!mapping_) return nullptr;
    }
    // Views start at a multiple of the allocation granularity.
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const int64_t grain = std::max<int64_t>(system.dwAllocationGranularity, 1);
    const int64_t start = offset - offset % grain;
    const int64_t length = std::min(std::max(kViewWindow, end - start), opened_.size - start);
    void* view = MapViewOfFile(mapping_, FILE_MAP_READ, static_cast<DWORD>(uint64_t(start) >> 32),
                               static_cast<DWORD>(start), static_cast<SIZE_T>(length));
    if (!view) return nullptr;
    view_ = static_cast<const uint8_t*>(view);
    viewStart_ = start;
    viewLength_ = length;
  }
  // As after a read: the bytes are shown only while the file is as it was at the open.
  if (!SizeAndTimeMatch(file_.get(), opened_)) {
    Fail();
    return nullptr;
  }
  return view_ + (offset - viewStart_);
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

void FileSource::Release() {
  DropView();
  file_.Close();
}

bool FileSource::Reacquire() {
  if (failed_) return false;
  if (file_.valid()) return true;
  FileHandle file(OpenForReading(path_));
  FileStamp now;
  if (!file.valid() || !StampOf(file.get(), now) || !now.SameContentAs(opened_)) return Fail();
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
  const uint8_t* ViewAt(int64_t offset, size_t n) override {
    const std::shared_ptr<FileSource> file = file_.lock();
    return file ? file->ViewAt(offset, n) : nullptr;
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
