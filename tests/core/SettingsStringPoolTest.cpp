/*
 * Checks the process-wide pool of reference-counted constant wide strings: equal texts share one
 * record, copies, moves and assignments adjust its use count, and released records stay as garbage
 * until the pool is both large and wasteful enough to be collected. Sizes are counted as each
 * text's length plus one, and every test reads them against a snapshot taken at its start, because
 * other tests keep their own texts alive in the same pool. The last test checks that interned
 * strings keep one pooled copy after their source string is gone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/InternedString.h"
#include "core/SettingsRefCountedConstString.h"

namespace tarn::core {
namespace {

using Pooled = CSettingsRefCountedConstString;

TEST(SettingsStringPool, EqualTextsShareOneRecord) {
  std::optional<Pooled> a(L"shared text");
  // The snapshot is taken while a holds the text, so creating b from an equal text must leave the
  // total unchanged.
  const auto before = Pooled::GetPoolSize();
  Pooled b(std::wstring(L"shared text"));
  EXPECT_EQ(b.GetUseCount(), 2);
  // Equal addresses show that both objects point at one shared record, not at two equal copies.
  EXPECT_EQ(&a->GetText(), &b.GetText());
  EXPECT_EQ(Pooled::GetPoolSize().total, before.total);
  a.reset();
  EXPECT_EQ(b.GetUseCount(), 1);
  // The record is still referenced by b, so releasing a changes neither the record nor the live
  // size.
  EXPECT_EQ(Pooled::GetPoolSize().live, before.live);

  Pooled moved(std::move(b));
  EXPECT_EQ(b.GetText(), L"");
  EXPECT_EQ(moved.GetUseCount(), 1) << "moving takes the reference over";
  b = std::move(moved);

  // Assigning b to itself must keep its reference: if the old one were dropped before the new one
  // is taken, the count could reach zero and the record would be freed.
  b = b;  // self-assignment never frees the record in between
  EXPECT_EQ(b.GetText(), L"shared text");
  b = L"other";
  // "shared text" has 11 characters and counts 12, and "other" counts 6; the old record loses its
  // last user, so live drops by 12 and gains 6.
  EXPECT_EQ(Pooled::GetPoolSize().live, before.live - 12 + 6);
  EXPECT_TRUE(b == L"other" && b < L"p" && Pooled(L"a") < b);
}

TEST(SettingsStringPool, CollectsOnlyAboveTheThresholds) {
  setenv("TARN_LOG_STDERR", "0", 1);  // the trace lines too
  // Whatever tests ran before, the pool starts without garbage.
  testing::internal::CaptureStderr();
  // Collecting first clears garbage left by earlier tests, so total equals live and the thresholds
  // below can be reached exactly.
  Pooled::CollectGarbage();
  testing::internal::GetCapturedStderr();
  const auto start = Pooled::GetPoolSize();
  ASSERT_EQ(start.total, start.live);
  ASSERT_LT(start.total, 3000u) << "texts that other tests keep alive";
  // The filler is sized so that the pool reaches exactly 4096; for example, a start of 100 gives
  // 3995 characters, which count 3996.
  const std::wstring filler(4096 - start.total - 1, L'f');

  testing::internal::CaptureStderr();
  std::optional<Pooled> big(filler);
  EXPECT_EQ(Pooled::GetPoolSize().total, 4096u);
  big.reset();  // all garbage, but the pool is not above 4096
  EXPECT_EQ(Pooled::GetPoolSize().total, 4096u);
  EXPECT_EQ(Pooled::GetPoolSize().live, start.total);
  // Creating an equal text again reuses the garbage record and makes it live, instead of adding a
  // second record.
  big.emplace(filler);  // revived: live again
  EXPECT_EQ(Pooled::GetPoolSize().live, 4096u);

  std::optional<Pooled> small(L"y");  // 4098 in all, 2 of them garbage once released
  small.reset();
  EXPECT_EQ(Pooled::GetPoolSize().total, 4098u) << "under 11 % garbage";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  testing::internal::CaptureStderr();
  // Releasing big leaves 4098 in total with most of it garbage, which passes both limits, so the
  // collection runs, logs its size before and after, and shrinks the pool back to the starting
  // total.
  big.reset();
  EXPECT_EQ(Pooled::GetPoolSize().total, start.total);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[core 0] CSettingsRefCountedConstString strings gc start. bytes: 4098\n"
            "[core 0] CSettingsRefCountedConstString strings gc end. bytes: " +
                std::to_string(start.total) + "\n");
}

// Texts come and go in waves, as property files are loaded and unloaded.
TEST(SettingsStringPool, SharesAndCollectsThroughWavesOfTexts) {
  // wave % 2 makes waves 2 and 3 reuse the texts of waves 0 and 1, which were released when the
  // earlier vectors went out of scope.
  for (int wave = 0; wave < 4; ++wave) {
    std::vector<Pooled> texts;
    for (int i = 0; i < 3000; ++i)
      texts.emplace_back(L"text of wave " + std::to_wstring(wave % 2) + L"/" + std::to_wstring(i));
    const Pooled again(L"text of wave " + std::to_wstring(wave % 2) + L"/1234");
    EXPECT_EQ(&again.GetText(), &texts[1234].GetText());
    EXPECT_EQ(again.GetUseCount(), 2);
  }
  // After every release the pool is small or at most 10 % unreferenced.
  const auto size = Pooled::GetPoolSize();
  // A pool of at most 4096 is never collected, so the 10 % rule only has to hold above that size.
  EXPECT_TRUE(size.total <= 4096 || (size.total - size.live) * 100u / size.total <= 10)
      << size.total << " " << size.live;
}

TEST(SettingsStringPool, UsableFromTwoThreads) {
  auto work = [](int seed) {
    for (int i = 0; i < 20000; ++i) {
      // Lengths from 300 to 349 and short numeric texts are created, copied and reassigned on both
      // threads at once, so the two threads share records and use counts.
      Pooled a(std::wstring(300 + (i + seed) % 50, L'a'));
      Pooled b = a;
      b = std::to_wstring(i % 97);
    }
  };
  std::thread other(work, 7);
  work(0);
  other.join();
  const auto size = Pooled::GetPoolSize();
  EXPECT_LE(size.live, size.total);
}

// The pointer taken inside the block must still be valid after the source string is destroyed,
// since interned texts are never released.
TEST(InternedString, SamePooledCopyForEver) {
  const std::wstring* first;
  {
    std::wstring text = L"timer_main";
    first = &CInternedString(text).GetText();
  }
  EXPECT_EQ(&CInternedString(L"timer_main").GetText(), first);
  EXPECT_EQ(CInternedString(L"a"), CInternedString(std::wstring(L"a")));
  EXPECT_NE(CInternedString(L"a"), CInternedString(L"A"));
  EXPECT_EQ(CInternedString().GetText(), L"");
}

}  // namespace
}  // namespace tarn::core
