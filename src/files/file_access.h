// Helpers shared by the raw and firmware loaders: reading a whole file into a new block, the
// messages of a failed read, and the swap of a loaded block into the grid.
#pragma once

#include <cstdint>
#include <memory>

namespace orvel {

class GridWindow;

enum class ReadStatus { kOk, kOpenFailed, kSizeFailed, kTooLarge, kNoMemory, kReadFailed };

struct FileBlock {
  std::unique_ptr<uint8_t[]> bytes;
  int32_t length = 0;
};

// Reads the whole named disk file into a new block (a pipe or a device counts as a file that
// cannot be opened). Files whose size does not fit a buffer length (2 GiB and more) are
// refused before anything is allocated.
ReadStatus ReadWholeFile(const char* name, FileBlock& out);
// The first steps of every load: a name too long for fileName counts as a file that cannot
// be opened; what an interrupted save left beside the file is recovered (RecoverBeforeOpen,
// files/journaled_save.h); then the whole file is read. The grid is not touched: its bookmarks go only
// with a load that succeeds (InstallLoadedBuffer).
ReadStatus ReadFileToLoad(GridWindow& g, const char* name, FileBlock& out);
// Shows the message that belongs to a failed read; returns 0 so callers can return it.
int ReportReadFailure(ReadStatus status);

// Swaps block in as the grid's buffer (the bookmarks go), names it, resets the view to byte 0
// and repaints.
void InstallLoadedBuffer(GridWindow& g, FileBlock block, const char* name);

}  // namespace orvel
