/*
 * Tests how a clip object turns its key states into the state it applies. A Probe image object
 * records each state passed to ApplyState, so the fixture's At helper can set a time on a stopped
 * object and read back the result. The first tests cover coefficient wrapping on closed and open
 * paths, keys lying outside a path, and how custom flags and colours move between keys.
 * KeySoundTest attaches an audio manager built on a fake backend and loads one sound type from a
 * temporary file. It then counts the streams the fake creates beyond those made by loading, to
 * check when key sounds start, pause, stop and stay muted.
 */
#include "clips/ClipObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "clips/Clip.h"
#include "clips/ImageObject.h"
#include "core/Settings.h"
#include "core/SettingsGroup.h"
#include "clips/PathObject.h"
#include "platform/Text.h"
#include "sound/AudioManager.h"
#include "support/AnimFixture.h"
#include "support/FakeAudioBackend.h"

namespace tarn::misc::anim {
namespace {

// An image object that remembers the last state shown.
class Probe : public CImageObject {
 public:
  // Records the state before passing it on unchanged, so At can return exactly what was applied
  // for the requested time.
  void ApplyState(const CClipObjectState& state, int keyTime) override {
    shown = state;
    CImageObject::ApplyState(state, keyTime);
  }
  CClipObjectState shown;
};

// Sets only the coefficient, custom flags and colour; every other field keeps the CClipObjectState
// default, so each test varies one thing at a time.
CClipObjectState State(float coef, int custom = 0, graphics::Color color = graphics::Color()) {
  CClipObjectState state;
  state.Coef = coef;
  state.CustomFlags = custom;
  state.Color = color;
  return state;
}

class ClipObjectTest : public test::AnimFixture {
 protected:
  // Two keys at 0 and 1000; the shown state at a time of the stopped object.
  CClipObjectState At(Probe& probe, int time) {
    probe.SetTime(time, true);
    return probe.shown;
  }
};

// From 0.9 to 0.1 the short way passes through 1.0, a distance of 0.2. At 250 ms, a quarter of the
// way, that gives 0.9 + 0.05 = 0.95; at 750 ms it gives 1.05, which wraps to 0.05. A value outside
// 0 to 1 is first taken modulo 1.
TEST_F(ClipObjectTest, CoefficientsTakeTheShorterWayRoundAClosedLoop) {
  struct Case {
    float from, to;
    int time;
    float coef;
  } cases[] = {
      {0.9f, 0.1f, 250, 0.95f},  // forward through 1.0
      {0.9f, 0.1f, 750, 0.05f},
      {0.1f, 0.9f, 250, 0.05f},   // backward through 0.0
      {0.1f, 0.9f, 750, 0.95f},
      {-0.25f, 0.75f, 500, 0.75f},  // -0.25 is 0.75
      {1.5f, 0.5f, 0, 0.5f},        // 1.5 is 0.5
      {1.0f, 1.0f, 0, 1.0f},
      {0.2f, 0.4f, 500, 0.3f},
  };
  for (const Case& c : cases) {
    // A fresh probe for each case, so keys from earlier cases do not add up.
    Probe probe;
    probe.InsertKeyState(0, true, State(c.from), false);
    probe.InsertKeyState(1000, true, State(c.to), false);
    EXPECT_NEAR(At(probe, c.time).Coef, c.coef, 1e-4f) << c.from << " -> " << c.to << " at " << c.time;
  }
}

// With the path opened, the same 0.9 to 0.1 keys take no wrap, and halfway is the plain average
// 0.5.
TEST_F(ClipObjectTest, OnAnOpenPathCoefficientsMoveStraight) {
  CPathObject path;
  path.SetClosed(false);
  Probe probe;
  probe.SetPath(&path);
  probe.InsertKeyState(0, true, State(0.9f), false);
  probe.InsertKeyState(1000, true, State(0.1f), false);
  EXPECT_NEAR(At(probe, 500).Coef, 0.5f, 1e-5f);
}

// A key reached while playing stands where the interpolation towards it ends: a coefficient
// of 1.5 is 0.5 of the path, -0.25 is 0.75, not the path's end or start.
TEST_F(ClipObjectTest, AKeyOutsideThePathStandsWhereItsInterpolationEnds) {
  CPathObject path;
  path.SetClosed(false);
  // Two points from (0,0) to (100,0) make a straight path, so X is 100 times the coefficient: 0.5
  // lands at 50 and 0.75 at 75.
  for (const FloatVector p : {FloatVector(0, 0), FloatVector(100, 0)}) path.GetPathData().AddAbsPoint(p, p, p);
  for (const float coef : {1.5f, -0.25f}) {
    Probe probe;
    probe.SetPath(&path);
    // With snapping, the position follows the path at the coefficient, which is what GetPos().X
    // measures.
    probe.SnapToPath(true);
    probe.InsertKeyState(0, true, State(0.0f), false);
    probe.InsertKeyState(1000, false, State(coef), false);
    probe.SetTime(1000, true);  // stopped: the interpolation at its end
    const float interpolated = probe.GetPos().X;
    EXPECT_NEAR(interpolated, coef < 0 ? 75.0f : 50.0f, 0.1f) << coef;
    // Playing from 0 and moving the full 1000 ms reaches the key through the playing path; the
    // position must equal the stopped evaluation above.
    probe.Play();
    probe.MoveTime(1000, true);  // playing: the key itself is applied
    EXPECT_NEAR(probe.GetPos().X, interpolated, 0.01f) << coef;
  }
}

// Colour arguments are given component by component; the fourth is 300 in both keys so that
// clamping shows.
TEST_F(ClipObjectTest, CustomFlagsActOnlyAtTheKeysAndColoursAreClamped) {
  Probe probe;
  probe.InsertKeyState(0, true, State(0, 2, graphics::Color(255, 0, 100, 300)), false);
  probe.InsertKeyState(1000, true, State(0, 0, graphics::Color(0, 255, 100, 300)), false);
  EXPECT_EQ(At(probe, 0).CustomFlags, 2);  // a single pair, k = 0
  // Between the keys the custom flags take no in-between value.
  EXPECT_EQ(At(probe, 500).CustomFlags, 0);
  // Halfway, 255 and 0 average to 127.5, which comes out as 127; the third component stays 100 and
  // the fourth, 300, is clamped to 255.
  EXPECT_EQ(At(probe, 500).Color, graphics::Color(127, 127, 100, 255));
  EXPECT_EQ(At(probe, 999).FlipFlags, 0);
}

class KeySoundTest : public ClipObjectTest {
 protected:
  // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array rather than a
  // string literal.
  KeySoundTest() {
    char pattern[] = "/tmp/tarn-clipsound-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    m_Dir = pattern;
    std::ofstream(m_Dir + "/bounce.ogg") << "never read";
    // Registers the sound type bounce; the volume of 80 set next is the value that unmuting
    // restores in the second sound test.
    EXPECT_TRUE(audio.LoadSound(L"bounce", L"sounds", platform::Utf8ToWide(m_Dir + "/bounce.ogg"), -1, false));
    audio.SetVolume(L"bounce", 80, 0, 0);
    // The audio manager is set statically for all clip objects, so the destructor clears it before
    // this fixture's manager is destroyed.
    CClipObject::SetAudioManager(&audio);
    // Loading may already create streams in the fake; tests compare creates - loaded so that only
    // key sounds are counted.
    loaded = fake->creates;
  }
  ~KeySoundTest() override {
    CClipObject::SetAudioManager(nullptr);
    std::system(("rm -rf '" + m_Dir + "'").c_str());
  }
  // Each frame advances 16 ms, lets the audio manager process, then updates the object; 130 frames
  // cover 2080 ms.
  void Run(CClipObject& object, int frames) {
    for (int i = 0; i < frames; ++i) {
      Frame(16);
      audio.Update();
      object.UpdateState();
    }
  }

