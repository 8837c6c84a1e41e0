// Helpers for the firmware format tests: well-formed HEX and S-record lines, a reader call on
// an exact heap copy of the text, so that reading one byte past it trips ASan, and an image's
// content as plain bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/store/piece_store.h"
#include "core/formats/firmware_image.h"
#include "core/formats/intel_hex.h"
#include "core/formats/srecord.h"

namespace orvel::test {

using Bytes = std::vector<uint8_t>;

inline void PutHex(std::string& text, uint8_t b) {
  static const char kDigits[] = "0123456789ABCDEF";
  text += kDigits[b >> 4];
  text += kDigits[b & 15];
}

// One Intel HEX record line (without its line end).
inline std::string HexRecord(uint16_t address, const Bytes& data, uint8_t type = 0) {
  std::string text = ":";
  uint8_t sum = 0;
  auto put = [&](uint8_t b) { PutHex(text, b); sum = static_cast<uint8_t>(sum + b); };
  put(static_cast<uint8_t>(data.size()));
  put(static_cast<uint8_t>(address >> 8));
  put(static_cast<uint8_t>(address));
  put(type);
  for (uint8_t b : data) put(b);
  PutHex(text, static_cast<uint8_t>(-sum));
  return text;
}

// Type 04: the upper 16 bits of the following data addresses.
inline std::string HexLinearBase(uint16_t upper) {
  return HexRecord(0, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)}, 4);
}

// One S-record line of the given type; the address takes addressBytes bytes.
inline std::string SRecord(int type, uint64_t address, const Bytes& data, int addressBytes = 0) {
  static const int kBytes[10] = {2, 2, 3, 4, 2, 2, 3, 4, 3, 2};
  if (addressBytes == 0) addressBytes = kBytes[type];
  std::string text = "S" + std::to_string(type);
  uint8_t sum = 0;
  auto put = [&](uint8_t b) { PutHex(text, b); sum = static_cast<uint8_t>(sum + b); };
  put(static_cast<uint8_t>(addressBytes + data.size() + 1));
  for (int i = addressBytes - 1; i >= 0; --i) put(static_cast<uint8_t>(address >> (8 * i)));
  for (uint8_t b : data) put(b);
  PutHex(text, static_cast<uint8_t>(~sum));
  return text;
}

inline ReadResult ReadHex(const std::string& text, FirmwareImage& image) {
  std::vector<char> exact(text.begin(), text.end());
  return ReadIntelHex(exact.data(), exact.size(), image);
}

inline ReadResult ReadSrec(const std::string& text, FirmwareImage& image) {
  std::vector<char> exact(text.begin(), text.end());
  return ReadSRecords(exact.data(), exact.size(), image);
}

// An image of length bytes of 0xFF with data placed at offset.
inline Bytes Image(size_t length, size_t offset = 0, const Bytes& data = {}) {
  Bytes image(length, 0xFF);
  std::copy(data.begin(), data.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
  return image;
}

// The buffer an image makes, byte by byte, read from its layout (small images only).
inline Bytes Flat(const FirmwareImage& image) {
  Bytes out;
  for (const Piece& p : image.layout) {
    const auto n = static_cast<size_t>(p.length);
    if (p.kind() == Piece::kRun) {
      out.insert(out.end(), n, p.value());
    } else {
      const auto at = static_cast<size_t>(p.offset());
      if (p.kind() != Piece::kAdd || at + n > image.dataLength) return {0xBA, 0xD0};  // no image makes this
      out.insert(out.end(), image.data.get() + at, image.data.get() + at + n);
    }
  }
  return out;
}

// Makes image's content the given bytes, as one stretch of data.
inline void SetFlat(FirmwareImage& image, const Bytes& bytes) {
  image.data = std::make_unique<uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), image.data.get());
  image.dataLength = bytes.size();
  image.layout.clear();
  if (!bytes.empty()) image.layout.push_back(Piece::Add(0, static_cast<int64_t>(bytes.size())));
}

// A store that holds the image's content as a load gives it (a copy of its data, so the image
// stays as it is).
inline std::unique_ptr<ByteStore> StoreOfImage(const FirmwareImage& image) {
  auto data = std::make_unique<uint8_t[]>(image.dataLength);
  if (image.dataLength > 0) std::memcpy(data.get(), image.data.get(), image.dataLength);
  auto store = std::make_unique<ByteStore>();
  if (!store->ResetToLayout(std::move(data), image.dataLength, image.layout)) return nullptr;
  return store;
}

}  // namespace orvel::test
