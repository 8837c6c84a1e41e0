// Text benchmarks, each against the command-line tool that does the same, over the same bytes
// in one run: the strings of 1 GiB against `strings -a -n 4` (ASCII), and Copy as Base64 of
// 256 MiB against `base64`. The tools read a file in the system cache and write to /dev/null;
// Orvel's side walks a store in memory, as it does over a file's cached pages.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_timer.h"
#include "core/store/piece_store.h"
#include "core/text/copy_as.h"
#include "core/text/strings.h"

namespace {

using namespace orvel;
using namespace orvel::bench;

// Bytes that are text for a few percent of their length, in runs of every size, as an
// executable or a disk image holds them.
std::vector<uint8_t> MixedBytes(size_t n) {
  std::vector<uint8_t> bytes = RandomBytes(n);
  uint64_t x = 88172645463325252ull;
  for (size_t at = 0; at + 64 < n; at += 1024 + (x % 2048)) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    const size_t len = 3 + x % 40;
    for (size_t i = 0; i < len; ++i) bytes[at + i] = uint8_t('a' + (x >> (i % 50)) % 26);
  }
  return bytes;
}

double ToolSeconds(const std::string& command) {
  return BestSeconds(3, [&] {
    if (std::system((command + " >/dev/null").c_str()) != 0) std::printf("failed: %s\n", command.c_str());
  });
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main() {
  const std::string path = "/tmp/orvel-text-bench.bin";
  {
    const size_t n = size_t{1} << 30;
    const std::vector<uint8_t> bytes = MixedBytes(n);
    WriteFile(path, bytes);
    ByteStore store;
    store.ResetToBytes(bytes.data(), bytes.size());
    size_t found = 0;
    const double ours = BestSeconds(3, [&] {
      StringsRun run(store, 0, int64_t(n), TextEncoding::kAscii, 4);
      run.Finish();
      found = run.strings().size();
    });
    const double tool = ToolSeconds("strings -a -n 4 " + path);
    std::printf("strings of 1 GiB (%zu found): %.3f s, strings -a -n 4 %.3f s: ratio %.2f (target "
                "at most 1.25)\n", found, ours, tool, ours / tool);
  }
  {
    const size_t n = size_t{256} << 20;
    const std::vector<uint8_t> bytes = RandomBytes(n);
    WriteFile(path, bytes);
    ByteStore store;
    store.ResetToBytes(bytes.data(), bytes.size());
    std::string text;
    const double ours = BestSeconds(3, [&] {
      FormatBytesAs(store, 0, int64_t(n), CopyFormat::kBase64, &text);
      Keep(text.size());
    });
    const double tool = ToolSeconds("base64 -w 0 " + path);
    // The text has to exist whole for the clipboard: the floor is writing it into fresh memory,
    // which base64 writing through a small buffer to /dev/null does not pay.
    const double fresh = BestSeconds(3, [&] {
      std::string t;
      t.resize(size_t((n + 2) / 3 * 4), 'A');
      Keep(t[t.size() / 2]);
    });
    std::printf("Copy as Base64 of 256 MiB: %.3f s, base64 %.3f s: ratio %.2f (target at most "
                "1.5); writing the text's 341 MiB into fresh memory alone takes %.3f s\n", ours,
                tool, ours / tool, fresh);
  }
  std::remove(path.c_str());
  return 0;
}
