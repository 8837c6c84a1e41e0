// Raw files: load, save, and the question whether to save unsaved changes.
#include <cstring>
#include <string>

#include "files/file_access.h"
#include "files/file_source.h"
#include "files/files.h"
#include "files/safe_write.h"
#include "files/save_progress.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"

namespace orvel {

int LoadBinaryFile(GridWindow& g, Document& doc, const char* name) {
  // The document's own file (Reload) is let go, so that the recovery before the load may write
  // it; a load that fails takes it back.
  const std::optional<TargetHold> hold = HoldOnDocumentFile(doc, name);
  if (hold) hold->release();
  std::shared_ptr<FileSource> file;
  bool unfinished = false;
  ReadStatus status = OpenFileToLoad(name, file, &unfinished);
  if (status == ReadStatus::kOk) status = InstallLoadedSource(g, file, name);
  if (status != ReadStatus::kOk) {
    if (hold) hold->reacquire(0);
    return ReportReadFailure(status);
  }
  ResetDocument(g, doc);
  g.grid.SetReadOnly(unfinished);  // a save still to be put in order: nothing to edit yet
  doc.file = std::move(file);  // held while it is the document
  return 1;
}

void ResetDocument(GridWindow& g, Document& doc) {
  std::weak_ptr<FileSource> compared = std::move(doc.comparedFile);
  doc = Document{};
  doc.comparedFile = std::move(compared);
  g.grid.SetBaseAddress(0);
  g.grid.SetReadOnly(false);
}

int SaveBinaryFile(GridWindow& g, Document& doc, FileDialogs& dialogs, HWND owner) {
  if (std::strcmp(g.state().fileName, kUnnamedFile) != 0)
    return SaveDocumentAs(g, doc, g.state().fileName, doc.format, owner);
  FileFormat format = doc.format;
  const std::optional<std::string> name = dialogs.ChooseSaveFile(owner, &format);
  return name ? SaveDocumentAs(g, doc, name->c_str(), format, owner) : 0;
}

int SaveDocumentAs(GridWindow& g, Document& doc, const char* target, FileFormat format,
                   HWND owner) {
  const std::string path = target;  // target may be the grid's own name
  const ComparedFileRelease compared(doc, path.c_str());
  const int saved = format == FileFormat::kRaw
                        ? SaveRawFile(g, doc, path.c_str(), owner)
                        : SaveFirmwareFile(g, doc, path.c_str(), format, owner);
  if (!saved) return 0;
  g.grid.SetFileName(path.c_str());
  doc.format = format;
  return 1;
}

int SaveRawFile(GridWindow& g, Document& doc, const char* path, HWND owner) {
  const std::optional<TargetHold> hold = HoldOnDocumentFile(doc, path);
  if (!MaySaveFrom(g, doc, hold.has_value()) || !KeepHistoryOffFile(g, doc)) return 0;
  // Onto the file the store reads, the store's file pieces stay where they are and only the
  // rest is written.
  const SaveContent content = ContentOfStore(g.grid.bytes(), hold.has_value());
  SaveProgress progress(owner ? owner : g.window);  // without an owner: the grid's window
  const SaveResult result = SaveToFile(path, content, hold ? &*hold : nullptr, progress.Options());
  if (result.status != SaveStatus::kOk) {
    // A rewrite cut off half way leaves the file neither old nor new: the store reads its
    // bytes from the copy that holds the whole new content instead.
    if (hold && !result.copy.empty()) ReadFromKeptCopy(g, doc, result.copy.c_str());
    if (result.status == SaveStatus::kCancelled) progress.SayCancelled();
    ReportSaveFailure(result);
    return 0;
  }
  g.grid.MarkSaved();  // the saved state: undo and redo back to it clear modified
  AdoptSavedFile(g, doc, path);
  ReportJournalLeft(result);
  return 1;
}

void AdoptSavedFile(GridWindow& g, Document& doc, const char* path) {
  g.grid.SetReadOnly(false);  // the saved file is whole, whatever the one read was
  std::shared_ptr<FileSource> saved = FileSource::Open(path);
  if (saved) g.grid.RebaseOnSource(ReadThrough(saved));
  doc.file = std::move(saved);
  doc.changeAsked = false;
}

void ReadFromKeptCopy(GridWindow& g, Document& doc, const char* copy) {
  std::shared_ptr<FileSource> kept = FileSource::Open(copy);
  if (kept) g.grid.RebaseOnSource(ReadThrough(kept));
  doc.file = std::move(kept);
}

bool MaySaveFrom(GridWindow& g, Document& doc, bool ontoItsFile) {
  const bool changed = ontoItsFile && !doc.file->Check();
  if (!changed && !g.grid.bytes().SourceFailed()) return true;
  OfferReload(g, doc);
  return false;
}

bool KeepHistoryOffFile(GridWindow& g, Document& doc) {
  if (!doc.file) return true;
  FileSource* file = doc.file.get();
  const auto read = [file](int64_t offset, uint8_t* out, size_t n) {
    return file->ReadAt(offset, out, n);
  };
  if (g.grid.CopyHistoryOffSource(read, kHistoryCopyBound)) return true;
  if (ShowUserMessage("Saving clears the undo history: it keeps too much of the file as it "
                      "was.\rSave anyway?",
                      "Undo", MB_YESNO) != IDYES)
    return false;
  g.grid.DropHistory();
  return true;
}

bool OfferReload(GridWindow& g, Document& doc) {
  doc.changeAsked = true;  // before the question: the activations it causes ask nothing
  if (doc.file && doc.file->Deleted() && !g.grid.bytes().SourceFailed()) {
    // Nothing to reload: the bytes are still read from the deleted file, and a save keeps them.
    ShowUserMessage(kFileDeletedText, "Warning", MB_OK | MB_ICONWARNING);
    return false;
  }
  const char* text = g.state().modified
                         ? "The file was changed by another program.\rReload it? The changes "
                           "made here will be lost."
                         : "The file was changed by another program.\rReload it?";
  if (ShowUserMessage(text, "Confirm", MB_YESNO) != IDYES) return false;
  char path[kPathSize];
  std::strcpy(path, g.state().fileName);  // the load names the grid from this copy
  return LoadBinaryFile(g, doc, path) == 1;
}

void CheckDocumentFile(GridWindow& g, Document& doc) {
  if (!doc.file || doc.changeAsked || doc.file->Check()) return;
  OfferReload(g, doc);
}

SaveAnswer AskSaveChanges(GridWindow& g, Document& doc, FileDialogs& dialogs, HWND owner,
                          bool withCancel, const char* naming) {
  if (!g.state().modified) return SaveAnswer::kNotModified;
  const std::string caption = naming ? std::string("Confirm - ") + naming : "Confirm";
  const int answer = ShowUserMessage("File modify\rDo you want save?", caption.c_str(),
                                     withCancel ? MB_YESNOCANCEL : MB_YESNO);
  if (answer == IDYES)
    return SaveBinaryFile(g, doc, dialogs, owner) ? SaveAnswer::kSaved : SaveAnswer::kCancel;
  if (answer == IDNO) return SaveAnswer::kDiscard;
  return SaveAnswer::kCancel;
}

bool IsHexFileName(const char* path) { return FormatForFileName(path) == FileFormat::kIntelHex; }

}  // namespace orvel
