#pragma once
// Every environment variable that changes what the program, its tests or its tools do. Code
// reads them through ReadSwitch alone, so that this list is the whole of them; the README's
// table repeats it for users.
#include <string_view>

namespace tarn::platform {

enum class Switch {
  // The program.
  LogStderr,
  MessageBoxStderr,
  AudioOutput,
  RenderThreads,
  DisplayModes,
  // The tests and tools.
  TestRoot,
  RemakeScreenshots,
  CrashKills,
  FuzzSeed,
  FuzzCalls,
  FuzzExclude,
  FuzzList,
};

struct SwitchInfo {
  Switch id;
  const char* name;
  const char* effect;
};

// In the order of Switch.
inline constexpr SwitchInfo kSwitches[] = {
    {Switch::LogStderr, "TARN_LOG_STDERR",
     "a level: every log line of that level and above is also written to standard error (1: all but the trace "
     "lines of level 0; 20: warnings and errors; 0: every line)"},
    {Switch::MessageBoxStderr, "TARN_MESSAGE_BOX_STDERR",
     "1: message boxes go to standard error even while a window is shown"},
    {Switch::AudioOutput, "TARN_AUDIO_OUTPUT",
     "null: sound is mixed in real time and discarded, even when an audio device could open"},
    {Switch::RenderThreads, "TARN_RENDER_THREADS",
     "a number: the render workers that draw beside the calling thread (0: none; at most 8)"},
    {Switch::DisplayModes, "TARN_DISPLAY_MODES",
     "\"1024x768,800x600x16\": the display modes a headless run offers (depth 32 unless given)"},
    {Switch::TestRoot, "TARN_TEST_ROOT", "the folder where tests make their game folders (CTest sets it)"},
    {Switch::RemakeScreenshots, "TARN_REMAKE_SCREENSHOTS",
     "set: the play-through test writes its reference pictures anew instead of comparing"},
    {Switch::CrashKills, "TARN_CRASH_KILLS", "a number: how often the crash test kills a saving game"},
    {Switch::FuzzSeed, "TARN_FUZZ_SEED", "a number: the seed of a long run of the script API fuzz test"},
    {Switch::FuzzCalls, "TARN_FUZZ_CALLS", "a number: how many calls that run makes"},
    {Switch::FuzzExclude, "TARN_FUZZ_EXCLUDE",
     "comma-separated names: functions the script API fuzz test leaves out, besides its own list"},
    {Switch::FuzzList, "TARN_FUZZ_LIST", "set: the script API fuzz test prints the functions it calls"},
};

constexpr const SwitchInfo& Describe(Switch id) { return kSwitches[static_cast<int>(id)]; }

// The switch's value; null when it is not set.
const char* ReadSwitch(Switch id);
// Whether the switch is set to exactly this value.
bool SwitchIs(Switch id, std::string_view value);

}  // namespace tarn::platform
