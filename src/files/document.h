// Document: what the program knows about the file behind the grid's buffer, beside the
// buffer itself and its name (both in the grid's record). The application owns one for the
// run; a new start gets a new one.
#pragma once

namespace orvel {

// The reader that filled the buffer.
enum class FileFormat { kRaw, kIntelHex };

struct Document {
  // Set by each successful load. A buffer read from Intel HEX is not saved as raw bytes
  // under the HEX file's name: Save asks for a name first.
  FileFormat format = FileFormat::kRaw;

  bool SavesUnderItsName() const { return format == FileFormat::kRaw; }
};

}  // namespace orvel
