// The script API under random use: fixed seeds with a bounded number of calls here, and a
// long run with a seed and a count from the command line:
//   TARN_FUZZ_SEED=7 TARN_FUZZ_CALLS=1000000 test_game --gtest_filter=ScriptFuzz.SeedFromTheCommandLine
// (TARN_FUZZ_EXCLUDE=name,name passes over more names; the progress goes to stderr.)
// A crash or a sanitizer report ends the run; the errors the binding layer reports are
// what a script may get, and are only counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScriptFuzzer.h"
#include "platform/Switches.h"

namespace tarn::fuzz {
namespace {

TEST(ScriptFuzz, TheApiIsWalkedWhole) {
  CScriptFuzzer fuzzer;
  const std::string names = fuzzer.ListApi();
  for (const char* name : {"tarn.core.CTimer.Destroy", "tarn.graphics.RenderRect", "game.CProfile.GetName",
                           "qe.", "tminigames.", "tarn.misc.anim.CClipObject.FindKeyState"}) {
    EXPECT_NE(names.find(name), std::string::npos) << name;
  }
  EXPECT_EQ(names.find("tarn.lua.CLua()"), std::string::npos) << "excluded";
  if (tarn::platform::ReadSwitch(tarn::platform::Switch::FuzzList)) std::printf("%s\n", names.c_str());
}

// Seeds of runs that found faults, kept as cases, and a few more.
TEST(ScriptFuzz, FixedSeeds) {
  CScriptFuzzer fuzzer;
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    const FuzzReport report = fuzzer.Run(seed, 20000);
    EXPECT_GE(report.calls, 20000u) << seed;
    std::printf("seed %u: %llu calls, %llu reported errors\n", seed, static_cast<unsigned long long>(report.calls),
                static_cast<unsigned long long>(report.errors));
  }
}

// Seeds of longer runs that found faults, each with about the calls it took to reach them:
// 6, a list iterator kept over a cleared list, a string replace asking for 2^32
// characters, the threads' timer destroyed by a script and a holder passed to another
// holder's constructor (leaked); 8, a list iterator kept over a list that shrank. (Seed 5
// found the cleared list too, after 50,000 calls.) Million-call runs found faults too late
// in the run to keep here; each has a test of its own through Lua: seed 22 (670,000
// calls), an object's parent group collected; 23 (830,000), a group adopted by a holder
// made for one call; 41 (770,000), 65536 copies of a vector of 65536 elements; 58
// (720,000), an iterator over the id of a timer that was then destroyed; 330 (225,000), a
// caption label shared by buttons taking in the first of them (a loop of children, leaked).
// Three more have tests in their own subsystems: 86 (960,000), a scene widget's offset
// beyond the range of int; 88 (950,000), a texture box shrunk far below a pixel a repeat;
// 109 (470,000), a stopped animation between keys at the ends of int's range.
TEST(ScriptFuzz, FoundSeeds) {
  const struct {
    std::uint32_t seed;
    std::uint64_t calls;
  } cases[] = {{6, 56000}, {8, 40000}};
  for (const auto& c : cases) {
    CScriptFuzzer fuzzer;  // each from a fresh start, as the run that found it
    const FuzzReport report = fuzzer.Run(c.seed, c.calls);
    EXPECT_GE(report.calls, c.calls) << c.seed;
  }
}

TEST(ScriptFuzz, SeedFromTheCommandLine) {
  const char* seed = tarn::platform::ReadSwitch(tarn::platform::Switch::FuzzSeed);
  if (!seed) GTEST_SKIP() << "set TARN_FUZZ_SEED (and TARN_FUZZ_CALLS) for a long run";
  const char* calls = tarn::platform::ReadSwitch(tarn::platform::Switch::FuzzCalls);
  CScriptFuzzer fuzzer;
  const FuzzReport report = fuzzer.Run(static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)),
                                       calls ? std::strtoull(calls, nullptr, 10) : 1000000, stderr);
  std::printf("seed %s: %llu calls, %llu reported errors\n", seed, static_cast<unsigned long long>(report.calls),
              static_cast<unsigned long long>(report.errors));
}

}  // namespace
}  // namespace tarn::fuzz
