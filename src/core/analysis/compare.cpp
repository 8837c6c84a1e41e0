// The difference walk between two stores: block reads, memcmp over equal stretches, word
// compares inside a chunk that differs, and the resumable count with its checkpoints.
#include "core/analysis/compare.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace orvel {

namespace {

// memcmp decides each chunk; only a chunk with a difference is looked at word by word.
constexpr size_t kChunk = 1024;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kHigh = 0x8080808080808080ull;

uint64_t Load(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// The high bit of each byte of the result is set where that byte of x is not 0, exactly (no
// carry crosses a byte).
uint64_t NonZeroBytes(uint64_t x) { return (((x & kLow7) + kLow7) | x) & kHigh; }

// The byte order of the word loads: the lowest byte of a word is its first in memory.
static_assert(std::endian::native == std::endian::little, "word compares assume little endian");

// The first index in [0, n) where a and b differ (differ) or agree (!differ); n when none.
size_t FirstIndex(const uint8_t* a, const uint8_t* b, size_t n, bool differ) {
  size_t i = 0;
  while (i < n) {
    const size_t c = std::min(kChunk, n - i);
    if (differ && std::memcmp(a + i, b + i, c) == 0) {
      i += c;
      continue;
    }
    const size_t end = i + c;
    for (; i + 8 <= end; i += 8) {
      const uint64_t d = NonZeroBytes(Load(a + i) ^ Load(b + i));
      const uint64_t hit = differ ? d : ~d & kHigh;
      if (hit) return i + size_t(std::countr_zero(hit) / 8);
    }
    for (; i < end; ++i)
      if ((a[i] != b[i]) == differ) return i;
  }
  return n;
}

// One past the last index in [0, n) where a and b differ (differ) or agree; 0 when none.
size_t LastIndexEnd(const uint8_t* a, const uint8_t* b, size_t n, bool differ) {
  size_t i = n;
  while (i > 0) {
    const size_t c = std::min(kChunk, i);
    const size_t start = i - c;
    if (differ && std::memcmp(a + start, b + start, c) == 0) {
      i = start;
      continue;
    }
    for (; i >= start + 8; i -= 8) {
      const uint64_t d = NonZeroBytes(Load(a + i - 8) ^ Load(b + i - 8));
      const uint64_t hit = differ ? d : ~d & kHigh;
      if (hit) return i - 8 + size_t((63 - std::countl_zero(hit)) / 8) + 1;
    }
    for (; i > start; --i)
      if ((a[i - 1] != b[i - 1]) == differ) return i;
  }
  return 0;
}

// The runs that start in [0, n), given whether the byte before differs.
uint64_t CountRunStarts(const uint8_t* a, const uint8_t* b, size_t n, bool* prevDiff) {
  uint64_t runs = 0;
  bool prev = *prevDiff;
  size_t i = 0;
  while (i < n) {
    const size_t c = std::min(kChunk, n - i);
    if (std::memcmp(a + i, b + i, c) == 0) {
      i += c;
      prev = false;
      continue;
    }
    const size_t end = i + c;
    for (; i + 8 <= end; i += 8) {
      const uint64_t d = NonZeroBytes(Load(a + i) ^ Load(b + i));
      // A flag is a run's start where the byte before it (the flag one byte lower, or the
      // previous word's last byte) does not differ.
      const uint64_t starts = d & ~((d << 8) | (prev ? 0x80u : 0u));
      runs += uint64_t(std::popcount(starts));
      prev = (d >> 63) != 0;
    }
    for (; i < end; ++i) {
      const bool diff = a[i] != b[i];
      if (diff && !prev) ++runs;
      prev = diff;
    }
  }
  *prevDiff = prev;
  return runs;
}

}  // namespace

DiffSides::DiffSides(const ByteStore& ours, const ByteStore& theirs, int64_t theirOffset)
    : ours_(&ours), theirs_(&theirs), offset_(std::max<int64_t>(theirOffset, 0)) {}

int64_t DiffSides::TheirsLength() const {
  return std::max<int64_t>(theirs_->Length() - offset_, 0);
}
int64_t DiffSides::Common() const { return std::min(OursLength(), TheirsLength()); }
int64_t DiffSides::Extent() const { return std::max(OursLength(), TheirsLength()); }

// A file's side of a block where it lies mapped in memory (the system's cache pages, no copy),
// else read whole into its buffer.
bool DiffSides::ViewOrReadBoth(int64_t p, size_t n, const uint8_t** a, const uint8_t** b) const {
  *a = ours_->View(p, n);
  *b = theirs_->View(p + offset_, n);
  if (*a && *b) return true;
  if (a_.empty()) {
    a_.resize(kCompareBlockBytes);
    b_.resize(kCompareBlockBytes);
  }
  if (!*a) {
    if (!ours_->Read(p, a_.data(), n)) return false;
    *a = a_.data();
  }
  if (!*b) {
    if (!theirs_->Read(p + offset_, b_.data(), n)) return false;
    *b = b_.data();
  }
  return true;
}

// Block by block: where both sides hold the block in memory, their spans are compared where
// they lie; where either reads a file, each side is one block: a view of the file where the
// platform maps it, else the block read whole (a file's stretch in one read), since pairing a
// file's spans page by page would cost a read per page.
template <typename Visit>
DiffSides::Walk DiffSides::WalkPaired(int64_t from, int64_t to, Visit&& visit) const {
  const int64_t block = int64_t(kCompareBlockBytes);
  while (from < to) {
    const int64_t n = std::min(to - from, block - from % block);
    if (ours_->ReadsFileIn(from, n) || theirs_->ReadsFileIn(from + offset_, n)) {
      const uint8_t* a = nullptr;
      const uint8_t* b = nullptr;
      if (!ViewOrReadBoth(from, size_t(n), &a, &b)) return Walk::kFailed;
      if (!visit(a, b, size_t(n), from)) return Walk::kStopped;
    } else {
      bool stopped = false;
      int64_t at = from;
      const bool whole = ours_->ForEachSpan(from, n, [&](const uint8_t* a, size_t m) {
        size_t k = 0;
        return theirs_->ForEachSpan(at + offset_, int64_t(m), [&](const uint8_t* b, size_t part) {
          if (!visit(a + k, b, part, at)) {
            stopped = true;
            return false;
          }
          k += part;
          at += int64_t(part);
          return true;
        });
      });
      if (stopped) return Walk::kStopped;
      if (!whole) return Walk::kFailed;
    }
    from += n;
  }
  return Walk::kDone;
}

int64_t DiffSides::FindForward(int64_t from, int64_t to, bool differ, bool* fail) const {
  *fail = false;
  from = std::max<int64_t>(from, 0);
  to = std::min(to, Extent());
  if (from >= to) return to;
  const int64_t common = Common();
  const int64_t end = std::min(to, common);
  int64_t found = -1;
  if (from < end) {
    const Walk w = WalkPaired(from, end, [&](const uint8_t* a, const uint8_t* b, size_t n, int64_t p) {
      const size_t k = FirstIndex(a, b, n, differ);
      if (k == n) return true;
      found = p + int64_t(k);
      return false;
    });
    if (w == Walk::kFailed) {
      *fail = true;
      return to;
    }
    if (found >= 0) return found;
  }
  // Past the shorter side every byte differs.
  if (differ && common < to) return std::max(from, common);
  return to;
}

int64_t DiffSides::FindBackward(int64_t from, int64_t to, bool differ, bool* fail) const {
  *fail = false;
  from = std::max<int64_t>(from, 0);
  to = std::min(to, Extent());
  if (from >= to) return from - 1;
  const int64_t common = Common();
  if (to > common) {
    if (differ) return to - 1;
    to = common;
  }
  for (int64_t p = to; p > from;) {
    const size_t n = size_t(std::min<int64_t>(int64_t(kCompareBlockBytes), p - from));
    const int64_t start = p - int64_t(n);
    const uint8_t* a = nullptr;
    const uint8_t* b = nullptr;
    if (!ViewOrReadBoth(start, n, &a, &b)) {
      *fail = true;
      return from - 1;
    }
    const size_t k = LastIndexEnd(a, b, n, differ);
    if (k > 0) return start + int64_t(k) - 1;
    p = start;
  }
  return from - 1;
}

bool DiffSides::CountRuns(int64_t from, int64_t to, bool* prevDiff, uint64_t* runs) const {
  from = std::max<int64_t>(from, 0);
  to = std::min(to, Extent());
  const int64_t common = Common();
  const int64_t end = std::min(to, common);
  if (from < end &&
      WalkPaired(from, end, [&](const uint8_t* a, const uint8_t* b, size_t n, int64_t) {
        *runs += CountRunStarts(a, b, n, prevDiff);
        return true;
      }) != Walk::kDone)
    return false;
  if (to > std::max(from, common)) {  // the bytes without a partner: one run, or its end
    if (!*prevDiff) ++*runs;
    *prevDiff = true;
  }
  return true;
}

bool DiffSides::MarkDifferences(int64_t position, uint8_t* flags, size_t n) const {
  std::memset(flags, 0, n);
  if (position < 0 || n == 0) return true;
  const int64_t common = Common();
  const int64_t extent = Extent();
  constexpr size_t kPiece = 1024;
  uint8_t a[kPiece], b[kPiece];
  for (size_t i = 0; i < n;) {
    const int64_t p = position + int64_t(i);
    if (p >= extent) break;
    if (p >= common) {
      flags[i++] = 1;
      continue;
    }
    const size_t k = size_t(std::min<int64_t>({int64_t(kPiece), int64_t(n - i), common - p}));
    if (!ours_->Read(p, a, k) || !theirs_->Read(p + offset_, b, k)) {
      std::memset(flags, 0, n);
      return false;
    }
    for (size_t j = 0; j < k; ++j) flags[i + j] = a[j] != b[j];
    i += k;
  }
  return true;
}

DiffFind DiffSides::NextRun(int64_t from) const {
  from = std::max<int64_t>(from, 0);
  const int64_t extent = Extent();
  bool fail = false;
  const auto failed = [] { return DiffFind{DiffStatus::kReadFailed, {}}; };
  int64_t p = FindForward(from, extent, true, &fail);
  if (fail) return failed();
  if (p < extent && p == from && from > 0) {
    // A difference at from may continue a run that began before it: skip that run.
    const bool inside = FindForward(from - 1, from, true, &fail) == from - 1;
    if (fail) return failed();
    if (inside) {
      p = FindForward(FindForward(p, extent, false, &fail), extent, true, &fail);
      if (fail) return failed();
    }
  }
  if (p >= extent) return {};
  const int64_t end = FindForward(p, extent, false, &fail);
  if (fail) return failed();
  return {DiffStatus::kFound, {p, end - p}};
}

DiffFind DiffSides::PreviousRun(int64_t before) const {
  const int64_t extent = Extent();
  before = std::min(before, extent);
  bool fail = false;
  const auto failed = [] { return DiffFind{DiffStatus::kReadFailed, {}}; };
  const int64_t q = FindBackward(0, before, true, &fail);
  if (fail) return failed();
  if (q < 0) return {};
  const int64_t start = FindBackward(0, q, false, &fail) + 1;
  if (fail) return failed();
  const int64_t end = FindForward(q, extent, false, &fail);
  if (fail) return failed();
  return {DiffStatus::kFound, {start, end - start}};
}

// ---- The count ------------------------------------------------------------------------

DiffCounter::DiffCounter(const DiffSides& sides) : sides_(sides) {
  checkpoints_.push_back({0, 0, false});
}

bool DiffCounter::Step(int64_t budgetBytes) {
  int64_t done = 0;
  const int64_t block = int64_t(kCompareBlockBytes);
  while (!Done() && (done == 0 || done < budgetBytes)) {
    const int64_t common = sides_.Common();
    const int64_t next = position_ < common ? std::min(common, (position_ / block + 1) * block)
                                            : sides_.Extent();
    if (!sides_.CountRuns(position_, next, &prevDiff_, &runs_)) {
      failed_ = true;
      break;
    }
    done += next - position_;
    position_ = next;
    if (next % block == 0 && next <= common) checkpoints_.push_back({next, runs_, prevDiff_});
  }
  return Done();
}

void DiffCounter::RestartFrom(int64_t position) {
  failed_ = false;
  while (checkpoints_.size() > 1 && checkpoints_.back().position > position) checkpoints_.pop_back();
  if (position_ <= position && position_ <= sides_.Extent()) return;  // nothing counted there yet
  const Checkpoint& c = checkpoints_.back();
  position_ = c.position;
  runs_ = c.runs;
  prevDiff_ = c.prevDiff;
}

bool DiffCounter::RunsBefore(int64_t position, uint64_t* runs) const {
  position = std::max<int64_t>(position, 0);
  if (failed_ || position > position_) return false;
  if (position == position_) {
    *runs = runs_;
    return true;
  }
  auto it = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), position,
                             [](int64_t p, const Checkpoint& c) { return p < c.position; });
  const Checkpoint& c = *(it - 1);  // checkpoint 0 sits at position 0
  uint64_t n = c.runs;
  bool prev = c.prevDiff;
  if (!sides_.CountRuns(c.position, position, &prev, &n)) return false;
  *runs = n;
  return true;
}

