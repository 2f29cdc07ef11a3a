// The Flash host on the scripted backend: states, nested pauses, the shared module, the
// drawing texture and movie commands reaching Lua.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/TimeManager.h"
#include "graphics/Flash.h"
#include "graphics/ScriptedFlashBackend.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "lua/Lua.h"
#include "platform/Clock.h"
#include "sound/AudioManager.h"
#include "support/FakeAudioBackend.h"
#include "support/HeadlessResources.h"
#include "support/LogCapture.h"

namespace tarn::graphics {
namespace {

// Builds one scripted event. The id defaults to the FSCommand dispatch id, so callers pass another
// id only for other kinds of event, such as ready-state or progress notices or an unknown id.
ScriptedMovie::Event Command(std::vector<FlashArg> arguments,
                             long id = IFlashEvents::DispidFSCommand) {
  return {id, std::move(arguments)};
}

class FlashTest : public testing::Test {
 protected:
  // Installs the scripted backend before each test, so every CFlash made in the test plays through
  // it. Registers a five-frame movie as "intro.swf"; tests that play other movie names add those
  // movies themselves.
  void SetUp() override {
    SetFlashBackend(&backend);
    ScriptedMovie movie;
    movie.frames = 5;
    backend.AddMovie(L"intro.swf", movie);
  }
  // Clears the global backend pointer, because the backend is a fixture member and is destroyed
  // right after this fixture.
  void TearDown() override {
    SetFlashBackend(nullptr);
  }

  CScriptedFlashBackend backend;
  // Gives the drawing-texture test a resource manager; that test later removes its renderer.
  core::test::HeadlessResources resources;
};

TEST_F(FlashTest, StatesAndNestedPauses) {
  // The "movies\\" prefix still reaches the movie registered as "intro.swf": the host plays it and
  // reports its five frames.
  CFlash flash(L"movies\\intro.swf", 16, 8, L"");
  EXPECT_EQ(flash.GetState(), CFlash::Playing);
  EXPECT_EQ(flash.GetFramesCount(), 5);
  // Pauses nest. Two pauses and one resume leave one pause outstanding, so the movie stays Paused,
  // and only the second resume brings it back to Playing.
  CFlash::PauseAll(true);
  CFlash::PauseAll(true);
  CFlash::PauseAll(false);
  EXPECT_EQ(flash.GetState(), CFlash::Paused);
  // Play does not override an outstanding PauseAll.
  flash.Play();  // only resuming continues a paused movie
  EXPECT_EQ(flash.GetState(), CFlash::Paused);
  CFlash::PauseAll(false);
  EXPECT_EQ(flash.GetState(), CFlash::Playing);

  // After two advanced frames the current frame is 2, and CheckFinished leaves a movie that has
  // not ended in Playing.
  backend.AdvanceFrames(2);
  EXPECT_EQ(flash.GetCurrentFrame(), 2);
  flash.CheckFinished();
  EXPECT_EQ(flash.GetState(), CFlash::Playing);
  // Five more frames pass the last of five. CheckFinished then reports Stopped, and the current
  // frame goes back to 0.
  backend.AdvanceFrames(5);  // runs off the end and stops by itself
  flash.CheckFinished();
  EXPECT_EQ(flash.GetState(), CFlash::Stopped);
  EXPECT_EQ(flash.GetCurrentFrame(), 0);
  // Variables still round-trip on a stopped movie.
  flash.SetVariable(L"score", L"12");
  EXPECT_EQ(flash.GetVariable(L"score"), L"12");

  // Loading a movie the backend does not know fails and leaves the host Stopped.
  EXPECT_FALSE(flash.LoadMovie(L"missing.swf", 16, 8, L""));
  EXPECT_EQ(flash.GetState(), CFlash::Stopped);
}

TEST_F(FlashTest, CompanionSoundFollowsTheMovie) {
  platform::CManualClock clock;
  core::CTimeManager time(clock);
  auto fake = std::make_shared<sound::test::FakeAudio>();
  sound::CAudioManager audio(time.AttachTimer(L"AudioManager", nullptr),
                             std::make_unique<sound::test::CFakeAudioBackend>(fake), clock);
  // Naming the file after the process id keeps parallel test runs from sharing it. The file holds
  // only a "RIFF" tag, which is enough for the load below to succeed with the fake backend.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("tarn_flash_" + std::to_string(::getpid()) + ".wav");
  std::ofstream(file) << "RIFF";
  ASSERT_TRUE(audio.LoadSound(L"music", L"sfx", file.wstring(), 1, false));
  // The audio manager is set for the whole CFlash class, not for one host. It is cleared below,
  // after the host's scope ends and before the manager itself is destroyed.
  CFlash::SetAudioManager(&audio);
  {
    // The last argument names the sound loaded above, which becomes the movie's companion sound.
    CFlash flash(L"intro.swf", 4, 4, L"music");
    // The movie must have opened a stream in the fake backend; that stream then follows PauseAll
    // and Stop.
    ASSERT_NE(fake->last, 0u);
    sound::test::FakeStream& stream = fake->Stream(fake->last);
    EXPECT_EQ(stream.state, platform::audio::ActivePlaying);
    CFlash::PauseAll(true);
    EXPECT_EQ(stream.state, platform::audio::ActivePaused);
    CFlash::PauseAll(false);
    EXPECT_EQ(stream.state, platform::audio::ActivePlaying);
    flash.Stop();
    EXPECT_EQ(stream.state, platform::audio::ActiveStopped);
  }
  CFlash::SetAudioManager(nullptr);
  std::filesystem::remove(file);
}

// Both hosts use one player module, loaded once and unloaded only when the last host is destroyed.
TEST_F(FlashTest, HostsShareOneModule) {
  auto first = std::make_unique<CFlash>(L"intro.swf", 4, 4, L"");
  auto second = std::make_unique<CFlash>(L"intro.swf", 4, 4, L"");
  EXPECT_EQ(backend.GetModuleLoads(), 1);
  first.reset();
  EXPECT_TRUE(backend.IsModuleLoaded());
  second.reset();
  EXPECT_FALSE(backend.IsModuleLoaded());
}

TEST_F(FlashTest, DrawingTexture) {
  CFlash flash(L"intro.swf", 16, 8, L"");
  // false returns the texture without repainting it from the player. Its rectangle matches the 16
  // by 8 size given at load.
  const CTexture* texture = flash.GetDrawingTexture(false);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetRect(), misc::Rect<int>(0, 0, 16, 8));
  CSurface* surface = texture->GetPart(0)->surface;
  // The drawing texture holds the only use of its surface.
  EXPECT_EQ(surface->GetUseCount(), 1);
  backend.AdvanceFrames(3);
  // true repaints after three advanced frames. Index 16 * 8 - 1 = 127 is the bottom-right texel of
  // the 16 by 8 buffer.
  flash.GetDrawingTexture(true);
  ASSERT_NE(surface->GetBuffer(), nullptr);
  EXPECT_EQ(surface->GetBuffer()[16 * 8 - 1], 0xFF000003u);
  backend.AdvanceFrames(1);
  // After one more frame, reading the texture without the repaint flag leaves the pixels from the
  // last repaint in place.
  flash.GetDrawingTexture(false);  // no repaint
  EXPECT_EQ(surface->GetBuffer()[0], 0xFF000003u);

