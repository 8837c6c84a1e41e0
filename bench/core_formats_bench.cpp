// Firmware formats: reading a 64 MiB Intel HEX file into an image and writing the image back
// as Intel HEX and as S-records, against srec_cat doing the same (HEX to binary, binary to
// HEX and to S-records) on the same files, measured in the same run.
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_timer.h"
#include "core/store/piece_store.h"
#include "core/formats/intel_hex.h"
#include "core/formats/srecord.h"

namespace orvel::bench {
namespace {

// Builds one random image, writes it to a temporary directory as Intel HEX and as raw binary, then
// times the core's reader and writers against srec_cat on those files. Each figure is the best of
// three runs. srec_cat runs as a shell command, so its times include process start and file
// access; the ratios therefore use the core's times with file access included. The directory is
// removed at the end.
constexpr int64_t kBase = 0x08000000;

// Wall time of the whole command, shell included. A nonzero exit status is reported on stderr and
// the timing goes on.
double SecondsOf(const std::string& command) {
  return BestSeconds(3, [&] {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  });
}

std::string ReadText(const std::string& path) {
  // Opened at the end, so that tellg gives the size before the seek back to the start.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string text(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

void WriteText(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text is in the file before a
  // command reads it. An existing file is replaced.
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

void Run() {
  if (std::system("command -v srec_cat >/dev/null 2>&1") != 0) {
    std::printf("srec_cat is not installed: formats benchmark skipped\n");
    return;
  }
  // A writable array, because mkdtemp puts the real name in place of the X's.
  char dirTemplate[] = "/tmp/orvel-formats-bench-XXXXXX";
  if (!mkdtemp(dirTemplate)) return;
  const std::string dir = dirTemplate;
  const std::string bin = dir + "/image.bin", hex = dir + "/image.hex", out = dir + "/out";

  // Random bytes whose HEX text (16 bytes a record, 45 characters) is 64 MiB.
  const size_t imageBytes = (size_t{64} << 20) / 44 * 16;
  std::vector<uint8_t> bytes(imageBytes);
  std::mt19937_64 random(7);
  // The size is a multiple of 16 (1,525,201 records, 24,403,216 bytes), so steps of 8 leave no
  // tail unfilled.
  for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    const uint64_t v = random();
    std::memcpy(bytes.data() + i, &v, 8);
  }
  // The range starts at 0, not at kBase: the writers get the base address as an argument of its
  // own.
  const std::vector<AddressRange> all = {{0, bytes.size()}};
  ByteStore store;
  store.ResetToBytes(bytes.data(), bytes.size());
  std::string text;
  WriteIntelHex(store, kBase, all, {}, text);
  WriteText(hex, text);
  WriteText(bin, std::string(bytes.begin(), bytes.end()));
  const double mib = static_cast<double>(text.size()) / (1 << 20);

  FirmwareImage image;
  const double read = BestSeconds(3, [&] {
    // Each run parses into a new image, so none starts from the data of the one before; the last
    // is kept for the check below.
    FirmwareImage fresh;
    if (ReadIntelHex(text.data(), text.size(), fresh) != ReadResult::kOk) std::fprintf(stderr, "read failed\n");
    image = std::move(fresh);
  });
  // One record after the other: the image is one stretch of data.
  if (image.dataLength != bytes.size() || image.layout != PieceList{Piece::Add(0, int64_t(bytes.size()))} ||
      std::memcmp(image.data.get(), bytes.data(), bytes.size()) != 0)
    std::fprintf(stderr, "the image read differs from the one written\n");
  // Our read includes the file read, as srec_cat's does.
  const double readWithFile = BestSeconds(3, [&] {
    const std::string t = ReadText(hex);
    FirmwareImage fresh;
    ReadIntelHex(t.data(), t.size(), fresh);
    Keep(fresh.dataLength);
  });
  char offset[32];
  std::snprintf(offset, sizeof offset, "0x%llX", static_cast<unsigned long long>(kBase));
  // The negative offset moves the data from 0x8000000 down to address 0. Without it the binary
  // output would begin with 128 MiB of filler, and the time would mostly measure that.
  const double srecRead = SecondsOf("srec_cat " + hex + " -Intel -offset -" + offset + " -o " + out + " -Binary");

  std::string written;
  const double writeHex = BestSeconds(3, [&] {
    WriteIntelHex(store, kBase, all, {}, written);
    WriteText(out, written);
  });
  // The offset puts the raw bytes back at kBase, and 16 bytes a record matches the HEX text made
  // above, so both sides write records of the same size.
  const double srecWriteHex =
      SecondsOf("srec_cat " + bin + " -Binary -offset " + offset + " -o " + out + " -Intel -Output_Block_Size 16");
  const double writeSrec = BestSeconds(3, [&] {
    WriteSRecords(store, kBase, all, "image", 0, written);
    WriteText(out, written);
  });
  const double srecWriteSrec =
      SecondsOf("srec_cat " + bin + " -Binary -offset " + offset + " -o " + out + " -Motorola -Output_Block_Size 16");

  std::printf("Intel HEX text: %.1f MiB, image %.1f MiB at 0x%llX\n", mib, static_cast<double>(bytes.size()) / (1 << 20),
              static_cast<unsigned long long>(kBase));
  std::printf("read HEX (in memory):        %7.3f s\n", read);
  std::printf("read HEX (file + parse):     %7.3f s\n", readWithFile);
  // A ratio below 1 means the core is faster. The in-memory time printed first takes no part in
  // it.
  std::printf("srec_cat HEX -> binary:      %7.3f s   ratio %.2f (target <= 1.5)\n", srecRead, readWithFile / srecRead);
  std::printf("write HEX (text + file):     %7.3f s\n", writeHex);
  std::printf("srec_cat binary -> HEX:      %7.3f s   ratio %.2f (target <= 1.5)\n", srecWriteHex, writeHex / srecWriteHex);
  std::printf("write S-records (text+file): %7.3f s\n", writeSrec);
  std::printf("srec_cat binary -> S-record: %7.3f s   ratio %.2f\n", srecWriteSrec, writeSrec / srecWriteSrec);
  // The path comes from the fixed template, so it holds no spaces or quotes that the shell would
  // treat specially.
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace
}  // namespace orvel::bench

int main() {
  orvel::bench::Run();
  return 0;
}
