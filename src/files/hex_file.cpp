// Intel HEX load: the file's text is walked by the core's reader; the image replaces the
// grid buffer only when every record checked out.
#include <cstring>
#include <new>
#include <vector>

#include "core/intel_hex.h"
#include "files/file_access.h"
#include "files/files.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"

namespace orvel {

int LoadHexFile(GridWindow& g, Document& doc, const char* path) {
  FileBlock text;
  const ReadStatus status = ReadFileToLoad(g, path, text);
  if (status != ReadStatus::kOk) return ReportReadFailure(status);

  std::vector<uint8_t> image;
  try {
    if (ReadHexImage(reinterpret_cast<const char*>(text.bytes.get()),
                     static_cast<size_t>(text.length), image) != HexResult::kOk) {
      ShowUserMessage("Error in hex format", "Error", MB_OK);
      return 0;
    }
  } catch (const std::bad_alloc&) {
    return ReportReadFailure(ReadStatus::kNoMemory);
  }
  text = {};
  FileBlock block;
  block.length = static_cast<int32_t>(image.size());  // at most 65,790 bytes
  block.bytes.reset(new (std::nothrow) uint8_t[image.size()]);
  if (!block.bytes) return ReportReadFailure(ReadStatus::kNoMemory);
  if (!image.empty()) std::memcpy(block.bytes.get(), image.data(), image.size());

  InstallLoadedBuffer(g, std::move(block), path);
  doc.format = FileFormat::kIntelHex;
  return 1;
}

}  // namespace orvel