  // A zero size or a surface that cannot be made leaves no texture behind.
  EXPECT_TRUE(flash.LoadMovie(L"intro.swf", 0, 8, L""));
  // Reloading with width 0 gives no texture, and the old texture's surface loses its only use, so
  // its count drops to 0.
  EXPECT_EQ(flash.GetDrawingTexture(true), nullptr);
  EXPECT_EQ(surface->GetUseCount(), 0);
  // With no renderer the surface cannot be made, so even a valid 16 by 8 load yields no texture.
  resources.manager->SetRenderer(nullptr);
  EXPECT_TRUE(flash.LoadMovie(L"intro.swf", 16, 8, L""));
  EXPECT_EQ(flash.GetDrawingTexture(true), nullptr);
}

TEST_F(FlashTest, DefaultBackendRefusesMoviesAndStaysQuietPerFrame) {
  // Overrides the backend installed by SetUp, so the host falls back to the default backend.
  SetFlashBackend(nullptr);
  std::unique_ptr<CFlash> flash;
  // Constructing the host is the one step that logs, naming the movie it cannot play.
  const std::string load = test::CaptureLog([&] { flash = std::make_unique<CFlash>(L"intro.swf", 16, 8, L""); });
  EXPECT_NE(load.find("[graphics 30] Cannot play the Flash movie 'intro.swf'"), std::string::npos);
  // Every per-frame call on the failed host runs under capture, and the captured text must be
  // empty, so a game calling these each frame adds nothing to the log.
  const std::string frames = test::CaptureLog([&] {
    EXPECT_EQ(flash->GetDrawingTexture(true), nullptr);
    flash->CheckFinished();
    flash->Play();
    // -1 is what both frame queries report when there is no player.
    EXPECT_EQ(flash->GetFramesCount(), -1);
    EXPECT_EQ(flash->GetCurrentFrame(), -1);
    EXPECT_EQ(flash->GetVariable(L"x"), L"");
    EXPECT_FALSE(flash->LoadMovie(L"", 1, 1, L""));
  });
  EXPECT_EQ(frames, "");
  EXPECT_EQ(flash->GetState(), CFlash::Stopped);
}

// Returns the length of the Lua global table "calls", which the test scripts append to. lua_objlen
// is the Lua 5.1 length call, and the pop restores the stack.
int CountCalls(lua::CLua& lua) {
  lua_State* L = lua.GetState();
  lua_getglobal(L, "calls");
  const int count = static_cast<int>(lua_objlen(L, -1));
  lua_pop(L, 1);
  return count;
}

TEST_F(FlashTest, OnlyCommandsWithTwoStringsReachTheScript) {
  ScriptedMovie movie;
  movie.frames = 3;
  // Six events fire on frame 1, and only the first is an FSCommand with two string arguments. Per
  // the results checked below, the five events with known ids return 0 whether or not they reach
  // the script, and the unknown id 77 returns ResultMemberNotFound.
  movie.events[1] = {
      Command({FlashArg::String(L"level=2"), FlashArg::String(L"go")}),
      Command({FlashArg::String(L"only")}),
      Command({FlashArg::Number(1), FlashArg::String(L"go")}),
      Command({}, IFlashEvents::DispidReadyStateChange),
      Command({}, IFlashEvents::DispidProgress),
      Command({FlashArg::String(L"a"), FlashArg::String(L"b")}, 77),
  };
  backend.AddMovie(L"commands.swf", movie);
  lua::CLua lua(L"", false);
  ASSERT_TRUE(lua.Run(
      "calls = {} movie = {} function movie.on(c, a) calls[#calls + 1] = c .. '|' .. a end"));
  CFlash flash(L"commands.swf", 4, 4, L"");
  // The callback is named by the dotted path "movie.on" into the Lua globals.
  flash.SetFSCommandCallback(&lua, "movie.on");
  const std::vector<long> results = backend.AdvanceFrames(1);
  EXPECT_EQ(results, (std::vector<long>{0, 0, 0, 0, 0, IFlashEvents::ResultMemberNotFound}));
  // Only the two-string command reached the script.
  ASSERT_EQ(CountCalls(lua), 1);
  // The script's first argument is the command's second string: "level=2","go" arrives as c =
  // "go", a = "level=2".
  ASSERT_TRUE(lua.Run("assert(calls[1] == 'go|level=2')"));
}

// A global, because a C function registered with lua_register gets only the lua_State.
CFlash* g_Victim = nullptr;
// Deletes the host from inside its own command callback, then clears the pointer so the test can
// see the deletion happened.
int DestroyVictim(lua_State*) {
  delete g_Victim;
  g_Victim = nullptr;
  return 0;
}

TEST_F(FlashTest, ACommandMayDestroyItsHost) {
  ScriptedMovie movie;
  movie.frames = 3;
  // Both commands fire on the same frame. The first one's callback deletes the host, so the second
  // one must not be delivered.
  movie.events[1] = {Command({FlashArg::String(L""), FlashArg::String(L"close")}),
                     Command({FlashArg::String(L""), FlashArg::String(L"again")})};
  backend.AddMovie(L"closing.swf", movie);
  lua::CLua lua(L"", false);
  lua_register(lua.GetState(), "destroy_victim", DestroyVictim);
  ASSERT_TRUE(lua.Run("calls = {} function on_command(c) calls[#calls + 1] = c destroy_victim() end"));
  g_Victim = new CFlash(L"closing.swf", 4, 4, L"");
  g_Victim->SetFSCommandCallback(&lua, "on_command");
  // Advancing a second frame checks that nothing drives the deleted host's player any further.
  backend.AdvanceFrames(2);
  EXPECT_EQ(g_Victim, nullptr);
  // The player was released together with its host.
  EXPECT_EQ(backend.GetPlayerCount(), 0);
  // One call only: the second command, queued on the same frame, never reached the script.
  EXPECT_EQ(CountCalls(lua), 1);
}

TEST_F(FlashTest, ADestroyedScriptHostIsNeverCalled) {
  ScriptedMovie movie;
  movie.frames = 3;
  movie.events[1] = {Command({FlashArg::String(L""), FlashArg::String(L"go")})};
  backend.AddMovie(L"late.swf", movie);
  CFlash flash(L"late.swf", 4, 4, L"");
  {
    lua::CLua lua(L"", false);
    flash.SetFSCommandCallback(&lua, "anything");
  }
  // The command on frame 1 still returns 0, with no call into the destroyed state.
  EXPECT_EQ(backend.AdvanceFrames(1), std::vector<long>{0});
}

}  // namespace
}  // namespace tarn::graphics
