// Structure descriptions over large files, all measured in one run:
// - evaluating and exporting as JSON a 100 MB file of 1,000,000 records of 100 bytes (a
//   repeat: eos of a user type), against the reference Kaitai Struct compiler's generated
//   JavaScript parser on Node.js parsing the same bytes and walking every field of every
//   record (bench/structure/reference_records.js); both from memory; and, like for like,
//   against the reference in debug mode (which knows each field's position) writing the same
//   JSON tree;
// - the first 100 nodes of that description (what the structure pane shows first) over a
//   64 GiB sparse file against over a 4 KiB file, both read through the document's store;
// - the memory of a process holding the 64 GiB file's first screen against the 4 KiB file's;
// - for scale, the evaluation alone and the peak memory of one export.
// The engine side reads through the document's ByteStore (StoreReader), as the program does.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_timer.h"
#include "core/store/piece_store.h"
#include "core/structure/store_reader.h"
#include "core/structure/structure.h"

namespace {

using namespace orvel;
using orvel::bench::BestSeconds;

const std::string kSource = ORVEL_SOURCE_DIR;
const std::string kDescription = kSource + "/bench/structure/records.ksy";
constexpr int64_t kRecords = 1000000;
constexpr int64_t kRecordSize = 100;

class StdFiles : public ksy::DescriptionFiles {
 public:
  bool Read(const std::string& path, std::string* text, std::string* reason) override {
    std::ifstream in(path, std::ios::binary);
    if (!in) return (*reason = "cannot open", false);
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
  }
  bool Exists(const std::string& path) override { return std::ifstream(path).good(); }
};

// A file read with pread at each request, as the program's file source reads.
class PreadFile : public ByteSource {
 public:
  explicit PreadFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY)) {
    if (fd_ >= 0) length_ = lseek(fd_, 0, SEEK_END);
  }
  ~PreadFile() override {
    if (fd_ >= 0) close(fd_);
  }
  int64_t Length() const override { return length_; }
  bool ReadAt(int64_t offset, uint8_t* out, size_t n) override {
    return pread(fd_, out, n, offset) == static_cast<ssize_t>(n);
  }

 private:
  int fd_;
  int64_t length_ = 0;
};

std::shared_ptr<const ksy::Description> LoadRecords() {
  StdFiles files;
  ksy::LoadError error;
  auto description = ksy::LoadDescription(kDescription, files, "", &error);
  if (!description) {
    std::fprintf(stderr, "cannot load %s: %s\n", kDescription.c_str(), error.Text().c_str());
    std::exit(1);
  }
  return description;
}

// The records: id, kind, flags, length, value and a payload, from a fixed pseudo-random walk.
std::vector<uint8_t> RecordBytes() {
  std::vector<uint8_t> bytes(static_cast<size_t>(kRecords * kRecordSize));
  uint64_t x = 88172645463325252ull;
  for (int64_t r = 0; r < kRecords; ++r) {
    uint8_t* p = bytes.data() + r * kRecordSize;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const uint32_t id = static_cast<uint32_t>(r);
    std::memcpy(p, &id, 4);
    p[4] = static_cast<uint8_t>(x);
    p[5] = static_cast<uint8_t>(x >> 8);
    p[6] = 84;
    p[7] = 0;
    const uint64_t value = x >> 12;  // below 2^53, so the reference's Numbers stay exact
    std::memcpy(p + 8, &value, 8);
    std::memset(p + 16, static_cast<int>(x >> 16) & 0xFF, 84);
  }
  return bytes;
}

// The first count nodes in the order the pane shows them: the root, then each object's and
// array's children, depth first.
// Error nodes met on the way are added to *errors.
int64_t FirstNodes(const ksy::Node* node, int64_t count, int64_t* errors = nullptr) {
  int64_t seen = 1;
  if (errors && node->kind() == ksy::Node::Kind::kError) ++*errors;
  if (node->kind() != ksy::Node::Kind::kObject && node->kind() != ksy::Node::Kind::kArray)
    return seen;
  const int64_t children = node->ChildCount();
  for (int64_t i = 0; i < children && seen < count; ++i)
    seen += FirstNodes(node->Child(i), count - seen, errors);
  return seen;
}