  // Declared before audio because members are built in declaration order, and the backend is made
  // from this shared fake.
  std::shared_ptr<sound::test::FakeAudio> fake = std::make_shared<sound::test::FakeAudio>();
  sound::CAudioManager audio{timeManager.AttachTimer(L"AudioManager", nullptr),
                             std::make_unique<sound::test::CFakeAudioBackend>(fake), clock};
  int loaded = 0;  // streams made by loading the sound type

 private:
  std::string m_Dir;
};

TEST_F(KeySoundTest, AKeySoundPlaysOncePerPass) {
  CImageObject object;
  object.InsertKeyState(0, false, CClipObjectState(), false);
  object.InsertKeyState(500, false, CClipObjectState(), false);
  object.InsertKeyState(1000, false, CClipObjectState(), false);
  object.SetSound(500, "bounce");
  object.SetSound(700, "bounce");  // no key there: never plays
  object.SetSound(0, "unknown");   // starts nothing and is not remembered
  object.SetAnimationType(AnimationTypeLoop);
  object.Play();
  Run(object, 130);  // 2080 ms: two passes
  // Only the key at 500 has a known sound, and it starts once in each of the two passes.
  EXPECT_EQ(fake->creates - loaded, 2);
  EXPECT_LE(object.GetStartedSounds().size(), 2u);
}

TEST_F(KeySoundTest, StopPauseAndMutingReachTheStartedSounds) {
  CImageObject object;
  object.InsertKeyState(0, false, CClipObjectState(), false);
  object.InsertKeyState(1000, false, CClipObjectState(), false);
  object.SetSound(0, "bounce");
  object.Play();
  Run(object, 1);
  ASSERT_EQ(object.GetStartedSounds().size(), 1u);
  // The one stream started by the key at 0; the volume and stream state checks below go through
  // it.
  const unsigned id = object.GetStartedSounds()[0];
  object.DisableSounds(true);
  // Muting sets the stream's volume to 0, and unmuting brings back the type's volume of 80.
  EXPECT_EQ(audio.GetVolume(id), 0.0f);
  object.DisableSounds(false);
  EXPECT_EQ(audio.GetVolume(id), 80.0f);
  object.Pause();
  EXPECT_EQ(fake->Stream(fake->last).state, platform::audio::ActivePaused);
  object.Play();
  EXPECT_EQ(fake->Stream(fake->last).state, platform::audio::ActivePlaying);

  std::unique_ptr<CClipObject> clone(object.Clone());
  // The clone carries the same started ids, so it can act on the stream the source started.
  EXPECT_EQ(clone->GetStartedSounds(), object.GetStartedSounds());
  clone->Stop();  // stops the instance the source started, without a fade
  EXPECT_EQ(fake->Stream(fake->last).state, platform::audio::ActiveStopped);

  // Muted before stopping and playing again, so passing the key at 0 a second time adds no stream
  // to the single one counted.
  object.DisableSounds(true);
  object.Stop();
  object.Play();
  Run(object, 2);
  EXPECT_EQ(fake->creates - loaded, 1);  // no key sound starts while muted
}

TEST_F(KeySoundTest, StatesThatAreNoKeysNeverSound) {
  CImageObject object;
  object.InsertKeyState(0, true, CClipObjectState(), false);
  object.InsertKeyState(1000, false, CClipObjectState(), false);
  object.SetSound(-1, "bounce");  // -1 is what interpolated and stopped states come with
  object.Play();
  Run(object, 30);  // interpolating all the way
  object.Stop();
  // A direct evaluation also carries key -1, so it must not start the sound either.
  object.SetTime(500, true);  // evaluated directly
  EXPECT_EQ(fake->creates - loaded, 0);
}

TEST_F(KeySoundTest, AMutedClipLoadedAgainWithoutResetStaysMuted) {
  const std::string xml =
      "<?xml version=\"1.0\"?><Clip w=\"10\" h=\"10\"><image vis=\"true\">"
      "<kp t=\"0\"/><kp t=\"1000\"/><sd k=\"0\" id=\"bounce\"/></image></Clip>";
  core::CSettings file;
  ASSERT_TRUE(file.ParseXml(xml.data(), xml.size()));
  const core::CSettingsGroup& definition = *file.GetFirstChildRef();

  CClip clip;
  // The first load resets; per the comment further down, a reset is what unmutes.
  clip.Load(definition, true);
  clip.DisableSounds(true);
  clip.Load(definition, false);  // what a reload of the clips does
  EXPECT_TRUE(clip.IsSoundsDisabled());
  // Three 16 ms frames pass the key at 0 while muted.
  for (int i = 0; i < 3; ++i) {
    Frame(16);
    clip.Update();
  }
  EXPECT_EQ(fake->creates - loaded, 0);
  clip.Load(definition, true);  // a reset unmutes
  Frame(16);
  clip.Update();
  // After the reset, one frame past the key at 0 starts exactly one stream.
  EXPECT_EQ(fake->creates - loaded, 1);
}

}  // namespace
}  // namespace tarn::misc::anim
