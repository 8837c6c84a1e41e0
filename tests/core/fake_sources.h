// Stand-ins for the piece store's outside world: byte sources over memory or computed from
// the offset (any size, no memory), and a spill file in memory; each counts its calls and can
// be told to fail.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/store/byte_source.h"
#include "core/store/spill_file.h"

namespace orvel::test {

// The byte a computed source holds at offset: every bit of the offset shows, so a read from
// the wrong place (a lost high half, a page off by one) gives other bytes.
inline uint8_t PatternByte(int64_t offset) {
  const uint64_t o = static_cast<uint64_t>(offset);
  return static_cast<uint8_t>(o ^ (o >> 8) * 31 ^ (o >> 16) * 7 ^ (o >> 32) * 131 ^ (o >> 40));
}

// Shared state of a fake source, kept by the test after the store took the source.
struct SourceLog {
  int64_t reads = 0;        // ReadAt calls
  int64_t views = 0;        // ViewAt calls
  int64_t failAfter = -1;   // calls that succeed before every later one fails (-1: never)
};

class ComputedSource : public ByteSource {
 public:
  ComputedSource(int64_t length, SourceLog* log) : length_(length), log_(log) {}
  int64_t Length() const override { return length_; }
  bool ReadAt(int64_t offset, uint8_t* out, size_t n) override {
    if (log_->failAfter >= 0 && log_->reads >= log_->failAfter) return false;
    ++log_->reads;
    if (offset < 0 || int64_t(n) > length_ - offset) return false;
    for (size_t i = 0; i < n; ++i) out[i] = PatternByte(offset + int64_t(i));
    return true;
  }

 private:
  int64_t length_;
  SourceLog* log_;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(std::vector<uint8_t> bytes, SourceLog* log) : bytes_(std::move(bytes)), log_(log) {}
  int64_t Length() const override { return int64_t(bytes_.size()); }
  bool ReadAt(int64_t offset, uint8_t* out, size_t n) override {
    if (log_->failAfter >= 0 && log_->reads >= log_->failAfter) return false;
    ++log_->reads;
    if (offset < 0 || int64_t(n) > Length() - offset) return false;
    std::memcpy(out, bytes_.data() + offset, n);
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
  SourceLog* log_;
};

// A source over memory that also shows its bytes in place, as a mapped file does: ReadAt
// counts as in MemorySource, ViewAt counts in views.
class MappedSource : public ByteSource {
 public:
  explicit MappedSource(std::vector<uint8_t> bytes, SourceLog* log = nullptr)
      : bytes_(std::move(bytes)), log_(log) {}
  int64_t Length() const override { return int64_t(bytes_.size()); }
  bool ReadAt(int64_t offset, uint8_t* out, size_t n) override {
    if (log_) ++log_->reads;
    if (offset < 0 || int64_t(n) > Length() - offset) return false;
    std::memcpy(out, bytes_.data() + offset, n);
    return true;
  }
  const uint8_t* ViewAt(int64_t offset, size_t n) override {
    if (log_) ++log_->views;
    if (offset < 0 || int64_t(n) > Length() - offset) return nullptr;
    return bytes_.data() + offset;
  }

 private:
  std::vector<uint8_t> bytes_;
  SourceLog* log_;
};

struct SpillLog {
  int64_t written = 0;      // bytes written
  bool failWrites = false;
  bool failReads = false;
};

class MemorySpill : public SpillFile {
 public:
  explicit MemorySpill(SpillLog* log) : log_(log) {}
  bool WriteAt(int64_t offset, const uint8_t* bytes, size_t n) override {
    if (log_->failWrites) return false;
    if (bytes_.size() < size_t(offset) + n) bytes_.resize(size_t(offset) + n);
    std::memcpy(bytes_.data() + offset, bytes, n);
    log_->written += int64_t(n);
    return true;
  }
  bool ReadAt(int64_t offset, uint8_t* out, size_t n) override {
    if (log_->failReads || size_t(offset) + n > bytes_.size()) return false;
    std::memcpy(out, bytes_.data() + offset, n);
    return true;
  }

 private:
  SpillLog* log_;
  std::vector<uint8_t> bytes_;
};

inline SpillFileFactory MemorySpillFactory(SpillLog* log) {
  return [log]() -> std::unique_ptr<SpillFile> { return std::make_unique<MemorySpill>(log); };
}

}  // namespace orvel::test