// ---- The list as text ------------------------------------------------------------------

namespace {

// The shown bytes of one side of a run: those the side has as hex, "--" where it has none.
void AppendSide(std::string& out, const ByteStore& store, int64_t at, int64_t sideLength,
                const DiffRun& run, bool* failed) {
  const size_t shown = size_t(std::min<int64_t>(run.length, int64_t(kDiffListRunBytes)));
  uint8_t bytes[kDiffListRunBytes];
  const size_t held = size_t(std::clamp<int64_t>(sideLength - run.start, 0, int64_t(shown)));
  if (held > 0 && !store.Read(at, bytes, held)) *failed = true;
  char hex[4];
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) out += ' ';
    if (i < held) {
      std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
      out += hex;
    } else {
      out += "--";
    }
  }
  if (run.length > int64_t(shown)) {
    char more[48];
    std::snprintf(more, sizeof more, " ... (%lld bytes)", static_cast<long long>(run.length));
    out += more;
  }
}

}  // namespace

DiffList FormatDiffList(const DiffSides& sides, uint64_t maxLines, int64_t base) {
  DiffList list;
  for (int64_t p = 0;;) {
    const DiffFind f = sides.NextRun(p);
    if (f.status == DiffStatus::kReadFailed) list.failed = true;
    if (f.status != DiffStatus::kFound) break;
    if (list.lines == maxLines) {
      list.more = true;
      break;
    }
    char offset[32];
    std::snprintf(offset, sizeof offset, "%08llX: ", static_cast<unsigned long long>(base + f.run.start));
    list.text += offset;
    AppendSide(list.text, sides.ours(), f.run.start, sides.OursLength(), f.run, &list.failed);
    list.text += " | ";
    AppendSide(list.text, sides.theirs(), f.run.start + sides.theirOffset(), sides.TheirsLength(),
               f.run, &list.failed);
    list.text += "\r\n";
    ++list.lines;
    p = f.run.end();
  }
  return list;
}

