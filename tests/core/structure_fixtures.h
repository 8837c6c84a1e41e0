// Small descriptions with files built for them, shared by the structure pane's native and
// Win32 tests: a PNG (signature, IHDR, chunks) and a ZIP (local file headers).
#pragma once

#include <cstdint>
#include <string>

#include "core/structure/structure.h"
#include "structure_fixture.h"

namespace orvel::ksy::fixtures {

// Gives the PNG layout that PngFile below must match byte for byte. ihdr_len is read but does not
// limit ihdr, whose fields add up to 4 + 4 + 5 = 13 bytes by themselves. The chunks take the rest
// of the file, each one's body sized by the len read just before it.
inline const char kPngKsy[] = R"(meta:
  id: png
  file-extension: png
  endian: be
seq:
  - id: magic
    contents: [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]
  - id: ihdr_len
    type: u4
  - id: ihdr_type
    contents: "IHDR"
  - id: ihdr
    type: ihdr_chunk
  - id: ihdr_crc
    size: 4
  - id: chunks
    type: chunk
    repeat: eos
types:
  ihdr_chunk:
    seq:
      - id: width
        type: u4
      - id: height
        type: u4
      - id: bit_depth
        type: u1
      - id: color_type
        type: u1
        enum: color_type
      - id: compression_method
        type: u1
      - id: filter_method
        type: u1
      - id: interlace_method
        type: u1
  chunk:
    seq:
      - id: len
        type: u4
      - id: type
        type: str
        size: 4
        encoding: ASCII
      - id: body
        size: len
      - id: crc
        size: 4
enums:
  color_type:
    0: greyscale
    2: truecolor
    3: indexed
    4: greyscale_alpha
    6: truecolor_alpha
)";

// Each section starts with "PK" and a little-endian u2 that picks the type of its body: the bytes
// 03 04 read as 0x0403 and give local_file, 05 06 give end_of_central_dir. The length fields come
// before the name, extra and body they size.
inline const char kZipKsy[] = R"(meta:
  id: zip
  file-extension: zip
  endian: le
seq:
  - id: sections
    type: section
    repeat: eos
types:
  section:
    seq:
      - id: magic
        contents: "PK"
      - id: section_type
        type: u2
      - id: body
        type:
          switch-on: section_type
          cases:
            0x0403: local_file
            0x0605: end_of_central_dir
  local_file:
    seq:
      - id: version
        type: u2
      - id: flags
        type: u2
      - id: compression
        type: u2
        enum: compression
      - id: file_mod_time
        type: u2
      - id: file_mod_date
        type: u2
      - id: crc32
        type: u4
      - id: len_body_compressed
        type: u4
      - id: len_body_uncompressed
        type: u4
      - id: len_file_name
        type: u2
      - id: len_extra
        type: u2
      - id: file_name
        type: str
        size: len_file_name
        encoding: UTF-8
      - id: extra
        size: len_extra
      - id: body
        size: len_body_compressed
  end_of_central_dir:
    seq:
      - id: disk_of_end_of_central_dir
        type: u2
      - id: disk_of_central_dir
        type: u2
      - id: num_central_dir_entries_on_disk
        type: u2
      - id: num_central_dir_entries_total
        type: u2
      - id: len_central_dir
        type: u4
      - id: ofs_central_dir
        type: u4
      - id: len_comment
        type: u2
      - id: comment
        type: str
        size: len_comment
        encoding: UTF-8
enums:
  compression:
    0: none
    8: deflated
)";

// Appends the most significant byte first, so 0x12345678 becomes 12 34 56 78, as kPngKsy's endian:
// be expects.
inline void PutBe32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(char(uint8_t(v >> (8 * i))));
}
// Appends the low n bytes, lowest first, and drops the rest: 0x0403 with n = 2 gives 03 04. n may
// not pass 8, the width of v.
inline void PutLe(std::string& s, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) s.push_back(char(uint8_t(v >> (8 * i))));
}

// A PNG of width x height truecolor with one IDAT of idat bytes and an IEND.
inline std::string PngFile(uint32_t width, uint32_t height, size_t idat = 5) {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  // The length of ihdr: two u4 and five u1.
  PutBe32(s, 13);
  s += "IHDR";
  PutBe32(s, width);
  PutBe32(s, height);
  // The length 5 is needed because the zeros would otherwise end the literal after two bytes. 02
  // is the colour type, which the enum names truecolor.
  s += std::string("\x08\x02\x00\x00\x00", 5);
  PutBe32(s, 0x12345678);  // crc (not checked)
  // The length counts the body alone, so the whole chunk takes idat + 12 bytes.
  PutBe32(s, uint32_t(idat));
  s += "IDAT";
  s += std::string(idat, '\x78');
  PutBe32(s, 0x0BADF00D);
  // An empty body makes this chunk 12 bytes long, which the session test relies on when it erases
  // the file's tail.
  PutBe32(s, 0);
  s += "IEND";
  PutBe32(s, 0xAE426082);
  return s;
}

// A ZIP of two stored files and the end of the central directory.
inline std::string ZipFile() {
  std::string s;
  // Writes the fields in local_file's order: 30 fixed bytes, then the name and the body. "a.txt"
  // with "hello" takes 40 bytes.
  auto local = [&s](const std::string& name, const std::string& body) {
    s += "PK";
    PutLe(s, 0x0403, 2);
    PutLe(s, 20, 2);
    PutLe(s, 0, 2);
    PutLe(s, 0, 2);  // stored
    PutLe(s, 0, 2);
    PutLe(s, 0, 2);
    PutLe(s, 0xDEADBEEF, 4);
    // Compressed and uncompressed sizes are equal because the body is stored as it is.
    PutLe(s, body.size(), 4);
    PutLe(s, body.size(), 4);
    PutLe(s, name.size(), 2);
    PutLe(s, 0, 2);
    s += name;
    s += body;
  };
  local("a.txt", "hello");
  local("b.txt", "structure");
  s += "PK";
  PutLe(s, 0x0605, 2);
  PutLe(s, 0, 2);
  PutLe(s, 0, 2);
  PutLe(s, 2, 2);
  PutLe(s, 2, 2);
  // Length and offset of the central directory are zero since no directory records are written;
  // kZipKsy reads both as plain numbers and follows neither.
  PutLe(s, 0, 4);
  PutLe(s, 0, 4);
  // Must equal the length of the comment that ends the file.
  PutLe(s, 2, 2);
  s += "ok";
  return s;
}

// Description files from memory.
using MemoryFiles = testing::MemoryFiles;

}  // namespace orvel::ksy::fixtures