int64_t FirstScreen(const std::shared_ptr<const ksy::Description>& description,
                    const ByteStore& store) {
  ksy::StoreReader reader(store);
  ksy::Tree tree(description, reader);
  return FirstNodes(tree.Root(), 100);
}

// The resident memory of this process, in bytes.
int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// The peak resident memory of this process so far, in bytes.
int64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  return -1;
}

// What work leaves as a measure of memory, measured in a child process so that no measure
// sees another's memory.
template <typename Work>
int64_t InChild(Work&& work) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    const int64_t bytes = work();
    if (write(pipeFds[1], &bytes, sizeof bytes) != sizeof bytes) _exit(1);
    _exit(0);
  }
  int64_t bytes = -1;
  if (read(pipeFds[0], &bytes, sizeof bytes) != sizeof bytes) bytes = -1;
  close(pipeFds[0]);
  close(pipeFds[1]);
  waitpid(child, nullptr, 0);
  return bytes;
}

// The resident memory while the first screen of the file is held.
int64_t FirstScreenMemory(const std::shared_ptr<const ksy::Description>& description,
                          const std::string& path) {
  return InChild([&] {
    ByteStore store;
    store.ResetToSource(std::make_unique<PreadFile>(path));
    ksy::StoreReader reader(store);
    ksy::Tree tree(description, reader);
    FirstNodes(tree.Root(), 100);
    return ResidentBytes();
  });
}

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/orvel-structure-bench-" +
         std::to_string(getpid()) + "-" + name;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The reference's best seconds over the file, parsing and walking, or with export parsing in
// debug mode and writing the same JSON tree; a negative number when it cannot run.
double ReferenceSeconds(const std::string& data, bool exporting) {
  const std::string command = "node '" + kSource + "/bench/structure/reference_records.js' '" +
                              kDescription + "' '" + data + "' 3" + (exporting ? " export" : "");
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char line[256] = {};
  double seconds = -1;
  long long records = 0;
  while (std::fgets(line, sizeof line, p))
    std::sscanf(line, "reference-seconds: %lf records: %lld", &seconds, &records);
  if (pclose(p) != 0 || records != kRecords) return -1;
  return seconds;
}

}  // namespace

