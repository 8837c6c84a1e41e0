// The journal decoder on arbitrary bytes: it never reads outside the input and never accepts
// a journal whose content breaks the format's promises. Whatever it accepts, encoded again
// from what it decoded, gives the same bytes; and the recovery decision on it is made
// without fault for any state of the file.
//
// The first input byte chooses how the rest is read: odd, its trailer is first rewritten to
// fit (length and hash), so mutations reach the parser behind the hash; even, as is.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/save/save_journal.h"
#include "fuzz_check.h"

namespace {

void Reseal(std::vector<uint8_t>& j) {
  const size_t body = j.size() - orvel::kJournalTrailerSize - orvel::kJournalOutcomeSize;
  orvel::Hash64 h;
  h.Update(j.data(), body);
  const uint64_t hash = h.Value();
  for (int i = 0; i < 8; ++i) j[body + i] = static_cast<uint8_t>(uint64_t(body) >> (8 * i));
  for (int i = 0; i < 8; ++i) j[body + 8 + i] = static_cast<uint8_t>(hash >> (8 * i));
  const uint8_t end[] = {'J', 'R', 'N', 'L', 'E', 'N', 'D', 0};
  std::memcpy(&j[body + 16], end, 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t rawSize) {
  using namespace orvel;
  if (rawSize == 0) return 0;
  std::vector<uint8_t> input(raw + 1, raw + rawSize);
  if ((raw[0] & 1) && input.size() >= kJournalTrailerSize + kJournalOutcomeSize) Reseal(input);
  const uint8_t* data = input.data();
  const size_t size = input.size();
  Journal j;
  const JournalDecode d = DecodeJournal(data, size, &j);
  if (d != JournalDecode::kOk) return 0;

  std::vector<uint8_t> again;
  JournalEncoder e([&](const uint8_t* p, size_t n) {
    again.insert(again.end(), p, p + n);
    return true;
  });
  if (j.kind == JournalKind::kRollBack) {
    FUZZ_CHECK(j.newSize == j.file.size);
    FUZZ_CHECK(e.Header(j.kind, j.file, j.newSize, j.ranges.size()));
    int64_t end = 0;
    for (const JournalRange& r : j.ranges) {
      FUZZ_CHECK(r.offset >= end && r.length > 0 && r.offset + r.length <= j.file.size);
      FUZZ_CHECK(r.dataAt >= 0 && static_cast<uint64_t>(r.dataAt + r.length) <= size);
      end = r.offset + r.length;
      FUZZ_CHECK(e.BeginRange(r.offset, r.length));
      FUZZ_CHECK(e.RangeBytes(data + r.dataAt, static_cast<size_t>(r.length)));
      FUZZ_CHECK(e.EndRange(r.newHash));
    }
  } else {
    FUZZ_CHECK(j.kind == JournalKind::kRollForward);
    FUZZ_CHECK(!j.copyName.empty() && j.copyName.find_first_of("\\/:") == std::string::npos);
    FUZZ_CHECK(j.copyLength == j.newSize);
    FUZZ_CHECK(e.Header(j.kind, j.file, j.newSize, 1));
    FUZZ_CHECK(e.CopyRecord(j.copyLength, j.copyHash, j.copyName));
  }
  FUZZ_CHECK(e.Finish());
  FUZZ_CHECK(again.size() == size);
  EncodeOutcome(j.outcome, j.left, again.data() + size - kJournalOutcomeSize);
  FUZZ_CHECK(std::memcmp(again.data(), data, size) == 0);

  RecoveryFacts facts;
  facts.file = j.file;
  for (size_t i = 0; i < j.ranges.size(); ++i)
    facts.states.push_back(static_cast<RangeState>(data[i % size] % 3));
  facts.copyIntact = size % 2 == 0;
  const RecoveryDecision r = DecideRecovery(d, j, facts);
  FUZZ_CHECK(r.action != RecoveryAction::kKeep || j.kind == JournalKind::kRollForward);
  FUZZ_CHECK(r.action != RecoveryAction::kRollBack || j.kind == JournalKind::kRollBack);
  FUZZ_CHECK(r.action != RecoveryAction::kRollForward || j.kind == JournalKind::kRollForward);
  FUZZ_CHECK(j.outcome != JournalOutcome::kDone || r.action == RecoveryAction::kDiscard);
  return 0;
}
