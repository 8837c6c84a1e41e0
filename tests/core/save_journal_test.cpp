/*
 * The tests write save journals into memory, decode them again, and check the choices that
 * recovery and the save itself make from plain facts, with no real file touched. Two helpers drive
 * the encoder in its required order (header, records, finish) into a byte vector; the tests then
 * cut, patch or reseal those bytes and look at the decoder's verdict. The recovery test starts
 * from journal structs built by hand rather than decoded bytes. The last tests follow a save from
 * the other end: a store becomes spans, spans become a plan of changed ranges, and the plan's cost
 * picks the way of writing.
 */
#include "core/save/save_journal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/save/save_content.h"
#include "core/save/save_plan.h"
#include "core/store/piece_store.h"
#include "fake_sources.h"

namespace orvel {
namespace {

using Bytes = std::vector<uint8_t>;

// The size of 1 MiB is the bound that ranges are checked against: offset (1 << 20) - 1 with length
// 1 still fits, offset 1 << 20 does not. Tests copy this value and alter one fact at a time.
const FileFacts kFile{0x1234ABCD, 0x00050000000A0001ULL, 1 << 20, 0x01DB000011112222ULL,
                      0x01DB000033334444ULL};

// A range as a test states it: the bytes before the save and the hash of what the save would put
// there. The encoder takes the hash as given, so the tests use arbitrary values for it.
struct OldRange {
  int64_t offset;
  Bytes old;
  uint64_t newHash;
};

// Feeds the encoder in small pieces to show that old bytes may arrive split: with the default
// chunk, a range of 4 bytes goes in as 3 and then 1.
Bytes EncodeRollBack(const FileFacts& file, const std::vector<OldRange>& ranges,
                     size_t chunk = 3) {
  Bytes out;
  JournalEncoder e([&](const uint8_t* d, size_t n) {
    out.insert(out.end(), d, d + n);
    return true;
  });
  // The number of ranges goes into the header before the first of them is written, so it must be
  // known up front.
  EXPECT_TRUE(e.Header(JournalKind::kRollBack, file, file.size, ranges.size()));
  for (const OldRange& r : ranges) {
    // The length is announced before the bytes, and the pieces that follow must add up to it.
    EXPECT_TRUE(e.BeginRange(r.offset, static_cast<int64_t>(r.old.size())));
    for (size_t i = 0; i < r.old.size(); i += chunk)
      EXPECT_TRUE(e.RangeBytes(r.old.data() + i, std::min(chunk, r.old.size() - i)));
    EXPECT_TRUE(e.EndRange(r.newHash));
  }
  EXPECT_TRUE(e.Finish());
  // The encoder's own count must equal what the sink received, trailer and outcome included, since
  // the vector is measured after Finish.
  EXPECT_EQ(e.Written(), static_cast<int64_t>(out.size()));
  return out;
}

// The new size serves both as the header's new length and as the copy's length, so the two agree
// by construction. A test that needs them to differ has to patch the bytes afterwards.
Bytes EncodeRollForward(const FileFacts& file, int64_t newSize, uint64_t hash,
                        const std::string& name) {
  Bytes out;
  JournalEncoder e([&](const uint8_t* d, size_t n) {
    out.insert(out.end(), d, d + n);
    return true;
  });
  EXPECT_TRUE(e.Header(JournalKind::kRollForward, file, newSize, 1));
  EXPECT_TRUE(e.CopyRecord(newSize, hash, name));
  EXPECT_TRUE(e.Finish());
  return out;
}

// Stores the value with its low byte first, the byte order of the journal's numbers: 0x1111
// becomes 11 11 and six zero bytes. The vector must already reach to at + 8, as nothing is grown
// here.
void PutU64At(Bytes& j, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) j[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Gives a changed journal a trailer that fits again, so the decoder judges its content.
void Reseal(Bytes& j) {
  // A journal is laid out as body, trailer, outcome. The hash covers the body alone, and the
  // trailer holds the body's length followed by that hash, so the outcome at the end can stay as
  // it is.
  const size_t body = j.size() - kJournalTrailerSize - kJournalOutcomeSize;
  Hash64 h;
  h.Update(j.data(), body);
  PutU64At(j, body, body);
  PutU64At(j, body + 8, h.Value());
}

TEST(SaveJournal, RollBackJournalDecodesToWhatWasWritten) {
  // The ranges touch both ends of the file, and the middle one is longer than the chunk used
  // below: 70000 bytes go in as 17 pieces of 4096 and one of 368.
  const std::vector<OldRange> ranges = {
      {0, {1, 2, 3}, 0xAAAA0001}, {100, Bytes(70000, 7), 0xBBBB0002CCCC0003}, {(1 << 20) - 1, {9}, 5}};
  const Bytes j = EncodeRollBack(kFile, ranges, 4096);
  // The size is predicted from the range lengths alone and must be exact, not an estimate.
  EXPECT_EQ(static_cast<int64_t>(j.size()), RollBackJournalSize({3, 70000, 1}));

  Journal d;
  ASSERT_EQ(DecodeJournal(j.data(), j.size(), &d), JournalDecode::kOk);
  EXPECT_EQ(d.kind, JournalKind::kRollBack);
  EXPECT_EQ(d.file, kFile);
  EXPECT_EQ(d.newSize, kFile.size);
  ASSERT_EQ(d.ranges.size(), ranges.size());
  for (size_t i = 0; i < ranges.size(); ++i) {
    SCOPED_TRACE(i);
    const JournalRange& r = d.ranges[i];
    EXPECT_EQ(r.offset, ranges[i].offset);
    // The length has to be right before the next line slices the journal with it, hence an
    // assertion that ends the test.
    ASSERT_EQ(r.length, static_cast<int64_t>(ranges[i].old.size()));
    // The decoder does not hand out the old bytes themselves but their position in the journal, so
    // the journal's buffer must be kept as long as the ranges are used.
    EXPECT_EQ(Bytes(j.begin() + r.dataAt, j.begin() + r.dataAt + r.length), ranges[i].old);
    EXPECT_EQ(r.newHash, ranges[i].newHash);
  }
}

TEST(SaveJournal, RollForwardJournalDecodesToWhatWasWritten) {
  const Bytes j = EncodeRollForward(kFile, 5000, 0xC0FFEE0012345678, "data.bin.orvel-copy-12AB.tmp");
  EXPECT_EQ(static_cast<int64_t>(j.size()),
            RollForwardJournalSize("data.bin.orvel-copy-12AB.tmp"));
  Journal d;
  ASSERT_EQ(DecodeJournal(j.data(), j.size(), &d), JournalDecode::kOk);
  EXPECT_EQ(d.kind, JournalKind::kRollForward);
  EXPECT_EQ(d.file, kFile);
  EXPECT_EQ(d.newSize, 5000);
  EXPECT_EQ(d.copyLength, 5000);
  EXPECT_EQ(d.copyHash, 0xC0FFEE0012345678u);
  EXPECT_EQ(d.copyName, "data.bin.orvel-copy-12AB.tmp");
  // A finished journal already has room for the outcome, and until one is written there it reads
  // as unknown.
  EXPECT_EQ(d.outcome, JournalOutcome::kUnknown);
}

// The outcome is written over the end of a complete journal, in place: it decodes with the
// file as the save left it; a damaged one makes the journal torn, never another outcome.
TEST(SaveJournal, OutcomeRewrittenInPlace) {
  Bytes j = EncodeRollForward(kFile, 5000, 1, "c.tmp");
  // These facts differ from kFile in size and both times, so a decoder that mixed up the file
  // before the save with the file after it would fail below.
  FileFacts left = kFile;
  left.size = 5000;
  left.lastWrite += 7;
  left.changeTime += 9;
  // The second outcome goes over the first in the same bytes, so the journal's length stays the
  // same however often it is updated.
  for (const JournalOutcome o : {JournalOutcome::kStopped, JournalOutcome::kDone}) {
    EncodeOutcome(o, left, j.data() + j.size() - kJournalOutcomeSize);
    Journal d;
    ASSERT_EQ(DecodeJournal(j.data(), j.size(), &d), JournalDecode::kOk);
    EXPECT_EQ(d.outcome, o);
    EXPECT_TRUE(d.left.SameState(left));
    EXPECT_EQ(d.file, kFile);
  }
  // Imitates an overwrite that got only half way: the first half of the outcome says stopped, the
  // second half is left from the done outcome that the loop wrote last. Each half is valid in its
  // own record, but together they must not pass.
  Bytes half = j;
  EncodeOutcome(JournalOutcome::kStopped, kFile, half.data() + half.size() - kJournalOutcomeSize);
  std::copy(j.end() - kJournalOutcomeSize / 2, j.end(), half.end() - kJournalOutcomeSize / 2);
  EXPECT_EQ(DecodeJournal(half.data(), half.size(), nullptr), JournalDecode::kTorn);
}

// Every prefix of a journal and every single changed bit is torn: the journal a crash cut
// short or a disk garbled is never taken for a good one.
TEST(SaveJournal, EveryCutAndEveryFlippedBitIsTorn) {
  for (const Bytes& j : {EncodeRollBack(kFile, {{10, {1, 2, 3, 4}, 1}, {20, {5}, 2}}),
                         EncodeRollForward(kFile, 77, 3, "c.tmp")}) {
    // Starts at length 0, so an empty journal counts as torn too, and stops one byte short of the
    // complete one.
    for (size_t n = 0; n < j.size(); ++n)
      ASSERT_EQ(DecodeJournal(j.data(), n, nullptr), JournalDecode::kTorn) << n;
    for (size_t i = 0; i < j.size(); ++i)
      for (int bit = 0; bit < 8; ++bit) {
        // A fresh copy for each bit, so that exactly one bit is wrong at a time. The positions run
        // through header, records, trailer and outcome.
        Bytes bad = j;
        bad[i] ^= static_cast<uint8_t>(1 << bit);
        ASSERT_NE(DecodeJournal(bad.data(), bad.size(), nullptr), JournalDecode::kOk)
            << i << ":" << bit;
      }
    Bytes longer = j;
    // Extra bytes are refused as well: the outcome has to be the very end of the data.
    longer.push_back(0);
    EXPECT_EQ(DecodeJournal(longer.data(), longer.size(), nullptr), JournalDecode::kTorn);
  }
}

// Intact (the checksum fits) but not a journal the save writes.
TEST(SaveJournal, IntactButWrongContentIsMalformed) {
  const Bytes good = EncodeRollBack(kFile, {{10, {1, 2, 3, 4}, 1}, {20, {5}, 2}});
  const size_t first = kJournalHeaderSize;     // first range: offset, length
  // A range record is 8 bytes of offset, 8 of length, the old bytes, then 8 of hash. The first one
  // takes 16 + 4 + 8 = 28 bytes.
  const size_t second = first + 16 + 4 + 8;    // second range: after 4 old bytes and a hash
  struct Case {
    const char* what;
    size_t at;
    uint64_t value;
  };
  // Each row breaks one rule. The first range covers [10, 14), so moving the second to 12 makes
  // them overlap. At 1 << 20 the second range, one byte long, would end one past the old size. The
  // header says 2 records, so both 3 and 1 are wrong.
  const Case cases[] = {
      {"magic", 0, 0x1111},
      {"version", 8, 1},
      {"kind", 12, 9},
      {"new size differs for an in-place save", 48, (1 << 20) + 1},
      {"more records than present", 56, 3},
      {"fewer records than present", 56, 1},
      {"range before the previous one", second, 12},
      {"range past the old size", second, 1 << 20},
      {"old size negative", 32, uint64_t(-1)},
      {"empty range", first + 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes j = good;
    // Version and kind are four bytes wide. An eight-byte write at 8 would also wipe the kind, and
    // the case would no longer test the version alone.
    if (c.at == 8 || c.at == 12) {
      for (int i = 0; i < 4; ++i) j[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
    } else {
      PutU64At(j, c.at, c.value);
    }
    // Without this the checksum would not fit, and the content checks would never be what refuses
    // the journal.
    Reseal(j);
    EXPECT_EQ(DecodeJournal(j.data(), j.size(), nullptr), JournalDecode::kMalformed);
  }
  // A copy name that would lead out of the folder, or a copy of another length.
  for (const std::string& name :
       {std::string("..\\x"), std::string("a/b"), std::string("C:x"), std::string(".."),
        std::string(1025, 'a')}) {
    // The encoder accepts these names, so the decoder is the one that keeps a copy name a plain
    // file name of limited length.
    const Bytes f = EncodeRollForward(kFile, 10, 0, name);
    EXPECT_EQ(DecodeJournal(f.data(), f.size(), nullptr), JournalDecode::kMalformed) << name;
  }
  Bytes f = EncodeRollForward(kFile, 10, 0, "c.tmp");
  // The copy record begins with its length. It becomes 11 while the header's new size stays 10.
  PutU64At(f, kJournalHeaderSize, 11);
  Reseal(f);
  EXPECT_EQ(DecodeJournal(f.data(), f.size(), nullptr), JournalDecode::kMalformed);
}

// Known values of XXH64 with seed 0, fed whole and in pieces of every size.
TEST(SaveJournal, Hash64GivesXxh64) {
  Bytes ramp(100), sevens(1000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i);
  for (size_t i = 0; i < sevens.size(); ++i) sevens[i] = static_cast<uint8_t>(i * 7);
  struct Case {
    Bytes data;
    uint64_t value;
  };
  // XXH64 takes its input in stripes of 32 bytes. The inputs of 31 and 32 bytes lie on either side
  // of the first full stripe, and the longer ones leave a remainder after several.
  const Case cases[] = {
      {{}, 0xEF46DB3751D8E999},
      {{'a'}, 0xD24EC4F1A98C6E5B},
      {{'a', 'b', 'c'}, 0x44BC2CF5AD770999},
      {{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0x8CB841DB40E6AE83},
      {Bytes(ramp.begin(), ramp.begin() + 31), 0xC346D2B59B4D8EE1},
      {Bytes(ramp.begin(), ramp.begin() + 32), 0xCBF59C5116FF32B4},
      {ramp, 0x6AC1E58032166597},
      {sevens, 0x25275608A9CFC168},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.size());
    // Piece sizes run from 1 to 9 and then 17, 25 and 33, so stripes are filled from partial
    // pieces and also overrun by one byte.
    for (size_t piece = 1; piece <= 33; piece += (piece < 9 ? 1 : 8)) {
      Hash64 h;
      // The empty input never reaches Update, so its row checks the value of a fresh hash.
      for (size_t at = 0; at < c.data.size(); at += piece)
        h.Update(c.data.data() + at, std::min(piece, c.data.size() - at));
      EXPECT_EQ(h.Value(), c.value) << piece;
    }
  }
}

TEST(SaveJournal, EncoderStopsAtTheFirstRefusedWrite) {
  int calls = 0;
  // The sink takes the first write and refuses the second. The header is that first write, and the
  // start of the range is the second.
  JournalEncoder e([&](const uint8_t*, size_t) { return ++calls < 2; });
  EXPECT_TRUE(e.Header(JournalKind::kRollBack, kFile, kFile.size, 1));
  EXPECT_FALSE(e.BeginRange(0, 1));
  EXPECT_FALSE(e.RangeBytes(reinterpret_cast<const uint8_t*>("x"), 1));
  EXPECT_FALSE(e.Finish());
  // The later calls fail without trying the sink again, so nothing can be written behind a gap.
  EXPECT_EQ(calls, 2);
}

// Every decision, from the facts the Win32 side gathers: the journal as decoded, the file as
// it is now (identity, length, times), the state of each range, whether the copy is whole.
TEST(SaveJournal, RecoveryDecisions) {
  Journal back;
  back.kind = JournalKind::kRollBack;
  back.file = kFile;
  back.newSize = kFile.size;
  back.ranges.resize(2);
  Journal forward = back;
  forward.kind = JournalKind::kRollForward;
  forward.ranges.clear();
  // This rewrite shortens the file, from 1048576 bytes to 9000.
  forward.newSize = 9000;

  using A = RecoveryAction;
  using W = RecoveryDecision::Why;
  using S = RangeState;
  FileFacts other = kFile;
  other.fileIndex++;
  FileFacts otherVolume = kFile;
  otherVolume.volumeSerial++;  // the same file index on another volume is another file
  FileFacts longer = kFile;
  longer.size++;
  // Here the file already has its new length, which is the smaller one despite the variable's
  // name.
  FileFacts grown = kFile;  // the new length of the rewrite
  grown.size = forward.newSize;
  grown.lastWrite++;
  // At 8999 bytes it is below both the old and the new length, which an interrupted rewrite
  // between the two cannot produce.
  FileFacts shortest = kFile;
  shortest.size = forward.newSize - 1;
  Journal growing = forward;  // a rewrite to twice the length, extended part of the way
  growing.newSize = 2 * kFile.size;
  // One and a half times the old length lies between old and new, so it is a state the growing
  // rewrite can pass through and must be accepted.
  FileFacts halfGrown = kFile;
  halfGrown.size = kFile.size + kFile.size / 2;
  FileFacts touched = kFile;
  touched.lastWrite++;  // every write changes it: not a reason to refuse
  touched.changeTime++;
  // The file as a stopped save left it, and the same file changed since by another program:
  // written (both times move), or written and its write time set back (only the change time
  // tells).
  FileFacts left = touched;
  FileFacts written = left;
  written.lastWrite++;
  written.changeTime++;
  FileFacts reset = left;
  reset.changeTime++;
  // Takes the journal by value, so the base journals above keep their unknown outcome.
  auto ended = [](Journal j, JournalOutcome o, const FileFacts& at) {
    j.outcome = o;
    j.left = at;
    return j;
  };
  const Journal backStopped = ended(back, JournalOutcome::kStopped, left);
  const Journal forwardStopped = ended(forward, JournalOutcome::kStopped, left);
  const Journal backDone = ended(back, JournalOutcome::kDone, left);
  const Journal forwardDone = ended(forward, JournalOutcome::kDone, grown);
  struct Case {
    const char* what;
    JournalDecode decoded;
    // A reference, so the journals named in the table must outlive it.
    const Journal& journal;
    RecoveryFacts facts;
    A action;
    bool endsNew;
    W why;
  };
  // Damage or another file's identity leads to kKeep. A length or change that the save cannot
  // explain leads to kSetAside. A finished save leads to kDiscard, even if the file was written
  // since or the copy is gone. For a rollback, a mix of range states is undone, while ranges that
  // are all old or all new need no work. Identity goes before the outcome: a stopped journal seen
  // on another volume gives kOtherFile, not kChangedSince.
  const Case cases[] = {
      {"torn", JournalDecode::kTorn, back, {kFile, {S::kNew, S::kOld}}, A::kKeep, false, W::kTorn},
      {"malformed", JournalDecode::kMalformed, back, {kFile, {}}, A::kKeep, false, W::kMalformed},
      {"other file", JournalDecode::kOk, back, {other, {S::kOld, S::kNew}}, A::kKeep, false,
       W::kOtherFile},
      {"other volume", JournalDecode::kOk, back, {otherVolume, {S::kOld, S::kNew}}, A::kKeep,
       false, W::kOtherFile},
      {"other size", JournalDecode::kOk, back, {longer, {}}, A::kSetAside, false,
       W::kSizeDiffers},
      {"half written", JournalDecode::kOk, back, {touched, {S::kNew, S::kOld}}, A::kRollBack,
       false, W::kNone},
      {"a range torn", JournalDecode::kOk, back, {touched, {S::kNew, S::kNeither}},
       A::kRollBack, false, W::kNone},
      {"not begun", JournalDecode::kOk, back, {kFile, {S::kOld, S::kOld}}, A::kNothingToDo,
       false, W::kNone},
      {"all written", JournalDecode::kOk, back, {touched, {S::kNew, S::kNew}}, A::kNothingToDo,
       true, W::kNone},
      {"forward, not begun", JournalDecode::kOk, forward, {kFile, {}, true}, A::kRollForward,
       true, W::kNone},
      {"forward, grown", JournalDecode::kOk, forward, {grown, {}, true}, A::kRollForward, true,
       W::kNone},
      {"forward, neither length", JournalDecode::kOk, forward, {longer, {}, true}, A::kSetAside,
       false, W::kSizeDiffers},
      {"forward, shorter than both", JournalDecode::kOk, forward, {shortest, {}, true},
       A::kSetAside, false, W::kSizeDiffers},
      {"forward, extended half way", JournalDecode::kOk, growing, {halfGrown, {}, true},
       A::kRollForward, true, W::kNone},
      {"forward, copy gone", JournalDecode::kOk, forward, {kFile, {}, false}, A::kKeep, false,
       W::kCopyMissing},
      {"forward, other file", JournalDecode::kOk, forward, {other, {}, true}, A::kKeep, false,
       W::kOtherFile},
      {"forward, other volume", JournalDecode::kOk, forward, {otherVolume, {}, true}, A::kKeep,
       false, W::kOtherFile},
      {"stopped, as left", JournalDecode::kOk, backStopped, {left, {S::kNew, S::kOld}},
       A::kRollBack, false, W::kNone},
      {"stopped, written since", JournalDecode::kOk, backStopped, {written, {S::kNew, S::kNeither}},
       A::kSetAside, false, W::kChangedSince},
      {"stopped, write time reset", JournalDecode::kOk, backStopped, {reset, {S::kNew, S::kOld}},
       A::kSetAside, false, W::kChangedSince},
      {"forward stopped, as left", JournalDecode::kOk, forwardStopped, {left, {}, true},
       A::kRollForward, true, W::kNone},
      {"forward stopped, written since", JournalDecode::kOk, forwardStopped, {written, {}, true},
       A::kSetAside, false, W::kChangedSince},
      {"forward stopped, write time reset", JournalDecode::kOk, forwardStopped, {reset, {}, true},
       A::kSetAside, false, W::kChangedSince},
      {"forward stopped, other volume", JournalDecode::kOk, forwardStopped,
       {otherVolume, {}, true}, A::kKeep, false, W::kOtherFile},
      {"done", JournalDecode::kOk, backDone, {left, {S::kNew, S::kNew}}, A::kDiscard, false,
       W::kNone},
      {"done, written since", JournalDecode::kOk, backDone, {written, {S::kNeither, S::kNew}},
       A::kDiscard, false, W::kNone},
      {"forward done, written since", JournalDecode::kOk, forwardDone, {written, {}, true},
       A::kDiscard, false, W::kNone},
      {"forward done, copy gone", JournalDecode::kOk, forwardDone, {grown, {}, false},
       A::kDiscard, false, W::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RecoveryDecision d = DecideRecovery(c.decoded, c.journal, c.facts);
    EXPECT_EQ(d.action, c.action);
    EXPECT_EQ(d.fileEndsNew, c.endsNew);
    EXPECT_EQ(d.why, c.why);
  }
  // A save taken back at once (it failed or was cancelled) wants the old file even when every
  // range was already written.
  const RecoveryDecision undone =
      DecideRecovery(JournalDecode::kOk, back, {touched, {S::kNew, S::kNew}}, true);
  // The same facts without the last argument give kNothingToDo with the new content, as in the row
  // "all written". The flag alone turns this into a rollback.
  EXPECT_EQ(undone.action, A::kRollBack);
  EXPECT_FALSE(undone.fileEndsNew);
}

// The store as a save's content: onto its own file, the source pieces are file stretches at
// their offsets and everything else is one stretch per run of neighbours; elsewhere, all of it
// is new. The reader gives the store's bytes.
TEST(SaveContent, OfAStore) {
  // Declared before the store, whose source is given its address, so that it is destroyed after
  // the source.
  test::SourceLog log;
  ByteStore store;
  ASSERT_TRUE(store.ResetToSource(std::make_unique<test::ComputedSource>(1000, &log)));
  const uint8_t typed[] = {1, 2, 3};
  ASSERT_TRUE(store.Replace(10, 3, typed, 3));      // [0,10) file, [10,13) typed
  ASSERT_TRUE(store.Fill(13, 7, 0xAB));             // [13,20) a run beside it: one span
  ASSERT_TRUE(store.Insert(500, typed, 2));         // two bytes inserted at 500
  ASSERT_TRUE(store.Erase(900, 50));                // file bytes [898, 948) dropped
  const SaveContent onto = ContentOfStore(store, true);
  EXPECT_EQ(onto.length, 1000 + 2 - 50);
  // A span is a file offset and a length, with -1 for bytes that do not come from the file. The
  // typed bytes and the fill join into one span of 10, while the last two file spans stay apart
  // because file bytes are missing between them. The lengths add up to 952.
  const std::vector<SaveSpan> expected = {
      {0, 10}, {-1, 10}, {20, 480}, {-1, 2}, {500, 398}, {948, 52}};
  EXPECT_EQ(onto.spans, expected);
  Bytes all(static_cast<size_t>(onto.length));
  ASSERT_TRUE(onto.read(0, all.data(), all.size()));
  EXPECT_EQ(Bytes(all.begin() + 10, all.begin() + 14), (Bytes{1, 2, 3, 0xAB}));
  EXPECT_EQ(all[20], test::PatternByte(20));
  // Two inserted bytes sit at 500 and 501, so the file's byte 500 is now at 502.
  EXPECT_EQ(all[502], test::PatternByte(500));
  EXPECT_EQ(all.back(), test::PatternByte(999));

  // With another target no byte is already in place, so there are no spans, yet the length still
  // says how much to write.
  const SaveContent elsewhere = ContentOfStore(store, false);
  EXPECT_EQ(elsewhere.length, onto.length);
  EXPECT_TRUE(elsewhere.spans.empty());
}

// ---- The plan ------------------------------------------------------------------------------

TEST(SavePlan, ChangedRangesFromSpans) {
  using R = std::vector<SaveRange>;
  struct Case {
    const char* what;
    std::vector<SaveSpan> spans;
    int64_t fileLength;
    R changed;
    bool moved;
  };
  // A span's place in the new file is the sum of the lengths before it, and it is unchanged only
  // if its file offset equals that place. In the overlapping copy, file bytes [0, 10) land at [5,
  // 15), so the save would overwrite [5, 10) while still needing it as a source. Bytes taken from
  // [50, 60) to the start do not have this problem, as that stretch is not written.
  const Case cases[] = {
      {"untouched file", {{0, 100}}, 100, {}, false},
      {"split but unchanged", {{0, 40}, {40, 60}}, 100, {}, false},
      {"typed bytes", {{0, 10}, {-1, 3}, {13, 87}}, 100, {{10, 3}}, false},
      {"neighbours joined", {{0, 10}, {-1, 3}, {-1, 2}, {15, 85}}, 100, {{10, 5}}, false},
      {"at both ends", {{-1, 1}, {1, 98}, {-1, 1}}, 100, {{0, 1}, {99, 1}}, false},
      {"all of it", {{-1, 100}}, 100, {{0, 100}}, false},
      {"file bytes from elsewhere, unchanged there", {{50, 10}, {10, 90}}, 100, {{0, 10}},
       false},
      {"swapped halves read what they overwrite", {{50, 50}, {0, 50}}, 100, {{0, 100}}, true},
      {"copy onto an overlapping place", {{0, 5}, {0, 10}, {15, 85}}, 100, {{5, 10}}, true},
      {"empty spans are nothing", {{0, 0}, {0, 100}, {-1, 0}}, 100, {}, false},
      {"past 4 GiB", {{0, int64_t(1) << 32}, {-1, 3}, {(int64_t(1) << 32) + 3, 5}},
       (int64_t(1) << 32) + 8, {{int64_t(1) << 32, 3}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SavePlan p = PlanSave(c.spans, c.fileLength);
    // The spans in each row add up to the file length, which is what makes a list of changed
    // ranges meaningful.
    EXPECT_TRUE(p.sameLength());
    EXPECT_EQ(p.changed, c.changed);
    int64_t sum = 0;
    for (const SaveRange& r : c.changed) sum += r.length;
    EXPECT_EQ(p.changedBytes, sum);
    EXPECT_EQ(p.readsOverwritten, c.moved);
  }
  const SavePlan inserted = PlanSave({{-1, 1}, {0, 100}}, 100);
  EXPECT_FALSE(inserted.sameLength());
  EXPECT_EQ(inserted.newLength, 101);
  // The list is empty here although the file must be saved. An empty list means nothing to do only
  // when the lengths are equal.
  EXPECT_TRUE(inserted.changed.empty());
}

TEST(SavePlan, MethodByCost) {
  const int64_t gib = int64_t(1) << 30;
  struct Case {
    const char* what;
    SavePlan plan;
    bool sparse;
    SaveMethod method;
  };
  auto same = [](int64_t length, std::vector<SaveRange> changed) {
    SavePlan p;
    p.oldLength = p.newLength = length;
    // The bytes are summed before the list is moved into the plan, because the moved-from list can
    // no longer be relied on.
    for (const SaveRange& r : changed) p.changedBytes += r.length;
    p.changed = std::move(changed);
    return p;
  };
  // No changed ranges but a new length: this must lead to a rewrite and not be taken for an
  // unchanged file.
  SavePlan grown = same(100, {});
  grown.newLength = 101;
  SavePlan moved = same(100, {{0, 100}});
  // The ranges are as in a file changed from end to end, which alone would be written in place.
  // The flag makes the difference, since writing in place would destroy bytes still to be read.
  moved.readsOverwritten = true;
  std::vector<SaveRange> many;  // a byte in every 4 KiB: seeks cost more than a rewrite
  // Gives 4096 ranges of one byte in 16 MiB, so the number of ranges decides and not the bytes
  // changed.
  for (int64_t at = 0; at < (int64_t(1) << 24); at += 4096) many.push_back({at, 1});
  // A sparse file is kept in place even where the many small ranges would favour a rewrite, but a
  // change of length still forces one.
  const Case cases[] = {
      {"nothing changed", same(gib, {}), false, SaveMethod::kNothing},
      {"three bytes in 1 GiB", same(gib, {{5, 1}, {gib / 2, 1}, {gib - 1, 1}}), false,
       SaveMethod::kInPlace},
      {"all of it changed", same(gib, {{0, gib}}), false, SaveMethod::kInPlace},
      {"a byte in every page", same(int64_t(1) << 24, many), false, SaveMethod::kRewrite},
      {"the same, sparse", same(int64_t(1) << 24, many), true, SaveMethod::kInPlace},
      {"length changed", grown, false, SaveMethod::kRewrite},
      {"length changed, sparse", grown, true, SaveMethod::kRewrite},
      {"moved data", moved, false, SaveMethod::kRewrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChooseSaveMethod(c.plan, c.sparse), c.method);
  }
}

}  // namespace
}  // namespace orvel
