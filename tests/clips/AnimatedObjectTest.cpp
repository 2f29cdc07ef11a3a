#include "clips/AnimatedObject.h"

#include <gtest/gtest.h>

#include <vector>

#include "clips/ClipObjectState.h"
#include "support/AnimFixture.h"

namespace tarn::misc::anim {
namespace {

// Records every state shown: its x position and the key time it came with.
class Recorder : public CAnimatedObject<CClipObjectState> {
 public:
  void Interpolate(float k, CClipObjectState& out) override {
    out.Pos.X = PreviousKey()->State.Pos.X + (NextKey()->State.Pos.X - PreviousKey()->State.Pos.X) * k;
  }
  void ApplyState(const CClipObjectState& state, int keyTime) override {
    x = state.Pos.X;
    if (keyTime != -1) keys.push_back(keyTime);
    ++applied;
  }
  void Key(int time, float x, bool interpolate) {
    CClipObjectState state;
    state.Pos.X = x;
    ASSERT_TRUE(InsertKeyState(time, interpolate, state, false));
  }

  float x = -1;
  std::vector<int> keys;
  int applied = 0;
};

class AnimatedObjectTest : public test::AnimFixture {
 protected:
  // Keys at 0, 1000 and 2000 with x 0, 100 and 300; the middle one does not interpolate.
  void ThreeKeys() {
    object.Key(0, 0, true);
    object.Key(1000, 100, false);
    object.Key(2000, 300, true);
  }
  void Run(int frames, double step) {
    for (int i = 0; i < frames; ++i) {
      Frame(step);
      object.UpdateState();
    }
  }
  Recorder object;
};

TEST_F(AnimatedObjectTest, LoopAppliesEveryKeyOncePerPassAndBothEndsAtTheWrap) {
  ThreeKeys();
  object.SetAnimationType(AnimationTypeLoop);
  object.Play();
  Run(260, 16);  // 4160 ms
  EXPECT_EQ(object.keys, (std::vector<int>{0, 1000, 2000, 0, 1000, 2000, 0}));
}

TEST_F(AnimatedObjectTest, PingPongWalksBackThroughTheKeys) {
  ThreeKeys();
  object.SetAnimationType(AnimationTypePingPong);
  EXPECT_EQ(object.GetPeriodTime(), 4000);
  object.Play();
  Run(260, 16);
  EXPECT_EQ(object.keys, (std::vector<int>{0, 1000, 2000, 1000, 0}));  // 0 once at the turn
}

TEST_F(AnimatedObjectTest, OnceAppliesOnlyTheKeysOfTheLastMomentsAfterAJump) {
  object.Key(0, 0, false);
  object.Key(1000, 1, false);
  object.Key(4850, 2, false);
  object.Key(5000, 3, false);
  object.Play();
  Run(1, 100);
  EXPECT_EQ(object.keys, (std::vector<int>{0}));
  object.MoveTime(5000, true);
  EXPECT_EQ(object.keys, (std::vector<int>{0, 4850, 5000}));
  Run(10, 100);  // stays on the last key, still playing
  EXPECT_EQ(object.keys.size(), 3u);
  EXPECT_EQ(object.GetAnimationState(), AnimationStatePlaying);
  EXPECT_FLOAT_EQ(object.x, 3);
}

TEST_F(AnimatedObjectTest, MovingTheTimeBackShowsTheStateAtTheNewTime) {
  object.Key(0, 0, true);
  object.Key(1000, 100, true);
  object.Key(2000, 300, false);
  object.Play();
  Run(94, 16);  // 1504 ms, between the keys at 1000 and 2000
  object.MoveTime(500, true);
  EXPECT_FLOAT_EQ(object.x, 50) << "halfway from the key at 0 to the one at 1000, not beyond either";
  Run(200, 16);  // past the end of the once animation
  EXPECT_FLOAT_EQ(object.x, 300);
  object.MoveTime(500, true);
  EXPECT_FLOAT_EQ(object.x, 50);
  object.keys.clear();
  Run(33, 16);  // 1028 ms: the animation runs on from there
  EXPECT_EQ(object.keys, (std::vector<int>{1000}));
}

TEST_F(AnimatedObjectTest, AFarJumpInALoopCostsOnePass) {
  object.Key(0, 0, false);
  object.Key(2, 1, false);
  object.SetAnimationType(AnimationTypeLoop);
  object.Play();
  object.UpdateState();
  object.MoveTime(2000000000, true);  // a walk key by key would take a billion steps
  EXPECT_FLOAT_EQ(object.x, 0);
}

struct PlayCase {
  AnimationTypes type;
  AnimationDirections direction;
  int time;
  float x;
};

TEST_F(AnimatedObjectTest, PlayingShowsTheKeyPassedOrItsInterpolation) {
  const PlayCase cases[] = {
      {AnimationTypeOnce, AnimationDirectionForward, 500, 50},
      {AnimationTypeOnce, AnimationDirectionForward, 1500, 100},  // the key passed holds
      {AnimationTypeOnce, AnimationDirectionForward, 2500, 300},
      {AnimationTypeOnce, AnimationDirectionBackward, 500, 200},
      {AnimationTypeLoop, AnimationDirectionForward, 2500, 50},
      {AnimationTypeLoop, AnimationDirectionForward, 4000, 0},
      {AnimationTypePingPong, AnimationDirectionForward, 2500, 200},
      {AnimationTypePingPong, AnimationDirectionForward, 3500, 100},
  };
  for (const PlayCase& c : cases) {
    Recorder o;
    o.Key(0, 0, true);
    o.Key(1000, 100, false);
    o.Key(2000, 300, true);
    o.SetAnimationType(c.type);
    o.SetAnimationDirection(c.direction);
    o.Play();
    for (int t = 0; t < c.time; t += 50) {
      Frame(50);
      o.UpdateState();
    }
    EXPECT_FLOAT_EQ(o.x, c.x) << "type " << c.type << " direction " << c.direction << " at " << c.time;
  }
}

TEST_F(AnimatedObjectTest, SetTimeWhilePlayingTakesKeysBeforeItAsApplied) {
  ThreeKeys();
  object.Play();
  object.SetTime(1500, true);
  EXPECT_EQ(object.applied, 0);  // the key at 1000 counts as passed and does not interpolate
  object.SetTime(1000, true);
  EXPECT_EQ(object.keys, (std::vector<int>{1000}));
}

TEST_F(AnimatedObjectTest, StoppedObjectsAreEvaluatedDirectlyWithoutSounds) {
  ThreeKeys();
  object.SetTime(1500, true);
  EXPECT_FLOAT_EQ(object.x, 200);  // between 100 and 300 whatever the keys' flags
  object.SetTime(2500, true);
  EXPECT_FLOAT_EQ(object.x, 300);
  EXPECT_TRUE(object.keys.empty());
  EXPECT_EQ(object.GetAnimationState(), AnimationStateStopped);
}

// Keys at the ends of int's range: the time into the span is worked out without overflow.
TEST_F(AnimatedObjectTest, AStoppedObjectBetweenKeysAtTheEndsOfTheRangeInterpolates) {
  object.Key(-2147483647 - 1, 0, true);
  object.Key(2000, 300, true);
  object.SetTime(0, true);
  EXPECT_NEAR(object.x, 300.0f * 2147483648.0f / 2147485648.0f, 0.01f);
}

TEST_F(AnimatedObjectTest, PlayFromPauseContinuesAndShowsTheKeyAtThatTimeWithoutSoundingItAgain) {
  ThreeKeys();
  object.Play();
  object.SetTime(1000, true);
  object.Pause();
  Run(5, 100);  // the paused timer does not move
  EXPECT_EQ(object.keys, (std::vector<int>{1000}));
  const int applied = object.applied;
  object.Play();
  object.UpdateState();
  EXPECT_EQ(object.applied, applied + 1);  // shown again ...
  EXPECT_EQ(object.keys, (std::vector<int>{1000}));  // ... as no key: its sound played once
  Run(11, 100);
  EXPECT_EQ(object.keys, (std::vector<int>{1000, 2000}));
  object.Stop();
  EXPECT_EQ(object.GetAnimationState(), AnimationStateStopped);
  Run(1, 100);
  object.Play();
  object.UpdateState();
  EXPECT_EQ(object.keys.back(), 0);  // a stopped object restarts at 0
}

// A clip loaded and paused at once shows its first key, with its sound, before it plays.
TEST_F(AnimatedObjectTest, AnObjectPausedAtItsStartSoundsItsFirstKeyOnce) {
  for (const bool single : {false, true}) {
    Recorder o;
    o.Key(0, 0, true);
    if (!single) o.Key(1000, 100, false);
    o.Play();
    o.Pause();
    for (int i = 0; i < 3; ++i) {
      Frame(16);
      o.UpdateState();
    }
    o.Play();
    for (int i = 0; i < 70; ++i) {
      Frame(16);
      o.UpdateState();
    }
    EXPECT_EQ(o.keys, single ? std::vector<int>{0} : (std::vector<int>{0, 1000})) << "single " << single;
  }
}

TEST_F(AnimatedObjectTest, GetTimeWrapsWithinThePeriod) {
  object.Key(0, 0, false);
  object.Key(1000, 1, false);
  object.SetAnimationType(AnimationTypeLoop);
  const std::pair<int, int> cases[] = {{0, 0}, {2000, 1000}, {2500, 500}, {999, 999}};
  for (auto [timer, expected] : cases) {
    object.SetTime(timer, false);
    EXPECT_EQ(object.GetTime(), expected) << timer;
  }
  object.SetAnimationType(AnimationTypePingPong);
  object.SetTime(1500, false);
  EXPECT_EQ(object.GetTime(), 500);
  object.SetAnimationDirection(AnimationDirectionBackward);
  EXPECT_EQ(object.GetTime(), 500);
  object.SetTime(300, false);
  EXPECT_EQ(object.GetTime(), 700);
}

TEST_F(AnimatedObjectTest, KeyOperationsKeepTheListOrderedAndRefuseBadValues) {
  ThreeKeys();
  CClipObjectState state;
  EXPECT_FALSE(object.InsertKeyState(1000, true, state, false));
  EXPECT_TRUE(object.InsertKeyState(1500, true, state, false));
  EXPECT_EQ(object.EnumKeyStates(), 4u);
  EXPECT_EQ(object.GetKeyStateList()[2].Time, 1500);
  EXPECT_TRUE(object.DeleteKeyState(object.FindKeyState(1500), false));
  Recorder::KeyState outside;
  EXPECT_FALSE(object.DeleteKeyState(&outside, false));
  EXPECT_EQ(object.FindKeyState(42), nullptr);
  object.SetAnimationType(3);
  object.SetAnimationDirection(2);
  EXPECT_EQ(object.GetAnimationType(), AnimationTypeOnce);
  EXPECT_EQ(object.GetAnimationDirection(), AnimationDirectionForward);
  object.ClearKeyStates();
  EXPECT_EQ(object.GetPeriodTime(), 0);
  object.SetTime(500, true);
  EXPECT_EQ(object.applied, 0);
}

// Scripts can change a key's Time in place (FindKeyState, the key iterator).
TEST_F(AnimatedObjectTest, AKeyWhoseTimeAScriptChangesTakesItsPlaceInTimeOrder) {
  ThreeKeys();
  object.SetAnimationType(AnimationTypeLoop);
  object.FindKeyState(2000)->Time = 500;
  object.Play();
  Run(66, 16);  // 1056 ms
  ASSERT_EQ(object.keys, (std::vector<int>{0, 500, 1000, 0}));
  EXPECT_EQ(object.GetKeyStateList()[1].State.Pos.X, 300);

  // Two keys at one time: the first in the list stays, and the walk still ends.
  object.FindKeyState(1000)->Time = 0;
  object.keys.clear();
  Run(40, 16);
  EXPECT_EQ(object.EnumKeyStates(), 2u);
  EXPECT_EQ(object.keys, (std::vector<int>{500, 0}));
}

TEST_F(AnimatedObjectTest, ACopyRunsOnItsOwnClockFromWhereTheSourceStood) {
  ThreeKeys();
  object.Play();
  object.SetTime(500, true);
  Recorder copy(object);
  object.Pause();
  Run(1, 100);
  copy.UpdateState();
  EXPECT_FLOAT_EQ(copy.x, 60);
  EXPECT_EQ(object.GetKeyStateList().size(), copy.GetKeyStateList().size());
}

}  // namespace
}  // namespace tarn::misc::anim
