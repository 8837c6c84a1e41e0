// Firmware files: the Intel HEX and S-record loads (the core reads the text into an image of
// pieces, which replaces the grid buffer only when every record checked out) and their saves.
#include <new>
#include <string>
#include <vector>

#include "core/formats/intel_hex.h"
#include "core/formats/srecord.h"
#include "files/file_access.h"
#include "files/files.h"
#include "files/safe_write.h"
#include "files/save_progress.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"

namespace orvel {

namespace {

int LoadFirmwareFile(GridWindow& g, Document& doc, const char* path, FileFormat format) {
  FileBlock text;
  bool unfinished = false;
  const ReadStatus status = ReadFileToLoad(g, path, text, &unfinished);
  if (status != ReadStatus::kOk) return ReportReadFailure(status);

  FirmwareImage firmware;
  const char* chars = reinterpret_cast<const char*>(text.bytes.get());
  const auto length = static_cast<size_t>(text.length);
  const ReadResult result = format == FileFormat::kSRecord ? ReadSRecords(chars, length, firmware)
                                                           : ReadIntelHex(chars, length, firmware);
  switch (result) {
    case ReadResult::kOk: break;
    case ReadResult::kBadFormat:
      ShowUserMessage(format == FileFormat::kSRecord ? "Error in S-record format" : "Error in hex format",
                      "Error", MB_OK);
      return 0;
    case ReadResult::kNoMemory: return ReportReadFailure(ReadStatus::kNoMemory);
  }
  text = {};
  // The image's pieces become the content only when all of them were built: on failure the
  // old buffer and document stay.
  const ReadStatus installed = InstallLoadedImage(g, firmware, path);
  if (installed != ReadStatus::kOk) return ReportReadFailure(installed);
  static_cast<FirmwareDocument&>(doc) = std::move(firmware.document);
  doc.file.reset();  // the text was read whole: no file is held
  doc.changeAsked = false;
  g.grid.SetBaseAddress(firmware.base);
  g.grid.SetReadOnly(unfinished);  // a save still to be put in order: nothing to edit yet
  return 1;
}

// The name part of a path, for an S0 header when the file had none.
std::string FileNameOf(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  }
  return name;
}

}  // namespace

int LoadHexFile(GridWindow& g, Document& doc, const char* path) {
  return LoadFirmwareFile(g, doc, path, FileFormat::kIntelHex);
}

int LoadSRecordFile(GridWindow& g, Document& doc, const char* path) {
  return LoadFirmwareFile(g, doc, path, FileFormat::kSRecord);
}

int LoadFileAs(GridWindow& g, Document& doc, const char* path, FileFormat format) {
  return format == FileFormat::kRaw ? LoadBinaryFile(g, doc, path) : LoadFirmwareFile(g, doc, path, format);
}

int SaveFirmwareFile(GridWindow& g, Document& doc, const char* path, FileFormat format,
                     HWND owner) {
  const int64_t base = g.grid.BaseAddress();
  const ByteStore& bytes = g.grid.bytes();
  std::vector<AddressRange> ranges;
  std::string text;
  bool made = false;
  try {
    ranges = RangesToWrite(doc, base, bytes);
    if (format == FileFormat::kSRecord) {
      const std::string header = doc.hasHeader ? doc.header : FileNameOf(path);
      made = WriteSRecords(bytes, base, ranges, header, doc.start.Linear(), text);
    } else {
      made = WriteIntelHex(bytes, base, ranges, doc.start, text);
    }
  } catch (const std::bad_alloc&) {
    made = false;
  }
  // A text that cannot be made (no memory, addresses past 4 GiB) or is too long to write in
  // one piece counts as a file that cannot be created; the file on disk is untouched.
  if (!made || text.size() > static_cast<size_t>(INT32_MAX)) {
    ShowUserMessage("Can not save file.\nThe image is too large for this format.", "Error", MB_OK);
    return 0;
  }
  // A raw document saved as firmware text becomes a firmware document, which holds no file:
  // the store must not read its file any more (which may be the target, then holding text).
  const std::optional<TargetHold> hold = HoldOnDocumentFile(doc, path);
  if (!MaySaveFrom(g, doc, hold.has_value()) || !KeepHistoryOffFile(g, doc)) return 0;
  if (doc.file && !g.grid.KeepContentInMemory()) {
    ShowUserMessage("Can not save file.\nNot enough memory.", "Error", MB_OK);
    return 0;
  }
  SaveProgress progress(owner ? owner : g.window);  // without an owner: the grid's window
  const SaveResult result =
      SaveToFile(path, BlockContent(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                 hold ? &*hold : nullptr, progress.Options());
  if (result.status != SaveStatus::kOk) {
    if (result.status == SaveStatus::kBroken) doc.file.reset();  // no longer as it was read
    if (result.status == SaveStatus::kCancelled) progress.SayCancelled();
    ReportSaveFailure(result);
    return 0;
  }
  doc.file.reset();  // a firmware document keeps no file open: its text was read whole
  g.grid.SetReadOnly(false);  // the saved file is whole, whatever the one read was
  // The file now covers what was written: a later save writes the same ranges again.
  doc.keepsGaps = true;
  doc.covered = ToAddresses(ranges, base);
  g.grid.MarkSaved();  // the saved state: undo and redo back to it clear modified
  ReportJournalLeft(result);
  return 1;
}

}  // namespace orvel
