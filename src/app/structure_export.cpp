// The -json: mode of the command line: the structure tree of a file written as JSON, without a
// window. The tree is written beside its final name and moved there once complete, so OUT
// never holds half a tree: it holds the whole tree, or {"error": "..."}.
#include <windows.h>

#include <new>
#include <string>
#include <string_view>

#include "app/shell.h"
#include "core/shell/command_line.h"
#include "core/store/piece_store.h"
#include "core/structure/export_command.h"
#include "core/structure/store_reader.h"
#include "files/description_files.h"
#include "files/file_handle.h"
#include "files/file_source.h"

namespace orvel {

namespace {

// A file written in large pieces; false once a write failed.
class BufferedOutput {
 public:
  explicit BufferedOutput(const std::string& path)
      : file_(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  bool valid() const { return file_.valid(); }
  bool Write(std::string_view piece) {
    buffer_.append(piece);
    return buffer_.size() < kChunk || Flush();
  }
  bool Flush() {
    if (!file_.valid()) return false;
    const bool ok = WriteAllAt(file_.get(), written_, reinterpret_cast<const uint8_t*>(buffer_.data()),
                               buffer_.size());
    written_ += static_cast<int64_t>(buffer_.size());
    buffer_.clear();
    return ok;
  }
  void Close() { file_.Close(); }

 private:
  static constexpr size_t kChunk = size_t{1} << 20;
  FileHandle file_;
  std::string buffer_;
  int64_t written_ = 0;
};

bool WriteWholeFile(const std::string& path, std::string_view text) {
  BufferedOutput out(path);
  return out.valid() && out.Write(text) && out.Flush();
}

// The tree into OUT; false with the reason when it could not be made or written. *boundReached
// says why the tree written is incomplete, when a bound of the evaluation was reached.
bool ExportTree(const CommandLineOptions& options, std::string* error, std::string* boundReached) {
  if (options.description.empty()) {
    *error = "no structure description: give one with -ksy:DESC.ksy";
    return false;
  }
  if (options.file.empty()) {
    *error = "no file to read";
    return false;
  }
  std::unique_ptr<FileSource> source = FileSource::Open(options.file);
  if (!source) {
    *error = options.file + ": the file cannot be opened";
    return false;
  }
  ByteStore store;
  if (!store.ResetToSource(std::move(source))) {
    *error = options.file + ": the file cannot be read";
    return false;
  }
  const std::string partial = options.jsonOutput + ".partial";
  BufferedOutput out(partial);
  if (!out.valid()) {
    *error = options.jsonOutput + ": cannot be written";
    return false;
  }
  PlatformDescriptionFiles files;
  ksy::StoreReader reader(store);
  bool ok = ksy::ExportStructure(options.description, DescriptionsFolderFor(options), files, reader,
                                 [&out](std::string_view piece) { return out.Write(piece); },
                                 error, boundReached) &&
            out.Flush();
  out.Close();
  if (ok && !MoveFileExA(partial.c_str(), options.jsonOutput.c_str(), MOVEFILE_REPLACE_EXISTING))
    ok = false;
  if (!ok) {
    DeleteFileA(partial.c_str());
    if (error->empty()) *error = options.jsonOutput + ": cannot be written";
  }
  return ok;
}

// True when OUT names the file being read or the description: writing it would destroy the
// very bytes the export is about, so nothing is written at all.
bool OutputIsAnInput(const CommandLineOptions& options) {
  FileIdentity out, in;
  if (!IdentityAt(options.jsonOutput, out)) return false;  // a new file
  return (IdentityAt(options.file, in) && in == out) ||
         (IdentityAt(options.description, in) && in == out);
}

}  // namespace

int RunStructureExport(const char* commandLine) {
  const CommandLineOptions options = ParseCommandLine(commandLine ? commandLine : "");
  if (OutputIsAnInput(options)) return 2;
  std::string error, boundReached;
  try {
    // A tree cut short by a bound is kept (it holds the error node naming the bound), but
    // is no plain success.
    if (ExportTree(options, &error, &boundReached)) return boundReached.empty() ? 0 : 3;
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  return WriteWholeFile(options.jsonOutput, ksy::ErrorJson(error)) ? 1 : 2;
}

}  // namespace orvel
