// Document: what the program knows about the file behind the grid's buffer, beside the
// buffer itself and its name (both in the grid's record). The application owns one for the
// run; a new start gets a new one.
#pragma once

#include <memory>

#include "core/formats/firmware_image.h"

namespace orvel {

class FileSource;

// The core's firmware document: the file's format (which Reload reads and Save writes) and,
// for HEX and S-record files, the ranges they covered, the start address and the header. Set
// by each successful load and by Save As; New makes it a raw document again. The base address
// lives with the grid (Grid::BaseAddress).
//
// A raw document also holds its file (file): opened at the load, shared with the grid's store,
// which reads it as its source, and replaced by the saved file after each save. changeAsked
// says that the user was told the file had been changed by another program and kept the
// document anyway, so an activation does not ask again.
//
// comparedFile is the file a comparison holds open beside the document (app/comparison.h),
// which may be the document's own: a save onto it lets go of it while it writes, as it does
// of the document's file. It belongs to the comparison, not to the document's content, so a
// load (ResetDocument) keeps it.
struct Document : FirmwareDocument {
  std::shared_ptr<FileSource> file;
  bool changeAsked = false;
  std::weak_ptr<FileSource> comparedFile;
};

}  // namespace orvel
