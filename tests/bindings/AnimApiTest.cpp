// The table "anim" of "misc": clips loaded from a definition file, their objects, key
// states and paths, and the constants.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Fixture.h"
#include "clips/AnimTimers.h"
#include "clips/ClipManager.h"
#include "core/TimeManager.h"
#include "platform/Clock.h"

namespace tarn::bindings::test {
namespace {

// One clip "demo", 200 by 100, holding an image object "ball" with key states at times 0 and 1000
// and a text object "label". The tests below depend on these ids, this size, two key states and
// the period of 1000.
const char kDemoClip[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Clip id="demo" x="0" y="0" w="200" h="100">
  <image id="ball" vis="true" i_id="none" p="10 20" py="-8 -8 8 -8 8 8 -8 8">
    <kp t="0" itpl="true" p="0 0"/>
    <kp t="1000" p="100 0"/>
  </image>
  <text id="label" vis="true" tx="Hello"/>
</Clip>)";

// A working folder with one clip definition, and clip timers on a hand-stepped clock.
class AnimApiTest : public ScriptTest {
 protected:
  // The definition file is written and the working directory switched before ScriptTest::SetUp
  // makes the script host. The clip timers are pointed at this fixture's time manager, so scripts
  // load "demo" from this folder and their clips advance only through Frame.
  void SetUp() override {
    // The process id and the test name make the folder unique for each process and each test.
    // TearDown deletes the whole folder.
    folder = std::filesystem::temp_directory_path() /
             ("tarn_bindings_anim_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder / "clips");
    // The definition is written in binary mode, so its bytes reach the file as they stand in
    // kDemoClip.
    std::ofstream(folder / "clips" / "demo.xml", std::ios::binary) << kDemoClip;
    // The previous directory is kept so that TearDown can leave the folder before removing it.
    oldFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    misc::anim::SetTimeManager(&timeManager);
    ScriptTest::SetUp();
  }
  // TearDown undoes SetUp in reverse order. The host goes first, then the clip timers stop
  // pointing at timeManager, which is about to be destroyed, and the old directory comes back
  // before the folder is deleted.
  void TearDown() override {
    ScriptTest::TearDown();
    misc::anim::SetTimeManager(nullptr);
    std::filesystem::current_path(oldFolder);
    std::filesystem::remove_all(folder);
    // The reload runs after the old directory is restored, so the clip manager no longer holds
    // this folder's "demo".
    misc::anim::CClipManager::Instance().LoadClips();  // forget this folder's definitions
  }
  // Frame moves the manual clock and then lets the time manager pass the elapsed time on. For
  // example, Frame(250) right after a load brings a playing ball to time 250.
  void Frame(double ms) {
    clock.Advance(ms);
    timeManager.Update();
  }

  std::filesystem::path folder;
  std::filesystem::path oldFolder;
  // The clock changes only when Frame advances it.
  platform::CManualClock clock{1000.0};
  // timeManager is declared after clock, so it is constructed after the clock it reads and
  // destroyed before it.
  core::CTimeManager timeManager{clock};
};

// Each class constant and each GetClassType result is checked as the text tostring gives it. An
// absent key reads as "nil".
TEST_F(AnimApiTest, ConstantsAreNumbersOfTheirClassTables) {
  struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      {"tarn.misc.anim.CClip.FlipVertical", "2"},
      {"tarn.misc.anim.CClipObject.AnimationStatePaused", "1"},
      {"tarn.misc.anim.CClipObject.AnimationTypeLoop", "1"},
      {"tarn.misc.anim.CClipObject.AnimationTypePingPong", "2"},
      {"tarn.misc.anim.CClipObject.AnimationDirectionBackward", "1"},
      {"tarn.misc.anim.CClipObject.FlipHorizontal", "1"},
      {"tarn.misc.anim.CTextObject.TextFlagAnchorVCenter", "1024"},
      {"tarn.misc.anim.CTextObject.TextFlagWordBreak", "4096"},
      {"tarn.misc.anim.CParticleObject.CustomFlagStop", "4"},
      // The key of "play once" carries the byte 0xF1 in place of the Latin c.
      {"tarn.misc.anim.CClipObject['AnimationTypeOn\xF1" "e']", "0"},
      {"tarn.misc.anim.CClipObject.AnimationTypeOnce", "nil"},
      {"type(tarn.misc.anim.CClipObject.AnimationTypeLoop)", "number"},
      {"tarn.misc.anim.CClipViewObject.GetClassType()", "clip"},
      {"tarn.misc.anim.CTextObject.GetClassType()", "text"},
      {"tarn.misc.anim.CImageObject.GetClassType()", "image"},
      {"tarn.misc.anim.CParticleObject.GetClassType()", "particle"},
      {"tarn.misc.anim.CPathObject.GetClassType()", "path"},
  };
  // The expression is streamed into a failure, so a failing case names its own row.
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

// Trace: Frame(250) brings the ball to 250. Pausing keeps it at 250 through another 250 ms.
// SetTime(800) then Play, plus 100 ms, gives 900.
TEST_F(AnimApiTest, AClipFromADefinitionFilePlaysPausesAndSeeks) {
  ASSERT_TRUE(Run(R"(
    local anim = tarn.misc.anim
    anim.CClip.ReloadClips()
    assert(anim.CClip.GetClipsInfo().GetChild('Clips', false).EnumChildren('Clip') == 1)
    clip = anim.CClip()
    clip.Load('demo')
    local view = clip.GetViewSize()
    assert(view.X == 200 and view.Y == 100)
    ball = clip.FindObject('ball')
    assert(ball.GetType() == anim.CImageObject.GetClassType(), 'found as a clip object, answers as an image')
    assert(tostring(ball.GetId()) == 'ball' and tostring(clip.FindObject('label').GetType()) == 'text')
    assert(clip.FindObject('nobody') == nil)
    assert(ball.GetPeriodTime() == 1000 and ball.EnumKeyStates() == 2)
    assert(ball.GetAnimationState() == anim.CClipObject.AnimationStatePlaying)
    local times = {}
    local it = ball.GetKeyStates()
    while not it.IsEnd() do
      times[#times + 1] = it.Get().Time
      it.Next()
    end
    assert(#times == 2 and times[1] == 0 and times[2] == 1000)
  )")) << LastError();
  // The clip plays from the moment it is loaded, so this frame's 250 ms show up in the ball's
  // time.
  Frame(250);
  ASSERT_TRUE(Run(R"(
    assert(ball.GetTime() == 250)
    clip.Pause()
    assert(ball.GetAnimationState() == tarn.misc.anim.CClipObject.AnimationStatePaused)
  )")) << LastError();
  // This frame comes after clip.Pause(), so the ball's time must not move.
  Frame(250);
  ASSERT_TRUE(Run(R"(
    assert(ball.GetTime() == 250, 'a paused clip keeps its time')
    clip.SetTime(800)
    assert(ball.GetTime() == 800)
    clip.Play()
  )")) << LastError();
  // The clip was seeked to 800 and played again, so these 100 ms bring it to 900.
  Frame(100);
  EXPECT_EQ(Eval("ball.GetTime()"), "900");
  // The object FindObject gives is the clip's own, to hide, move, stop, restart and seek.
  ASSERT_TRUE(Run(R"(
    local anim = tarn.misc.anim
    ball.SetVisible(false)
    assert(not ball.IsVisible())
    ball.SetPos(tarn.misc.FloatVector(3, 4))
    assert(ball.GetPos().X == 3)
    ball.Stop()
    assert(ball.GetAnimationState() == anim.CClipObject.AnimationStateStopped and ball.GetTime() == 0)
    ball.Play()
    ball.MoveTime(400, true)
    assert(ball.GetTime() == 400)
    clip.MoveTime(600)
    assert(ball.GetTime() == 600)
  )")) << LastError();
  // Draw with a nil renderer must fail as a reported error, for the clip and for its object alike.
  EXPECT_FALSE(Run("clip.Draw(nil)"));
  EXPECT_FALSE(Run("ball.Draw(nil)"));
}

// Load takes either an id or a settings group from GetClipsInfo. An id alone plays like passing
// true. An unknown id leaves the clip with no objects, and loading again into the same clip
// replaces what it held.
TEST_F(AnimApiTest, LoadWithOnlyAnIdStartsTheClipAsWithTrue) {
  ASSERT_TRUE(Run(R"(
    local anim = tarn.misc.anim
    anim.CClip.ReloadClips()
    local a, b = anim.CClip(), anim.CClip()
    a.Load('demo')
    b.Load('demo', true)
    for _, clip in ipairs({a, b}) do
      local ball = clip.FindObject('ball')
      assert(ball.GetAnimationState() == anim.CClipObject.AnimationStatePlaying)
      assert(ball.GetPeriodTime() == 1000 and clip.FindObject('label') ~= nil)
    end
    local empty = anim.CClip()
    empty.Load('nobody')
    assert(empty.FindObject('ball') == nil)
    local definition = anim.CClip.GetClipsInfo().GetChild('Clips', false).GetChild('Clip', false)
    empty.Load(definition)
    assert(empty.FindObject('ball').GetAnimationState() == anim.CClipObject.AnimationStatePlaying)
    empty.Load(definition, false)
    assert(empty.FindObject('label') ~= nil)
  )")) << LastError();
}

// Objects built by scripts rather than by a clip. InsertKeyState refuses a second key at time 500.
// With keys at 0 and 500 and ping-pong animation, the period reads back as 1000. Cast to the base
// class, the object still answers "image".
TEST_F(AnimApiTest, ObjectsMadeByScriptsTakeKeyStatesAndDispatchToTheirKind) {
  EXPECT_TRUE(Run(R"(
    local anim = tarn.misc.anim
    local o = anim.CImageObject('none')
    assert(tostring(o.GetImageId()) == 'none')
    local state = anim.CClipObjectState()
    state.Pos = tarn.misc.FloatVector(5, 6)
    assert(o.InsertKeyState(0, true, state, false))
    assert(o.InsertKeyState(500, false, anim.CClipObjectState(), false))
    assert(not o.InsertKeyState(500, false, state, false), 'one key per time')
    o.SetAnimationType(anim.CClipObject.AnimationTypePingPong)
    assert(o.GetAnimationType() == 2 and o.GetPeriodTime() == 1000)
    assert(o.FindKeyState(0).State.Pos.Y == 6)
    assert(o.DeleteKeyState(o.FindKeyState(500), false) and o.EnumKeyStates() == 1)
    assert(o.FindKeyState(500) == nil)
    local base = __cast(o, 'tarn.misc.anim.CClipObject')
    assert(base.GetType() == 'image')
    o.SetVisible(false)
    assert(not o.IsVisible())

    local text = anim.CTextObject()
    text.SetText('Hi')
    assert(tostring(text.GetText()) == 'Hi')
    text.AddTextFlags(anim.CTextObject.TextFlagAnchorLeft)
    assert(tarn.misc.BitwiseAnd(text.GetTextFlags(), 64) == 64)
    local insets = anim.CTextObject.Insets(1, 2, 3, 4)
    text.SetInsets(insets)
    assert(text.GetInsets().Bottom == 4 and anim.CTextObject.Insets().Left == 5)

    local view = anim.CClipViewObject('demo')
    assert(tostring(view.GetClipId()) == 'demo' and view.GetType() == 'clip')
    local particle = anim.CParticleObject()
    particle.SetAdvanceTime(40)
    assert(particle.GetAdvanceTime() == 40 and particle.IsFixEmitter())
  )")) << LastError();
}

// ControlPoints(i) gives the point's own vector: an index past the two control points yields V(0,
// 0), and assigning to a field changes the point. Copying a Point carries the changed control
// points. GetCoefByPos writes its offset into the vector passed in.
TEST_F(AnimApiTest, PathPointsAndControlPoints) {
  EXPECT_TRUE(Run(R"(
    local anim = tarn.misc.anim
    local V = tarn.misc.FloatVector
    local p = anim.CPath.Point(V(1, 2), V(3, 4), V(5, 6))
    assert(p.Pos == V(1, 2))
    assert(p.ControlPoints(0) == V(3, 4) and p.ControlPoints(1) == V(5, 6))
    assert(p.ControlPoints(5) == V(0, 0))
    p.ControlPoints(1).X = 7
    assert(p.ControlPoints(1).X == 7, 'control points change in place')
    local copy = anim.CPath.Point(p)
    assert(copy.ControlPoints(1).X == 7)

    local path = anim.CPath()
    path.AddAbsPoint(V(0, 0), V(0, 0), V(0, 0))
    path.AddAbsPoint(V(10, 0), V(10, 0), V(10, 0))
    assert(path.EnumPoints() == 2 and path.GetPointNum(path.GetPoint(1)) == 1)
    local count = 0
    local it = path.GetPoints()
    while not it.IsEnd() do count = count + 1; it.Next() end
    assert(count == 2)
    local offset = V(0, 0)
    local coef = path.GetCoefByPos(V(5, 1), offset)
    assert(coef > 0 and coef < 1 and offset.Y ~= 0, 'the offset is written into the argument')
    assert(path.GetPointByPos(V(10, 0), offset) ~= nil)
    local object = anim.CPathObject(path)
    assert(object.GetPathData().EnumPoints() == 2 and object.GetType() == 'path')
    object.GetPathData().SetClosed(false)
    assert(not object.IsClosed())
  )")) << LastError();
}

// A walk over a path's points that deletes some as it goes: after a deletion the iterator
// reads the point now at its place, a kept one past the end is at the end, and a deleted
// point it gave is an error.
TEST_F(AnimApiTest, PathPointsDeletedDuringAWalk) {
  // Trace over points at x 0, 10, 20, 30, 40. 0 is deleted and the iterator reads 10, which is
  // kept, so Next. 20 is deleted and it reads 30, then Next. 40 is deleted and the walk is at its
  // end. Points 10 and 30 remain, and a second iterator on 30 is at the end once both are gone.
  EXPECT_TRUE(Run(R"(
    local anim = tarn.misc.anim
    local V = tarn.misc.FloatVector
    path = anim.CPath()
    for x = 0, 40, 10 do path.AddAbsPoint(V(x, 0), V(x, 0), V(x, 0)) end
    local function x(point) return math.floor(path.GetLocation().GetAbsPos(point.Pos).X + 0.5) end
    local seen = {}
    local it = path.GetPoints()
    first = it.Get()
    while not it.IsEnd() do
      local point = it.Get()
      seen[#seen + 1] = x(point)
      if x(point) % 20 == 0 then path.DeletePoint(point) else it.Next() end
    end
    assert(table.concat(seen, ',') == '0,10,20,30,40', table.concat(seen, ','))
    assert(path.EnumPoints() == 2 and x(path.GetPoint(1)) == 30)
    kept = path.GetPoints()
    kept.Next()
    path.DeletePoint(path.GetPoint(0))
    path.DeletePoint(path.GetPoint(0))
    assert(kept.IsEnd() and path.EnumPoints() == 0)
  )")) << LastError();
  // first holds the point at x 0, deleted in the walk. Its field access reports a destroyed
  // object, with the chunk position stripped by Message.
  EXPECT_EQ(Eval("first.Pos"), "error: tarn.misc.anim.CPath.Point.Pos: the object was destroyed.");
  // kept stood on the last point and passed the end when both points were deleted.
  EXPECT_EQ(Eval("kept.Get()"), "error: iterator: Get at the end");
}

// An object a script found in a clip goes when the clip loads again, or the clips are
// reloaded: using it is reported.
TEST_F(AnimApiTest, AClipObjectGoesWhenItsClipLoadsAgain) {
  // Each reload path, loading the same clip again or reloading all definitions, must destroy the
  // object found before it.
  for (const char* reload : {"clip.Load('demo')", "tarn.misc.anim.CClip.ReloadClips()"}) {
    EXPECT_TRUE(Run(std::string("tarn.misc.anim.CClip.ReloadClips() clip = tarn.misc.anim.CClip() clip.Load('demo') "
                                "ball = clip.FindObject('ball') assert(ball) ") + reload))
        << LastError();
    // The ball found before the reload is gone.
    EXPECT_EQ(Eval("ball.GetId()"), "error: tarn.misc.anim.CClipObject.GetId: the object was destroyed.") << reload;
    // A fresh lookup in the reloaded clip finds a new ball.
    EXPECT_EQ(Eval("tostring(clip.FindObject('ball').GetId())"), "ball");
  }
}

// An object moved along a path object that the script drops: once the path object is
// collected the object has no path and moves freely.
TEST_F(AnimApiTest, AnObjectSeesItsPathObjectGo) {
  // SnapToPath pulls SetPos(50, 30) onto the horizontal path at y 0. Once the only reference to
  // carrier is dropped and two collections run, the object has no path, and the same SetPos keeps
  // y 30.
  EXPECT_TRUE(Run(R"(
    local anim = tarn.misc.anim
    local V = tarn.misc.FloatVector
    local path = anim.CPath()
    path.AddAbsPoint(V(0, 0), V(0, 0), V(0, 0))
    path.AddAbsPoint(V(100, 0), V(100, 0), V(100, 0))
    object = anim.CImageObject('none')
    carrier = anim.CPathObject(path)
    object.SetPath(carrier)
    object.SnapToPath(true)
    object.SetPos(V(50, 30))
    assert(object.GetPos().Y == 0, 'snapped onto the path')
    carrier = nil
    collectgarbage() collectgarbage()
    assert(object.GetPath() == nil)
    object.SetPos(V(50, 30))
    assert(object.GetPos().Y == 30)
  )")) << LastError();
}

}  // namespace
}  // namespace tarn::bindings::test
