// The manager over the real mixer, on files written here, rendered by hand.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <vector>

#include "core/TimeManager.h"
#include "platform/Text.h"
#include "platform/audio/AudioMixer.h"
#include "sound/AudioManager.h"

namespace tarn::sound {
namespace {

// Tests the sound manager over a real mixer in manual output mode, where the test itself renders
// output in 441-frame slices of 10 ms and updates the manager after each slice. SetUp writes half
// a second of mono 16-bit WAV into a fresh temporary folder, and TearDown drops the manager before
// deleting that folder.
constexpr int Rate = 22050;

class AudioManagerMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarn-sound-mix-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Dir = pattern;
    std::string path = m_Dir + "/half.wav";
    SF_INFO info{};
    info.samplerate = Rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // Rate / 2 samples is half a second of data, which is why GetLength reports 500 ms.
    std::vector<float> samples(Rate / 2, 0.25f);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    m_File = platform::Utf8ToWide(path);
  }
  void TearDown() override {
    // The manager, and the mixer handed to it, go before the folder holding the file is removed.
    m_Manager.reset();
    std::system(("rm -rf '" + m_Dir + "'").c_str());
  }

  platform::audio::CAudioMixer& Mixer() {
    return static_cast<platform::audio::CAudioMixer&>(*m_Manager->GetLibrary().GetBackend());
  }
  // Output frames rendered until the instance is gone (frames of 10 ms, one update each).
  std::size_t FramesUntilGone(unsigned id) {
    std::vector<float> out(441 * 2);
    std::size_t frames = 0;
    // The cap of ten seconds of output ends the loop even if the instance never finishes.
    while (m_Manager->IsSound(id) && frames < 44100 * 10) {
      Mixer().Render(out.data(), 441);
      frames += 441;
      m_Manager->Update();
    }
    return frames;
  }

  std::string m_Dir;
  std::wstring m_File;
  platform::CManualClock m_Clock;
  core::CTimeManager m_Time{m_Clock};
  std::unique_ptr<CAudioManager> m_Manager = std::make_unique<CAudioManager>(
      m_Time.AttachTimer(L"AudioManager", nullptr),
      std::make_unique<platform::audio::CAudioMixer>(platform::audio::OutputKind::Manual));
};

TEST_F(AudioManagerMixerTest, SpeedZeroPlaysAtTheDataRateAndRepeatsCount) {
  for (int maxConcurrent : {1, 4}) {
    SCOPED_TRACE(maxConcurrent);
    std::wstring id = L"half" + std::to_wstring(maxConcurrent);
    ASSERT_TRUE(m_Manager->LoadSound(id, L"sounds", m_File, maxConcurrent, false));
    EXPECT_NEAR(m_Manager->GetLength(id), 500.0f, 1e-3);
    m_Manager->SetSpeed(id, 0);
    // Speed 0 plays at the data's own rate, so 500 ms takes 50 slices of 441, or 22050 frames; the
    // tolerance allows for updates lagging a slice or two.
    std::size_t frames = FramesUntilGone(m_Manager->Play(id, -2, 100, -2, -2, -2));
    EXPECT_NEAR(frames, 22050, 2 * 441);
    // Twice at double speed takes as long as once at the data's rate.
    frames = FramesUntilGone(m_Manager->Play(id, -2, 100, -2, 2, 2));
    // Two passes of 250 ms each at double speed also make 22050 frames; one extra slice of slack
    // covers the restart.
    EXPECT_NEAR(frames, 22050, 3 * 441);
  }
}

TEST_F(AudioManagerMixerTest, CorruptFileIsNotRegistered) {
  std::string bad = m_Dir + "/bad.ogg";
  FILE* f = fopen(bad.c_str(), "w");
  fputs("OggS but nothing more", f);
  fclose(f);
  // A file that fails to load is refused both for a single-instance type and for a multi-instance
  // type.
  for (int maxConcurrent : {1, 3}) {
    EXPECT_FALSE(
        m_Manager->LoadSound(L"bad", L"g", platform::Utf8ToWide(bad), maxConcurrent, false));
    EXPECT_FALSE(m_Manager->IsSound(L"bad"));
  }
  EXPECT_EQ(m_Manager->Play(L"bad", -2, -2, -2, -2, -2), 0u);
}

}  // namespace
}  // namespace tarn::sound
