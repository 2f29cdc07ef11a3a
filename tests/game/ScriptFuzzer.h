#pragma once
// A fuzzer of the published script API. It registers hosts as the game does (the host
// "main": engine, game and quest engine; the level host: engine, quest engine and
// mini-games), lists every published class with its constructors, methods and properties
// and every published function with their signatures, and lets a Lua driver call them in
// random order with arguments made for the signatures or at random (nil, numbers with NaN,
// infinities, huge and negative values, strings, tables, functions, objects of every
// class it has met, objects already destroyed). Objects that calls return are kept,
// reused, dropped and collected. A run is fully determined by its seed.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace tarn::fuzz {

struct FuzzReport {
  std::uint64_t calls = 0;   // published functions, constructors, methods and properties used
  std::uint64_t errors = 0;  // errors the binding layer reported (each is a Lua error, never a crash)
};

class CScriptFuzzer {
 public:
  CScriptFuzzer();
  ~CScriptFuzzer();
  CScriptFuzzer(const CScriptFuzzer&) = delete;
  CScriptFuzzer& operator=(const CScriptFuzzer&) = delete;

  // Runs calls steps with the seed, alternating between the main host and the level host.
  // With a progress stream, a line of calls so far goes to it every 10,000 calls.
  FuzzReport Run(std::uint32_t seed, std::uint64_t calls, std::FILE* progress = nullptr);
  // The names of everything the fuzzer calls, one per line (to review the exclusions).
  std::string ListApi();

 private:
  struct State;
  std::unique_ptr<State> m_State;
};

}  // namespace tarn::fuzz
