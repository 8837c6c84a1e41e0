// Firmware images: laying out the records a reader collected, and the ranges a save writes.
#include "core/formats/firmware_image.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <new>

#include "core/store/piece_store.h"

namespace orvel {

ImageBuilder::ImageBuilder(size_t maxDataBytes) : capacity_(maxDataBytes) {
  if (capacity_ > 0) pool_.reset(new (std::nothrow) uint8_t[capacity_]);
}

void ImageBuilder::Extent(uint64_t first, uint64_t end) {
  if (!any_) {
    lowest_ = first;
    highestStart_ = first;
    end_ = end;
    any_ = true;
    return;
  }
  lowest_ = std::min(lowest_, first);
  highestStart_ = std::max(highestStart_, first);
  end_ = std::max(end_, end);
}

void ImageBuilder::Touch(uint64_t address) { Extent(address, address); }

uint8_t* ImageBuilder::Data(uint64_t address, size_t n) {
  Extent(address, address + n);
  uint8_t* room = pool_.get() + used_;
  // Records that continue the previous one (the usual order) extend its chunk.
  if (!chunks_.empty()) {
    Chunk& last = chunks_.back();
    if (last.address + last.length == address && last.offset + last.length == used_) {
      last.length += n;
      used_ += n;
      return room;
    }
  }
  if (n > 0) chunks_.push_back({address, used_, n});
  used_ += n;
  return room;
}

uint64_t BaseAddressFor(uint64_t lowest, uint64_t highestStart) {
  if (highestStart < kBaseBoundary) return 0;
  return lowest & ~(kBaseBoundary - 1);
}

std::vector<ImageBuilder::Chunk> ImageBuilder::Shown() const {
  const bool inOrder = std::adjacent_find(chunks_.begin(), chunks_.end(), [](const Chunk& a, const Chunk& b) {
                         return b.address < a.address + a.length;
                       }) == chunks_.end();
  if (inOrder) return chunks_;  // the usual file: nothing overlaps
  // By first address; each chunk cuts what it covers out of the stretches before it.
  std::map<uint64_t, Chunk> shown;
  for (const Chunk& c : chunks_) {
    const uint64_t first = c.address;
    const uint64_t end = c.address + c.length;
    auto at = shown.upper_bound(first);
    if (at != shown.begin()) {
      Chunk& before = std::prev(at)->second;
      const uint64_t beforeEnd = before.address + before.length;
      if (beforeEnd > end) {  // c lies inside it: its tail stays after c
        const uint64_t cut = end - before.address;
        shown[end] = {end, before.offset + cut, before.length - cut};
        at = shown.upper_bound(first);
      }
      if (beforeEnd > first) before.length = first - before.address;
      if (before.length == 0) shown.erase(std::prev(at));
    }
    while (at != shown.end() && at->first < end) {
      const Chunk later = at->second;
      at = shown.erase(at);
      const uint64_t laterEnd = later.address + later.length;
      if (laterEnd > end) {  // its tail stays after c
        const uint64_t cut = end - later.address;
        shown.emplace_hint(at, end, Chunk{end, later.offset + cut, later.length - cut});
        break;
      }
    }
    shown[first] = c;
  }
  std::vector<Chunk> out;
  out.reserve(shown.size());
  for (const auto& [address, c] : shown) out.push_back(c);
  return out;
}

ReadResult ImageBuilder::Finish(FileFormat format, FirmwareImage& out) {
  const uint64_t base = any_ ? BaseAddressFor(lowest_, highestStart_) : 0;
  // The readers refuse data past 4 GiB, so an image never spans more.
  if (any_ && end_ > kAddressLimit) return ReadResult::kBadFormat;
  try {
    const std::vector<Chunk> shown = Shown();
    size_t dataLength = 0;
    for (const Chunk& c : shown) dataLength += c.length;
    std::unique_ptr<uint8_t[]> data;
    if (dataLength > 0) {
      data.reset(new (std::nothrow) uint8_t[dataLength]);
      if (!data) return ReadResult::kNoMemory;
    }
    PieceList layout;
    layout.reserve(2 * shown.size() + 1);
    auto append = [&layout](const Piece& p) {
      if (!layout.empty() && layout.back().Continues(p)) {
        layout.back().length += p.length;
      } else {
        layout.push_back(p);
      }
    };
    uint64_t at = base;  // the address up to which the layout reaches
    size_t filled = 0;
    for (const Chunk& c : shown) {
      if (c.address > at) append(Piece::Run(0xFF, static_cast<int64_t>(c.address - at)));
      std::memcpy(data.get() + filled, pool_.get() + c.offset, c.length);
      append(Piece::Add(static_cast<int64_t>(filled), static_cast<int64_t>(c.length)));
      filled += c.length;
      at = c.address + c.length;
    }
    if (any_ && end_ > at) append(Piece::Run(0xFF, static_cast<int64_t>(end_ - at)));
    std::vector<AddressRange> covered;
    covered.reserve(shown.size());
    for (const Chunk& c : shown) covered.push_back({c.address, c.address + c.length});
    NormalizeRanges(covered);
    out.base = static_cast<int64_t>(base);
    out.data = std::move(data);
    out.dataLength = dataLength;
    out.layout = std::move(layout);
    out.document.format = format;
    out.document.keepsGaps = true;
    out.document.covered = std::move(covered);
  } catch (const std::bad_alloc&) {
    return ReadResult::kNoMemory;
  }
  return ReadResult::kOk;
}

void NormalizeRanges(std::vector<AddressRange>& ranges) {
  std::erase_if(ranges, [](const AddressRange& r) { return r.end <= r.first; });
  if (!std::is_sorted(ranges.begin(), ranges.end(),
                      [](const AddressRange& a, const AddressRange& b) { return a.first < b.first; })) {
    std::sort(ranges.begin(), ranges.end(),
              [](const AddressRange& a, const AddressRange& b) { return a.first < b.first; });
  }
  size_t kept = 0;
  for (const AddressRange& r : ranges) {
    if (kept > 0 && r.first <= ranges[kept - 1].end) {
      ranges[kept - 1].end = std::max(ranges[kept - 1].end, r.end);
    } else {
      ranges[kept++] = r;
    }
  }
  ranges.resize(kept);
}

namespace {

// Appends the runs of bytes other than 0xFF in [first, end) of the buffer (a run may go on
// across the edges of spans and pieces). Runs of 0xFF, the gaps as read, are passed over
// without reading them; other pieces are read span by span.
void AppendChangedRuns(const ByteStore& bytes, uint64_t first, uint64_t end,
                       std::vector<AddressRange>& out) {
  if (end <= first) return;
  uint64_t at = first;  // the offset of the next byte looked at
  bool inRun = false;
  uint64_t runStart = 0;
  auto scan = [&](const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
      if (!inRun) {
        // Erased stretches are the common case: skip them eight bytes at a time.
        while (i + 8 <= n) {
          uint64_t word;
          std::memcpy(&word, p + i, 8);
          if (word != ~uint64_t{0}) break;
          i += 8;
        }
        while (i < n && p[i] == 0xFF) ++i;
        if (i >= n) break;
        inRun = true;
        runStart = at + i;
      }
      while (i < n && p[i] != 0xFF) ++i;
      if (i < n) {
        out.push_back({runStart, at + i});
        inRun = false;
      }
    }
    at += n;
    return true;
  };
  PieceList pieces;
  if (!bytes.Pieces(static_cast<int64_t>(first), static_cast<int64_t>(end - first), &pieces)) {
    pieces.assign(1, Piece::Add(0, static_cast<int64_t>(end - first)));  // read it all instead
  }
  for (const Piece& piece : pieces) {
    const auto n = static_cast<uint64_t>(piece.length);
    if (piece.kind() == Piece::kRun && piece.value() == 0xFF) {
      if (inRun) out.push_back({runStart, at});
      inRun = false;
      at += n;
    } else if (piece.kind() == Piece::kRun) {
      if (!inRun) runStart = at;
      inRun = true;
      at += n;
    } else {
      const uint64_t next = at + n;
      bytes.ForEachSpan(static_cast<int64_t>(at), piece.length, scan);
      at = next;
    }
  }
  if (inRun) out.push_back({runStart, end});
}

}  // namespace