namespace {

class SkippedSource : public ByteSource {
 public:
  SkippedSource(std::unique_ptr<ByteSource> source, int64_t skip)
      : source_(std::move(source)), skip_(std::clamp<int64_t>(skip, 0, source_->Length())) {}
  int64_t Length() const override { return source_->Length() - skip_; }
  bool ReadAt(int64_t offset, uint8_t* out, size_t n) override {
    return offset >= 0 && source_->ReadAt(offset + skip_, out, n);
  }
  const uint8_t* ViewAt(int64_t offset, size_t n) override {
    return offset >= 0 ? source_->ViewAt(offset + skip_, n) : nullptr;
  }

 private:
  std::unique_ptr<ByteSource> source_;
  int64_t skip_;
};

}  // namespace

std::unique_ptr<ByteSource> SkipSourceBytes(std::unique_ptr<ByteSource> source, int64_t skip) {
  if (!source) return nullptr;
  return std::make_unique<SkippedSource>(std::move(source), skip);
}

Colour DifferenceBackground(Colour backNormal) {
  // 0x00BBGGRR: three parts of the background and two of pure red.
  const auto mix = [](uint32_t channel, uint32_t red) { return (channel * 3 + red * 2) / 5; };
  const uint32_t r = mix(backNormal & 0xFF, 0xFF);
  const uint32_t g = mix((backNormal >> 8) & 0xFF, 0);
  const uint32_t b = mix((backNormal >> 16) & 0xFF, 0);
  return r | (g << 8) | (b << 16);
}

}  // namespace orvel
