#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/TimeManager.h"
#include "platform/Text.h"
#include "sound/AudioManager.h"
#include "support/FakeAudioBackend.h"

namespace tarn::sound::test {
namespace {

using platform::audio::ActivePaused;
using platform::audio::ActivePlaying;
using platform::audio::FlagLoop;

constexpr float Keep = -2.0f;
constexpr int KeepInt = -2;

class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarn-sound-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Dir = pattern;
    m_File = platform::Utf8ToWide(m_Dir + "/a.ogg");
    std::ofstream(m_Dir + "/a.ogg") << "bytes the fake back end never reads";
  }
  void TearDown() override {
    m_Manager.reset();
    std::system(("rm -rf '" + m_Dir + "'").c_str());
  }

  // Registers a type as the resource lists do; the defaults of an entry with no keys
  // but "max_concurrent_sound_play" are volume 100 and speed 1 here, for readability.
  void Load(const std::wstring& id, int maxConcurrent, const std::wstring& group = L"sounds") {
    ASSERT_TRUE(m_Manager->LoadSound(id, group, m_File, maxConcurrent, false));
  }
  unsigned Play(const std::wstring& id, int repeat = KeepInt, float speed = Keep) {
    return m_Manager->Play(id, Keep, Keep, KeepInt, repeat, speed);
  }
  // One frame of ms: the time tree, then the manager.
  void Step(float ms) {
    m_Clock.Advance(ms);
    m_Time.Update();
    m_Manager->Update();
  }
  Handle Last() const { return m_Audio->last; }
  FakeStream& Stream(Handle h) { return m_Audio->Stream(h); }

  std::string m_Dir;
  std::wstring m_File;
  platform::CManualClock m_Clock;
  core::CTimeManager m_Time{m_Clock};
  core::CTimer* m_Timer = m_Time.AttachTimer(L"AudioManager", nullptr);
  std::shared_ptr<FakeAudio> m_Audio = std::make_shared<FakeAudio>();
  std::unique_ptr<CAudioManager> m_Manager = std::make_unique<CAudioManager>(
      m_Timer, std::make_unique<CFakeAudioBackend>(m_Audio), m_Clock);
};