std::vector<AddressRange> RangesToWrite(const FirmwareDocument& document, int64_t base,
                                        const ByteStore& bytes) {
  const auto length = static_cast<uint64_t>(bytes.Length());
  std::vector<AddressRange> out;
  if (length == 0) return out;
  if (!document.keepsGaps) {
    out.push_back({0, length});
    return out;
  }
  uint64_t at = 0;  // buffer offset up to which the gaps have been looked at
  for (const AddressRange& r : document.covered) {
    // The covered range in buffer offsets, cut to the buffer.
    const int64_t firstOffset = static_cast<int64_t>(r.first) - base;
    const int64_t endOffset = static_cast<int64_t>(r.end) - base;
    const uint64_t first = static_cast<uint64_t>(std::clamp<int64_t>(firstOffset, 0, static_cast<int64_t>(length)));
    const uint64_t end = static_cast<uint64_t>(std::clamp<int64_t>(endOffset, 0, static_cast<int64_t>(length)));
    if (end <= first) continue;
    if (first > at) AppendChangedRuns(bytes, at, first, out);
    out.push_back({std::max(first, at), end});
    at = std::max(at, end);
  }
  AppendChangedRuns(bytes, at, length, out);
  NormalizeRanges(out);
  return out;
}

std::vector<AddressRange> ToAddresses(const std::vector<AddressRange>& offsets, int64_t base) {
  std::vector<AddressRange> out;
  out.reserve(offsets.size());
  const auto b = static_cast<uint64_t>(base);
  for (const AddressRange& r : offsets) out.push_back({r.first + b, r.end + b});
  return out;
}

namespace {

// The extension of the file name in path (after its last dot), or nullptr.
const char* ExtensionOf(const char* path) {
  const char* dot = std::strrchr(path, '.');
  if (!dot || std::strpbrk(dot, "\\/")) return nullptr;  // no dot in the file name itself
  return dot + 1;
}

bool EqualsIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    const char ca = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
    const char cb = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
    if (ca != cb) return false;
  }
  return *a == *b;
}

bool BeginsIgnoringCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    const char c = (*text >= 'a' && *text <= 'z') ? static_cast<char>(*text - 32) : *text;
    if (c != *prefix) return false;
  }
  return true;
}

}  // namespace

FileFormat FormatForFileName(const char* path) {
  const char* ext = ExtensionOf(path);
  if (!ext) return FileFormat::kRaw;
  if (BeginsIgnoringCase(ext, "HEX") || BeginsIgnoringCase(ext, "H8M")) return FileFormat::kIntelHex;
  for (const char* s : {"S19", "S28", "S37", "SREC", "MOT", "S"}) {
    if (EqualsIgnoringCase(ext, s)) return FileFormat::kSRecord;
  }
  return FileFormat::kRaw;
}

FileFormat FormatForSaveName(const char* path, FileFormat fallback) {
  const FileFormat named = FormatForFileName(path);
  if (named != FileFormat::kRaw) return named;
  const char* ext = ExtensionOf(path);
  if (ext && EqualsIgnoringCase(ext, "BIN")) return FileFormat::kRaw;
  return fallback;
}

}  // namespace orvel
