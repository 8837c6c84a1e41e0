// Raw files: load, save, and the question whether to save unsaved changes.
#include <cstring>

#include "files/file_access.h"
#include "files/files.h"
#include "files/safe_write.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"

namespace orvel {

int LoadBinaryFile(GridWindow& g, Document& doc, const char* name) {
  FileBlock block;
  const ReadStatus status = ReadFileToLoad(g, name, block);
  if (status != ReadStatus::kOk) return ReportReadFailure(status);
  InstallLoadedBuffer(g, std::move(block), name);
  ResetDocument(g, doc);
  return 1;
}

void ResetDocument(GridWindow& g, Document& doc) {
  doc = Document{};
  g.grid.SetBaseAddress(0);
}

int SaveBinaryFile(GridWindow& g, Document& doc, FileDialogs& dialogs, HWND owner) {
  const GridState& s = g.state();
  if (std::strcmp(s.fileName, kUnnamedFile) == 0) {
    FileFormat format = doc.format;
    const std::optional<std::string> name = dialogs.ChooseSaveFile(owner, &format);
    if (!name) return 0;
    g.grid.SetFileName(name->c_str());
    doc.format = format;
  }
  if (doc.format != FileFormat::kRaw) return SaveFirmwareFile(g, doc);
  WriteFailure why;
  const WriteStatus status = WriteReplacing(s.fileName, StoreContent(g.grid.bytes()), &why);
  if (status != WriteStatus::kOk) {
    ReportWriteFailure(status, why);
    return 0;
  }
  g.grid.MarkSaved();  // the saved state: undo and redo back to it clear modified
  return 1;
}

SaveAnswer AskSaveChanges(GridWindow& g, Document& doc, FileDialogs& dialogs, HWND owner,
                          bool withCancel) {
  if (!g.state().modified) return SaveAnswer::kNotModified;
  const int answer = ShowUserMessage("File modify\rDo you want save?", "Confirm",
                                     withCancel ? MB_YESNOCANCEL : MB_YESNO);
  if (answer == IDYES)
    return SaveBinaryFile(g, doc, dialogs, owner) ? SaveAnswer::kSaved : SaveAnswer::kCancel;
  if (answer == IDNO) return SaveAnswer::kDiscard;
  return SaveAnswer::kCancel;
}

bool IsHexFileName(const char* path) { return FormatForFileName(path) == FileFormat::kIntelHex; }

}  // namespace orvel