int main() {
  const auto description = LoadRecords();

  // The sparse and the small file, and the memory while their first screen is held, measured
  // first, before the large export's memory is in this process.
  const std::string hugePath = TempPath("64g.bin"), smallPath = TempPath("4k.bin");
  {
    const int fd = open(hugePath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    const bool ok = fd >= 0 && ftruncate(fd, int64_t{64} << 30) == 0;
    if (fd >= 0) close(fd);
    if (!ok || !WriteFile(smallPath, std::vector<uint8_t>(4096, 0))) {
      std::fprintf(stderr, "cannot make the sparse file %s\n", hugePath.c_str());
      return 1;
    }
  }
  // Memory while the first screen is held.
  const int64_t hugeMemory = FirstScreenMemory(description, hugePath);
  const int64_t smallMemory = FirstScreenMemory(description, smallPath);
  std::printf("resident memory with the first screen: 64 GiB file %.1f MiB, 4 KiB file %.1f MiB\n",
              hugeMemory / 1048576.0, smallMemory / 1048576.0);
  std::printf("memory 64 GiB - 4 KiB: %+.1f MiB (target at most +64 MiB)\n",
              (hugeMemory - smallMemory) / 1048576.0);

  // The whole export of 1,000,000 records against the reference.
  std::vector<uint8_t> bytes = RecordBytes();
  const std::string dataPath = TempPath("records.bin");
  if (!WriteFile(dataPath, bytes)) {
    std::fprintf(stderr, "cannot write %s\n", dataPath.c_str());
    return 1;
  }
  ByteStore store;
  {
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size()]);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    store.ResetToBlock(std::move(block), bytes.size());
  }
  std::vector<uint8_t>().swap(bytes);
  // The evaluation alone keeps the whole tree (as the pane would): the bound of evaluated
  // nodes is raised above the 7,000,002 nodes of the file. The export lets go of each record
  // once written, so it runs within the default bounds.
  ksy::Bounds whole;
  whole.maxNodes = std::max<int64_t>(whole.maxNodes, int64_t{1} << 24);
  // The peak memory of one export (the store's 100 MB included), before the timed ones.
  const int64_t before = ResidentBytes();
  const int64_t exportPeak = InChild([&] {
    ksy::StoreReader reader(store);
    ksy::Tree tree(description, reader, ksy::Bounds{}, ksy::Retention::kRelease);
    ksy::ExportJson(tree, [](std::string_view) { return true; });
    return PeakResidentBytes();
  });
  size_t jsonBytes = 0;
  bool exported = false;
  const double engine = BestSeconds(3, [&] {
    ksy::StoreReader reader(store);
    ksy::Tree tree(description, reader, ksy::Bounds{}, ksy::Retention::kRelease);
    jsonBytes = 0;
    exported = ksy::ExportJson(tree, [&](std::string_view piece) {
      jsonBytes += piece.size();
      return true;
    });
  });
  // The evaluation alone, every node visited without writing JSON, to tell the two apart.
  int64_t visited = 0, errors = 0;
  const double walk = BestSeconds(1, [&] {
    ksy::StoreReader reader(store);
    ksy::Tree tree(description, reader, whole);
    visited = FirstNodes(tree.Root(), INT64_MAX, &errors);
  });
  // With the default bounds, as the program's export runs: whether a bound cuts it short.
  std::string defaultBound;
  {
    ksy::StoreReader reader(store);
    ksy::Tree tree(description, reader, ksy::Bounds{}, ksy::Retention::kRelease);
    ksy::ExportJson(tree, [](std::string_view) { return true; }, nullptr, &defaultBound);
  }
  store.Clear();
  const double reference = ReferenceSeconds(dataPath, false);
  const double referenceExport = reference > 0 ? ReferenceSeconds(dataPath, true) : -1;
  std::remove(dataPath.c_str());
  std::printf("export of %lld records (%lld MB): %.3f s, %zu bytes of JSON%s\n",
              static_cast<long long>(kRecords), static_cast<long long>(kRecords * kRecordSize / 1000000),
              engine, jsonBytes, exported ? "" : " (EXPORT FAILED)");
  std::printf("of which evaluation alone (every node visited, no JSON): %.3f s, %lld nodes, "
              "%lld of them errors\n",
              walk, static_cast<long long>(visited), static_cast<long long>(errors));
  std::printf("export with the default bounds (maxNodes %lld): %s\n",
              static_cast<long long>(ksy::Bounds{}.maxNodes),
              defaultBound.empty() ? "complete" : ("INCOMPLETE: " + defaultBound).c_str());
  std::printf("peak memory of the export: %.0f MiB (%.0f MiB before it)\n",
              exportPeak / 1048576.0, before / 1048576.0);
  if (reference > 0) {
    std::printf("reference parser on Node.js, parse and walk: %.3f s\n", reference);
    std::printf("ratio export / reference parser: %.2f (target at most 0.5)\n", engine / reference);
    if (referenceExport > 0) {
      std::printf("reference parser in debug mode writing the same JSON: %.3f s\n", referenceExport);
      std::printf("ratio export / reference export (like for like): %.2f\n", engine / referenceExport);
    }
  } else {
    std::printf("reference parser on Node.js: not run (node or tests/structure/node_modules "
                "missing: scripts/setup.sh installs them)\n");
  }

  // The first 100 nodes over a 64 GiB sparse file and over a 4 KiB file.
  ByteStore huge, small;
  huge.ResetToSource(std::make_unique<PreadFile>(hugePath));
  small.ResetToSource(std::make_unique<PreadFile>(smallPath));
  int64_t hugeNodes = 0, smallNodes = 0;
  const std::vector<double> firstScreen = orvel::bench::BestInTurns(
      200, [] {}, [&] { hugeNodes = FirstScreen(description, huge); },
      [&] { smallNodes = FirstScreen(description, small); });
  std::printf("first 100 nodes: 64 GiB file %.1f us (%lld nodes), 4 KiB file %.1f us (%lld nodes)\n",
              firstScreen[0] * 1e6, static_cast<long long>(hugeNodes), firstScreen[1] * 1e6,
              static_cast<long long>(smallNodes));
  std::printf("ratio first nodes 64 GiB / 4 KiB: %.2f (target at most 1.5)\n",
              firstScreen[0] / firstScreen[1]);
  std::remove(hugePath.c_str());
  std::remove(smallPath.c_str());

  return 0;
}
