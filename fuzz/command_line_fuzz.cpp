// Command-line tokens on arbitrary lines, short and far beyond the 260-character buffer.
// Token and file buffers are heap blocks of their exact size, so AddressSanitizer catches a
// write past them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/shell/command_line.h"
#include "fuzz_check.h"

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the token buffer's size; the rest, up to a NUL, is the line.
  const size_t tokenSize = 1 + data[0] % 32 * 9;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string line = text.substr(0, text.find('\0'));

  std::unique_ptr<char[]> buffer(new char[line.size() + 1]);
  std::memcpy(buffer.get(), line.c_str(), line.size() + 1);
  std::unique_ptr<char[]> token(new char[tokenSize]);
  for (;;) {
    const std::string before = buffer.get();
    const int taken = NextCommandToken(buffer.get(), token.get(), tokenSize);
    const std::string got = token.get();
    FUZZ_CHECK(got.size() < tokenSize);
    if (taken == 0) {
      FUZZ_CHECK(got.empty());
      FUZZ_CHECK(buffer.get() == before);           // the line is left as it was
      FUZZ_CHECK(before.empty() || before[0] == '"');
      break;
    }
    FUZZ_CHECK(taken == 1);
    const std::string after = buffer.get();
    FUZZ_CHECK(after.size() < before.size());       // every token shortens the line
    FUZZ_CHECK(after.empty() || after[0] != ' ');
    // The token is the start of the line (inside the quotes), cut to its buffer.
    const size_t from = before[0] == '"' ? 1 : 0;
    FUZZ_CHECK(before.compare(from, got.size(), got) == 0);
    FUZZ_CHECK(got.find(from == 1 ? '"' : ' ') == std::string::npos);
  }

  for (size_t fileSize : {size_t{1}, tokenSize, size_t{260}}) {
    std::unique_ptr<char[]> file(new char[fileSize]);
    const CommandLineName result = CommandLineFile(line.c_str(), file.get(), fileSize);
    const std::string name = file.get();
    FUZZ_CHECK(name.size() < fileSize);
    FUZZ_CHECK(name.empty() == (result != CommandLineName::kFile));
    FUZZ_CHECK(name.empty() || name[0] != '-');
    // The name is a whole token of the line, never a cut one.
    FUZZ_CHECK(name.empty() || line.find(name) != std::string::npos);
    if (result == CommandLineName::kTooLong) FUZZ_CHECK(line.size() >= fileSize);
  }

  // The options: each value is text of the line (a quoted one without its quotes), and the
  // file is the one CommandLineFile names.
  const CommandLineOptions options = ParseCommandLine(line.c_str());
  for (const std::string* value :
       {&options.description, &options.jsonOutput, &options.descriptionsFolder, &options.file}) {
    FUZZ_CHECK(value->empty() || line.find(*value) != std::string::npos);
  }
  FUZZ_CHECK(options.file.empty() || options.file[0] != '-');
  std::unique_ptr<char[]> whole(new char[line.size() + 1]);
  const CommandLineName named = CommandLineFile(line.c_str(), whole.get(), line.size() + 1);
  FUZZ_CHECK(named == (options.file.empty() ? CommandLineName::kNone : CommandLineName::kFile));
  FUZZ_CHECK(options.file == whole.get());
  return 0;
}