TEST_F(AudioManagerTest, ConcurrencyLimitsAndMinimumDelays) {
  struct Attempt {
    float advance;  // ms before the attempt
    bool accepted;
  };
  struct Case {
    const char* name;
    int maxConcurrent;
    float minDelay;
    std::vector<Attempt> attempts;
  } cases[] = {
      {"one at a time", 1, -1, {{0, true}, {0, false}, {100, false}}},
      {"three at a time", 3, -1, {{0, true}, {0, true}, {0, true}, {0, false}}},
      {"never", 0, -1, {{0, false}, {1000, false}}},
      {"unlimited", -1, -1, {{0, true}, {0, true}, {0, true}, {0, true}}},
      // The type's clock starts at its loading: a play before the delay is refused.
      {"500 ms apart", -1, 500, {{200, false}, {300, true}, {200, false}, {300, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring id = platform::Utf8ToWide(c.name);
    Load(id, c.maxConcurrent);
    m_Manager->SetConcurrentSoundPlayDelay(id, c.minDelay);
    for (const Attempt& a : c.attempts) {
      if (a.advance > 0) Step(a.advance);
      EXPECT_EQ(Play(id) != 0, a.accepted);
    }
    m_Manager->StopAll(0);
    Step(1);
  }
}

TEST_F(AudioManagerTest, InstanceIdsCountOnlyStartedPlays) {
  Load(L"a", 1);
  EXPECT_EQ(Play(L"unknown"), 0u);
  EXPECT_EQ(Play(L""), 0u);
  EXPECT_EQ(Play(L"a"), 1u);
  EXPECT_EQ(Play(L"a"), 0u);  // refused: one at a time
  EXPECT_TRUE(m_Manager->Stop(1u, 0));
  EXPECT_TRUE(m_Manager->IsSound(1u));  // gone only at the next update
  Step(16);
  EXPECT_FALSE(m_Manager->IsSound(1u));
  EXPECT_EQ(Play(L"a"), 2u);
  EXPECT_FALSE(m_Manager->LoadSound(L"a", L"other", m_File, 1, false));
  EXPECT_FALSE(m_Manager->LoadSound(L"missing", L"g", m_File + L".none", 3, false));
  EXPECT_FALSE(m_Manager->IsSound(L"missing"));
}

TEST_F(AudioManagerTest, VolumesMultiplyGlobalGroupAndOwn) {
  Load(L"a", -1, L"music");
  EXPECT_EQ(m_Manager->GetGroupVolume(L"never set"), 100.0f);
  m_Manager->SetGroupVolume(L"loud", 150);
  EXPECT_EQ(m_Manager->GetGroupVolume(L"loud"), 100.0f);

  unsigned id = m_Manager->Play(L"a", Keep, 60, KeepInt, KeepInt, Keep);
  EXPECT_EQ(Stream(Last()).volume, 60);
  m_Manager->SetGlobalVolume(50);
  m_Manager->SetGroupVolume(L"music", 80);
  EXPECT_EQ(Stream(Last()).volume, 24);
  EXPECT_EQ(m_Manager->GetVolume(id), 60.0f);  // the instance's own volume
  m_Manager->SetGlobalVolume(-10);
  EXPECT_EQ(Stream(Last()).volume, 0);

  // A volume that is no number is 0.
  const float none = std::nanf("");
  m_Manager->SetGlobalVolume(none);
  m_Manager->SetGroupVolume(L"music", none);
  m_Manager->SetVolume(id, none, 0, 0);
  EXPECT_EQ(m_Manager->GetGlobalVolume(), 0.0f);
  EXPECT_EQ(m_Manager->GetGroupVolume(L"music"), 0.0f);
  EXPECT_EQ(m_Manager->GetVolume(id), 0.0f);

  // So is a balance or a speed: the middle, and the data's own rate.
  const unsigned other = m_Manager->Play(L"a", none, 60, KeepInt, KeepInt, none);
  EXPECT_EQ(m_Manager->GetBalance(other), 0.0f);
  EXPECT_EQ(m_Manager->GetSpeed(other), 0.0f);
  EXPECT_EQ(Stream(Last()).pan, 0);
}

TEST_F(AudioManagerTest, NestedPausesOfAOneInstanceSoundResumeIt) {
  Load(L"a", 1);
  unsigned id = Play(L"a");
  Handle h = Last();
  m_Manager->PauseAll(true);  // the application goes to the background
  m_Manager->PauseAll(true);  // and a movie pauses the sound too
  EXPECT_EQ(Stream(h).state, ActivePaused);
  m_Manager->PauseAll(false);
  EXPECT_EQ(Stream(h).state, ActivePaused);
  m_Manager->PauseAll(false);
  EXPECT_EQ(Stream(h).state, ActivePlaying);
  Step(16);
  EXPECT_TRUE(m_Manager->IsSound(id));
  EXPECT_EQ(Play(L"a"), 0u);  // it counts as playing again
}

TEST_F(AudioManagerTest, SoundStartedWhileTheTimerIsPausedWaitsForResume) {
  Load(L"a", -1);
  m_Timer->Pause(true);
  unsigned id = Play(L"a");
  EXPECT_EQ(Stream(Last()).state, ActivePaused);
  m_Manager->PauseAll(false);
  EXPECT_EQ(Stream(Last()).state, ActivePlaying);
  EXPECT_TRUE(m_Manager->IsSound(id));
}

TEST_F(AudioManagerTest, ResumeRefusedByTheMinimumDelayStopsTheInstance) {
  Load(L"a", -1);
  m_Manager->SetConcurrentSoundPlayDelay(L"a", 500);
  Step(600);
  unsigned id = Play(L"a");
  m_Manager->Pause(id, true);
  m_Manager->Pause(id, false);
  Step(16);
  Step(16);
  EXPECT_FALSE(m_Manager->IsSound(id));
}

TEST_F(AudioManagerTest, StoppedInstanceLeavesTheSharedStreamToItsSuccessor) {
  Load(L"a", 1);
  Handle stream = Last();
  unsigned first = Play(L"a");
  m_Manager->Stop(first, 0);
  EXPECT_EQ(Stream(stream).stops, 1);
  unsigned second = Play(L"a");
  ASSERT_NE(second, 0u);
  Step(16);  // destroys the first instance
  EXPECT_EQ(Stream(stream).stops, 1);
  EXPECT_EQ(Stream(stream).state, ActivePlaying);
  EXPECT_EQ(Stream(stream).frees, 0);
  EXPECT_TRUE(m_Manager->IsSound(second));

  // A paused instance whose resume is refused does not stop its successor either.
  m_Manager->Pause(second, true);
  unsigned third = Play(L"a");
  ASSERT_NE(third, 0u);
  m_Manager->Pause(second, false);
  Step(16);
  Step(16);
  EXPECT_FALSE(m_Manager->IsSound(second));
  EXPECT_EQ(Stream(stream).state, ActivePlaying);
  m_Manager.reset();
  EXPECT_EQ(Stream(stream).frees, 1);
}

TEST_F(AudioManagerTest, MemoryStreamsAreFreedOnce) {
  Load(L"a", 3);
  Handle typeStream = Last();
  Play(L"a");
  Handle a = Last();
  Play(L"a");
  Handle b = Last();
  m_Manager->Stop(1u, 0);
  Step(16);
  Step(16);
  m_Manager.reset();  // destroys the second instance and then the type
  for (Handle h : {typeStream, a, b}) EXPECT_EQ(Stream(h).frees, 1) << h;
}

TEST_F(AudioManagerTest, RepeatsRestartAtTheSameRate) {
  Load(L"a", 1);
  Handle h = Last();
  unsigned id = Play(L"a", 2, 1.5f);
  EXPECT_EQ(Stream(h).frequency, 33075);
  EXPECT_EQ(Stream(h).flags, 0u);
  m_Audio->End(h);
  Step(16);
  EXPECT_EQ(Stream(h).restarts, 2);
  EXPECT_EQ(Stream(h).frequency, 33075);
  EXPECT_EQ(m_Manager->GetRepeatCount(id), 1);
  m_Audio->End(h);
  Step(16);
  EXPECT_EQ(Stream(h).restarts, 2);
  Step(16);
  EXPECT_FALSE(m_Manager->IsSound(id));

  // Endless repeat loops in the stream; the next start switches the loop off again.
  unsigned looping = Play(L"a", -1);
  EXPECT_EQ(Stream(h).flags, FlagLoop);
  m_Manager->Stop(looping, 0);
  Step(16);
  Play(L"a", 1);
  EXPECT_EQ(Stream(h).flags, 0u);
  EXPECT_EQ(Stream(h).frequency, 22050);  // the shared stream starts from the data's rate
}

TEST_F(AudioManagerTest, EntryWithoutSpeedPlaysAtTheDataRate) {
  Load(L"a", -1);
  m_Manager->SetSpeed(L"a", 0);  // an absent "speed" key reads as 0
  Play(L"a");
  EXPECT_EQ(Stream(Last()).frequency, 0);  // 0 asks for the data's own rate
  EXPECT_EQ(m_Manager->GetLength(L"a"), 1000.0f);
}

TEST_F(AudioManagerTest, LoopingSoundWithoutChannelEndsQuietly) {
  Load(L"a", 2);
  m_Audio->failStreams = true;
  int creates = m_Audio->creates;
  unsigned id = Play(L"a", -1);
  EXPECT_NE(id, 0u);
  Step(16);
  Step(16);
  Step(16);
  EXPECT_FALSE(m_Manager->IsSound(id));
  EXPECT_EQ(m_Audio->creates, creates + 1);
  m_Audio->failStreams = false;
  EXPECT_NE(Play(L"a"), 0u);  // nothing was left counted as playing
  EXPECT_NE(Play(L"a"), 0u);
}

TEST_F(AudioManagerTest, FadesRampWithTheTimer) {
  Load(L"a", -1);
  unsigned id = Play(L"a");
  Handle h = Last();
  m_Manager->SetVolume(id, 0, 1000, 0);
  for (int step = 1; step <= 10; ++step) {
    Step(100);
    EXPECT_NEAR(m_Manager->GetVolume(id), 100 - 10 * step, 1e-3) << step;
  }
  EXPECT_EQ(m_Manager->GetVolume(id), 0.0f);
  EXPECT_EQ(Stream(h).volume, 0);

  // A delayed fade waits; one of length 0 jumps once its delay has passed.
  m_Manager->SetVolume(id, 80, 0, 300);
  m_Manager->SetBalance(id, -1, 0, 300);
  Step(200);
  EXPECT_EQ(m_Manager->GetVolume(id), 0.0f);
  EXPECT_EQ(m_Manager->GetBalance(id), 0.0f);
  Step(100);
  EXPECT_EQ(m_Manager->GetVolume(id), 80.0f);
  EXPECT_EQ(m_Manager->GetBalance(id), -1.0f);
  EXPECT_EQ(Stream(h).pan, -100);

  // A balance fade over time, paused with its instance.
  m_Manager->SetBalance(id, 1, 400, 0);
  Step(100);
  EXPECT_NEAR(m_Manager->GetBalance(id), -0.5f, 1e-5);
  m_Manager->Pause(id, true);
  Step(1000);
  EXPECT_NEAR(m_Manager->GetBalance(id), -0.5f, 1e-5);
  m_Manager->Pause(id, false);
  Step(300);
  EXPECT_EQ(m_Manager->GetBalance(id), 1.0f);
  EXPECT_EQ(Stream(h).pan, 100);

  // In game-sized frames, late in the timer's life, a fade still ends on its target.
  for (int i = 0; i < 170; ++i) Step(16);
  for (float target : {50.0f, 0.0f, 30.0f, 80.0f}) {
    m_Manager->SetVolume(id, target, 1000, 0);
    for (int i = 0; i < 70; ++i) Step(16);
    EXPECT_EQ(m_Manager->GetVolume(id), target);
    EXPECT_EQ(Stream(h).volume, static_cast<int>(target));
  }

  // Stop with a fade lowers the volume to 0 and then ends the instance.
  m_Manager->Stop(id, 500);
  Step(250);
  EXPECT_NEAR(m_Manager->GetVolume(id), 40, 1e-3);
  Step(250);
  Step(16);
  EXPECT_FALSE(m_Manager->IsSound(id));
}

TEST_F(AudioManagerTest, StopGroupStopsWithoutFadingTheVolume) {
  Load(L"a", -1, L"voices");
  Load(L"b", -1, L"music");
  unsigned voice = Play(L"a");
  unsigned music = Play(L"b");
  m_Manager->StopGroup(L"voices", 200);
  Step(100);
  EXPECT_EQ(m_Manager->GetVolume(voice), 100.0f);
  Step(100);
  Step(16);
  EXPECT_FALSE(m_Manager->IsSound(voice));
  EXPECT_TRUE(m_Manager->IsSound(music));
}

TEST_F(AudioManagerTest, FinishedInstanceIgnoresChanges) {
  Load(L"a", -1);
  unsigned id = Play(L"a");
  m_Manager->Stop(id, 0);  // the volume drops to 0 at once
  EXPECT_TRUE(m_Manager->SetVolume(id, 50, 0, 0));
  EXPECT_TRUE(m_Manager->SetSpeed(id, 2));
  EXPECT_TRUE(m_Manager->Pause(id, true));
  EXPECT_TRUE(m_Manager->Pause(id, false));
  EXPECT_TRUE(m_Manager->IsSound(id));
  EXPECT_EQ(m_Manager->GetVolume(id), 0.0f);
  EXPECT_EQ(m_Manager->GetSpeed(id), 1.0f);
  Step(16);
  EXPECT_FALSE(m_Manager->IsSound(id));
  EXPECT_FALSE(m_Manager->SetVolume(id, 50, 0, 0));
  EXPECT_EQ(m_Manager->GetVolume(id), 0.0f);
}

TEST_F(AudioManagerTest, TypesLoadedOnAnotherThreadPlayAfterTheNextUpdate) {
  std::thread loader([&] {
    EXPECT_TRUE(m_Manager->LoadSound(L"a", L"sounds", m_File, 2, false));
    EXPECT_TRUE(m_Manager->SetVolume(L"a", 70, 0, 0));
    EXPECT_TRUE(m_Manager->SetConcurrentSoundPlayDelay(L"a", 100));
  });
  loader.join();
  Step(16);
  Step(100);
  unsigned id = Play(L"a");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(Stream(Last()).volume, 70);
}

TEST_F(AudioManagerTest, OnDemandTypesLoadAtTheirFirstPlayAndUnload) {
  const int creates = m_Audio->creates;
  ASSERT_TRUE(m_Manager->LoadSound(L"a", L"sounds", m_File, 3, true));
  EXPECT_EQ(m_Audio->creates, creates);
  EXPECT_EQ(m_Manager->GetLength(L"a"), -1.0f);
  unsigned id = Play(L"a");
  Handle typeStream = Last() - 1;
  EXPECT_EQ(m_Audio->creates, creates + 2);  // the type's stream and the instance's
  EXPECT_EQ(m_Manager->GetLength(L"a"), 1000.0f);
  m_Manager->UnloadAllOnDemandSounds();
  EXPECT_EQ(Stream(typeStream).frees, 1);
  EXPECT_EQ(Stream(Last()).state, ActivePlaying);  // the playing instance keeps its own
  m_Manager->Stop(id, 0);
  Step(16);
  EXPECT_NE(Play(L"a"), 0u);
  EXPECT_EQ(m_Audio->creates, creates + 4);
}

TEST_F(AudioManagerTest, StatisticsListPlayingTypesEveryFiveSeconds) {
  ASSERT_EQ(chdir(m_Dir.c_str()), 0);
  Load(L"click", -1);
  Load(L"idle", -1);
  Play(L"click");
  Play(L"click");
  m_Manager->SetDebugLevel(3);
  Step(16);  // remembers the time
  Step(5000);
  EXPECT_NE(access("sound_stat_A", F_OK), 0);
  Step(16);
  std::ifstream in("sound_stat_A");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "               click 2\n");
  Step(5001);
  EXPECT_EQ(access("sound_stat_B", F_OK), 0);
}

}  // namespace
}  // namespace tarn::sound::test
