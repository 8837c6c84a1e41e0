// Helpers shared by the raw and firmware loaders: reading a whole file into a new block or
// opening it as the store's source, the messages of a failed read, and the swap of the loaded
// content into the grid.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "files/document.h"
#include "files/safe_write.h"

namespace orvel {

class FileSource;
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
// with a load that succeeds (InstallLoadedImage). *unfinished: the recovery could not finish,
// so the document must be read-only (RecoveryResult::Unfinished).
ReadStatus ReadFileToLoad(GridWindow& g, const char* name, FileBlock& out, bool* unfinished);
// The first steps of a raw load: a name too long for fileName counts as a file that cannot be
// opened; what an interrupted save left beside the file is recovered; then the file, of any
// size, is opened as the source the store will read (nothing is read yet). The grid is not
// touched. *unfinished as above.
ReadStatus OpenFileToLoad(const char* name, std::shared_ptr<FileSource>& out, bool* unfinished);
// The hold a save onto target must let go of: when target is the document's own file (by
// identity, so another name of it counts too).
std::optional<TargetHold> HoldOnDocumentFile(Document& doc, const char* target);
// While a save writes target: the comparison's hold on the same file (Document::comparedFile),
// which shares it for reading only, let go of for the save, and given back afterwards when the
// save left the file as it was (else the comparison reads the saved file anew).
class ComparedFileRelease {
 public:
  ComparedFileRelease(Document& doc, const char* target);
  ~ComparedFileRelease();
  ComparedFileRelease(const ComparedFileRelease&) = delete;
  ComparedFileRelease& operator=(const ComparedFileRelease&) = delete;

 private:
  std::shared_ptr<FileSource> file_;
};
// Whether a save may read the document: not when it goes onto the document's file and that
// was changed by another program, nor when the store could not read its source; both offer
// to reload the file instead (OfferReload) and give false.
bool MaySaveFrom(GridWindow& g, Document& doc, bool ontoItsFile);

// Before a save while the document holds its file (the store then reads the saved file, or no
// file): the undo steps that keep bytes of the file as it was get copies of them. Beyond
// kHistoryCopyBound, or without the memory, asks "Saving clears the undo history: it keeps too
// much of the file as it was.\rSave anyway?" (caption "Undo", Yes/No); Yes clears the
// history. False: the save must not go on.
constexpr int64_t kHistoryCopyBound = int64_t{256} << 20;
bool KeepHistoryOffFile(GridWindow& g, Document& doc);

// After a successful raw save: the document is the saved file, held, read by the store from
// there (the save may have let go of the file it read before), and a change by another program
// is measured against what was just written.
void AdoptSavedFile(GridWindow& g, Document& doc, const char* path);
// After a save onto the held file that failed half way: the file is no longer what the store
// read, so the store reads the same bytes from the copy that holds them, which the document
// holds instead.
void ReadFromKeptCopy(GridWindow& g, Document& doc, const char* copy);

// Shows the message that belongs to a failed read; returns 0 so callers can return it.
int ReportReadFailure(ReadStatus status);

// Makes a file opened by OpenFileToLoad the grid's content, which the store then reads as
// its source (the bookmarks go), names it, resets the view to byte 0 and repaints; kOk, or
// (nothing changed) kNoMemory or kReadFailed.
ReadStatus InstallLoadedSource(GridWindow& g, const std::shared_ptr<FileSource>& file,
                               const char* name);
// The same for a firmware image read from a HEX or S-record text: its data and layout become
// the grid's content (the image's data is taken over); kOk, or (nothing changed) kNoMemory.
// The base address and the document are the caller's.
ReadStatus InstallLoadedImage(GridWindow& g, FirmwareImage& image, const char* name);

}  // namespace orvel
