// Checksum benchmarks under Wine: the platform's SHA-256, MD5 and SHA-1 (CNG) over 256 MiB,
// and the whole run of the Checksums dialog (all nine algorithms) over the same bytes.
// Given a file name, the bytes are written there first and the SHA-256 time is printed as
// "cng-sha256-seconds: S" with the digest, so that scripts/bench.sh can time sha256sum over
// the same file in the same run and print the ratio.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_timer.h"
#include "core/store/piece_store.h"
#include "core/analysis/checksums.h"
#include "dialogs/cng_digest.h"

namespace {

using namespace orvel;
using orvel::bench::RandomBytes;

constexpr size_t kBytes = size_t{256} << 20;
constexpr size_t kChunk = size_t{1} << 20;  // the piece the dialog feeds at a time
constexpr int kRounds = 3;

template <typename F>
double BestSeconds(F&& f) {
  return orvel::bench::BestSeconds(kRounds, f);
}

std::string DigestOf(DigestKind kind, const std::vector<uint8_t>& data) {
  std::unique_ptr<Digest> d = MakeCngDigest(kind);
  if (!d) return "unavailable";
  for (size_t off = 0; off < data.size(); off += kChunk)
    if (!d->Update(data.data() + off, std::min(kChunk, data.size() - off))) return "failed";
  return HexBytes(d->Finish());
}

bool WriteFileBytes(const char* path, const std::vector<uint8_t>& data) {
  HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (size_t off = 0; ok && off < data.size(); off += kChunk) {
    DWORD wrote = 0;
    ok = WriteFile(f, data.data() + off, static_cast<DWORD>(std::min(kChunk, data.size() - off)),
                   &wrote, nullptr) && wrote == std::min(kChunk, data.size() - off);
  }
  CloseHandle(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<uint8_t> data = RandomBytes(kBytes);
  if (argc > 1 && !WriteFileBytes(argv[1], data)) {
    std::printf("could not write %s\n", argv[1]);
    return 1;
  }
  const double mib = double(kBytes) / double(1 << 20);
  std::string sha256;
  const double tSha256 = BestSeconds([&] { sha256 = DigestOf(DigestKind::kSha256, data); });
  const double tMd5 = BestSeconds([&] { DigestOf(DigestKind::kMd5, data); });
  const double tSha1 = BestSeconds([&] { DigestOf(DigestKind::kSha1, data); });
  std::printf("CNG over %.0f MiB: SHA-256 %.3f s (%.0f MB/s), MD5 %.3f s, SHA-1 %.3f s\n", mib,
              tSha256, double(kBytes) / tSha256 / 1e6, tMd5, tSha1);
  ByteStore store;
  store.ResetToBytes(data.data(), data.size());
  const double tRun = BestSeconds([&] {
    ChecksumRun run(store, {0, static_cast<int64_t>(kBytes)}, &MakeCngDigest);
    run.Finish();
    run.Results();
  });
  std::printf("Checksums dialog, all nine algorithms over %.0f MiB: %.3f s (%.0f MB/s)\n", mib, tRun,
              double(kBytes) / tRun / 1e6);
  std::printf("cng-sha256-seconds: %.4f %s\n", tSha256, sha256.c_str());
  return 0;
}
