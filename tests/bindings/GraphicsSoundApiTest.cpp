// The tables "graphics" and "sound".
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Fixture.h"
#include "core/TimeManager.h"
#include "corvane/Convert.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/video/VideoSystem.h"
#include "sound/AudioManager.h"
#include "support/FakeAudioBackend.h"
#include "support/FakeHost.h"
#include "support/RecordingDevice.h"

namespace tarn::bindings::test {
namespace {

// C(0x80FF0000) unpacks the high byte as alpha and the next as red: alpha 128, red 255. Sums and
// differences clamp per channel, 200+100 to 255 and 10-20 to 0. Color products are scaled so that
// white times 128 gives 128. Clamp on a copy leaves the original untouched.
TEST_F(ScriptTest, Colors) {
  EXPECT_TRUE(Run(R"(
    local C = tarn.graphics.Color
    local c = C(10, 20, 30)
    assert(c.Red == 10 and c.Green == 20 and c.Blue == 30 and c.Alpha == 255)
    local packed = C(0x80FF0000)
    assert(packed.Alpha == 128 and packed.Red == 255 and packed.Green == 0 and packed.Blue == 0)
    local rgba = C(1, 2, 3, 4)
    assert(rgba.Red == 1 and rgba.Green == 2 and rgba.Blue == 3 and rgba.Alpha == 4)
    local white = C()
    assert(white.Red == 255 and white.Alpha == 255)
    local half = white * C(128, 128, 128, 128)
    assert(half.Red == 128 and half.Alpha == 128)
    assert((C(200, 200, 200) + C(100, 0, 0)).Red == 255, 'sums are clamped')
    assert((C(10, 10, 10) - C(20, 0, 0)).Red == 0, 'differences are clamped')
    assert((C(100, 100, 100) * 2).Green == 200)
    assert(C(1, 2, 3) == C(1, 2, 3) and not (C(1, 2, 3) == C(1, 2, 4)))
    local copy = C(c)
    copy.Red = 300 copy.Clamp()
    assert(copy.Red == 255 and c.Red == 10)
  )")) << LastError();
}

// An image named after a missing texture has no frames, no texture and a zero size, yet keeps the
// rect and color set on it.
TEST_F(ScriptTest, ImageAndTextureWithoutPictures) {
  EXPECT_TRUE(Run(R"(
    local image = tarn.graphics.CImage('no such texture')
    assert(image.GetFrameCount() == 0 and image.GetTime() == 0 and image.GetTexture() == nil)
    local size = image.GetTextureSize()
    assert(size.X == 0 and size.Y == 0)
    image.SetRect(tarn.misc.FloatRect(1, 2, 3, 4))
    assert(image.GetRect() == tarn.misc.FloatRect(1, 2, 3, 4))
    image.SetColor(tarn.graphics.Color(1, 2, 3))
    assert(image.GetColor().Blue == 3)
    local texture = tarn.graphics.CTexture()
    assert(texture.Pixel(0, 0) == 0 and texture.RectSurfaceIsBuffer(0) == false)
  )")) << LastError();
}

// Three frames played through a map of four entries. The image counts the four map entries, while
// EnumFrames counts the three stored frames.
TEST_F(ScriptTest, FrameCountOfAnImageFollowsTheFrameMap) {
  graphics::CAnimatedTexture texture;
  texture.GetFrames().resize(3);
  texture.GetFrameMap() = {0, 1, 2, 1};
  lua_State* L = host->GetLuaState();
  corvane::impl::PushValue<graphics::CAnimatedTexture*>(*host, L, &texture);
  lua_setglobal(L, "texture");
  EXPECT_EQ(Eval("tarn.graphics.CImage(texture).GetFrameCount()"), "4");
  EXPECT_EQ(Eval("texture.EnumFrames()"), "3");
  // The global is cleared so no script value refers to the local texture after the test.
  EXPECT_TRUE(Run("collectgarbage() texture = nil"));
}

// push_back copies the value: mode changes to 1024 after the first push, yet the widths sum to
// 800+1024=1824. Traced list: [640,800,1024], reversed to [1024,800,640], 640 removed, front
// popped, leaving [800]. Merging [320,1280] gives [320,800,1280] and empties other.
TEST_F(ScriptTest, ResolutionLists) {
  EXPECT_TRUE(Run(R"(
    local R = tarn.graphics.CRenderer
    local list = R.ResolutionsT()
    local mode = R.Resolution()
    mode.Width = 800 mode.Height = 600 mode.Bpp32 = true
    list.push_back(mode)
    mode.Width = 1024
    list.push_back(mode)
    assert(list.size() == 2)
    local widths = 0
    local it = list.begin()
    while not (it == list._end()) do widths = widths + it.value.Width it.inc() end
    assert(widths == 1824)
    -- A list: both ends, reversal, removal by value and sorted merging.
    mode.Width = 640
    list.push_front(mode)
    assert(list.front().Width == 640 and list.size() == 3)
    list.reverse()
    assert(list.front().Width == 1024 and list.back().Width == 640)
    list.remove(mode)
    assert(list.size() == 2 and list.back().Width == 800)
    list.pop_front()
    assert(list.size() == 1 and list.front().Width == 800)
    local other = R.ResolutionsT()
    mode.Width = 1280
    other.push_back(mode)
    mode.Width = 320
    other.push_front(mode)
    list.merge(other)
    assert(list.size() == 3 and other.empty())
    assert(list.front().Width == 320 and list.back().Width == 1280)
    local back = list._end()
    back.dec()
    assert(back.value.Width == 1280)
  )")) << LastError();
}

// SetUp loads the sound "click" into group "sound" from a file the fake back end never reads, then
// publishes the manager as the global "audio". The members are built in declaration order: clock,
// time manager, shared fake state, then the audio manager using its timer and a back end over that
// state.
class SoundApiTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    file = std::filesystem::temp_directory_path() / ("tarn_bindings_" + std::to_string(getpid()) + ".ogg");
    std::ofstream(file) << "bytes the fake back end never reads";
    ASSERT_TRUE(audio.LoadSound(L"click", L"sound", platform::Utf8ToWide(file.string()), 4, false));
    lua_State* L = host->GetLuaState();
    corvane::impl::PushValue<sound::CAudioManager*>(*host, L, &audio);
    lua_setglobal(L, "audio");
  }
  void TearDown() override {
    ScriptTest::TearDown();
    std::filesystem::remove(file);
  }
  std::filesystem::path file;
  platform::CManualClock clock;
  core::CTimeManager time{clock};
  std::shared_ptr<sound::test::FakeAudio> fake = std::make_shared<sound::test::FakeAudio>();
  sound::CAudioManager audio{time.AttachTimer(L"AudioManager", nullptr),
                             std::make_unique<sound::test::CFakeAudioBackend>(fake), clock};
};

// A number argument names a playing instance and a string names a loaded sound. Play of an unknown
// or empty id returns 0, and lookups on missing ids answer false. SetGroupVolume with 150 reads
// back 100.
TEST_F(SoundApiTest, InstancesAndTypesAreToldApartByTheArgument) {
  EXPECT_TRUE(Run(R"(
    assert(audio.Play('none', 0, 100, 0, 1, 1) == 0)
    assert(audio.Play('', -2, -2, -2, -2, -2) == 0)
    assert(audio.IsSound(0) == false)
    local first = audio.Play('click', 0, 100, 0, 1, 1)
    local second = audio.Play('click', -2, -2, -2, -2, -2)
    assert(first > 0 and second > first)
    assert(audio.IsSound(first) and audio.IsSound('click') and not audio.IsSound('none'))
    assert(audio.GetVolume(first) == 100 and audio.GetBalance(first) == 0 and audio.GetSpeed(first) == 1)
    assert(audio.SetVolume(first, 50, 0, 0) == true)
    assert(audio.SetVolume(99999, 50, 0, 0) == false)
    assert(audio.SetVolume('click', 70, 0, 0) == true and audio.SetVolume('none', 70, 0, 0) == false)
    assert(audio.GetGroupVolume('never set') == 100)
    audio.SetGroupVolume('sound', 150)
    assert(audio.GetGroupVolume('sound') == 100)
    assert(audio.Stop(first, 0) == true and audio.Stop('none', 0) == false)
    audio.StopAll(0)
  )")) << LastError();
}

}  // namespace
}  // namespace tarn::bindings::test

namespace tarn::bindings::test {
namespace {

// The renderer's batch draws into a recording device, reset before the renderer is published. The
// device is detached in TearDown.
class RendererApiTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    renderer.GetBatch().SetDevice(&device);
    renderer.GetBatch().Reset();
    lua_State* L = host->GetLuaState();
    corvane::impl::PushValue<graphics::CRenderer*>(*host, L, &renderer);
    lua_setglobal(L, "renderer");
  }
  void TearDown() override {
    ScriptTest::TearDown();
    renderer.GetBatch().SetDevice(nullptr);
  }
  // The batch is flushed so every pending draw reaches the device. Clearing the records afterwards
  // makes each call count only what was drawn since the last one.
  std::size_t DrawnVertices() {
    renderer.FlushBatch();
    std::size_t count = 0;
    for (const auto& draw : device.draws) count += draw.size();
    device.draws.clear();
    return count;
  }
  graphics::test::FakeHost fakeHost;
  graphics::test::RecordingDevice device;
  graphics::CRenderer renderer{fakeHost};
};

// PopState must restore the color and matrix from before PushState: default color and identity.
// After the translation by (5, 6), Elem(2, 1) reads 6.
TEST_F(RendererApiTest, ScriptsDrawAndKeepRenderState) {
  EXPECT_TRUE(Run(R"(
    local G, M = tarn.graphics, tarn.misc
    renderer.PushState()
    renderer.SetColor(G.Color(1, 2, 3, 4))
    renderer.ApplyMatrix(M.MatrixTranslation(5, 6))
    assert(renderer.GetColor() == G.Color(1, 2, 3, 4) and renderer.GetMatrix().Elem(2, 1) == 6)
    renderer.PopState()
    assert(renderer.GetColor() == G.Color() and renderer.GetMatrix() == M.MatrixIdentity())
    renderer.RenderLine(M.FloatVector(0, 0), M.FloatVector(10, 0), G.Color())
  )")) << LastError();
  const std::size_t line = DrawnVertices();
  EXPECT_GT(line, 0u);
  EXPECT_TRUE(Run("tarn.graphics.RenderRect(renderer, tarn.misc.FloatRect(0, 0, 10, 10), tarn.graphics.Color())"))
      << LastError();
  // RenderRect outlines with four lines, so it must cost exactly four times the vertices of one
  // line.
  EXPECT_EQ(DrawnVertices(), 4 * line) << "a rectangle is outlined by four lines";
}

// A box drawn by a script costs what shows on the screen, whatever its size: boxes of 2^30
// and 2^31 units a side come back at once, the screen showing their corner or their middle.
TEST_F(ScriptTest, AHugeTextureBoxFromAScriptDrawsWhatShows) {
  // The graphics host is set globally for this test. The renderer lives in the inner scope, so it
  // is destroyed before the host is cleared at the end.
  graphics::test::FakeHost fakeHost;
  graphics::SetGraphicsHost(&fakeHost);
  {
    graphics::CRenderer renderer(fakeHost);
    ASSERT_TRUE(renderer.InitWindow(false, true, 1024, 768));
    renderer.SetSourceResolution(1024, 768);
    // Each texel gets an opaque color from its column and row, so the pixel read shows which texel
    // it came from.
    const auto pattern = [](int x, int y) {
      return 0xFF000000u | static_cast<uint32_t>(x * 40 + 3) << 16 | static_cast<uint32_t>(y * 40 + 5);
    };
    graphics::CSurface surface(6, 6, graphics::PF_A8R8G8B8, 0);
    ASSERT_TRUE(renderer.CreateSurface(surface, false));
    surface.CreateBuffer();
    // The buffer is filled row by row: i % 6 is the column and i / 6 the row.
    for (int i = 0; i < 36; ++i) surface.GetBuffer()[i] = pattern(i % 6, i / 6);
    surface.CommitBits();
    graphics::CTexture texture(&surface);
    lua_State* L = host->GetLuaState();
    corvane::impl::PushValue<graphics::CRenderer*>(*host, L, &renderer);
    lua_setglobal(L, "renderer");
    corvane::impl::PushValue<graphics::CTexture*>(*host, L, &texture);
    lua_setglobal(L, "picture");
    struct Case {
      const char* destination;
      int originX, originY;  // where the box starts on the screen
    };
    // The first box starts at (10, 20) and runs past the screen, showing its corner. The second
    // starts at -2^30 and is 2^31 wide, so the screen lies in its middle.
    const Case cases[] = {{"10, 20, 2^30, 2^30", 10, 20},
                          {"-2^30, -2^30, 2^31, 2^31", -(1 << 30), -(1 << 30)}};
    // Presented frames are kept so LastPresentedFrame can return this scene's pixels.
    platform::video::KeepPresentedFrames(true);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.destination);
      ASSERT_TRUE(renderer.BeginScene());
      EXPECT_TRUE(Run(std::string("renderer.RenderTextureBox(picture, tarn.misc.FloatRect(") +
                      c.destination + "), tarn.misc.IntRect(0, 0, 6, 6), tarn.graphics.Color())"))
          << LastError();
      ASSERT_TRUE(renderer.EndScene());
      const platform::video::Frame f = platform::video::LastPresentedFrame();
      ASSERT_EQ(f.width, 1024u);
      // Corners of two texels, then the middle cell of two texels repeated.
      const auto texel = [](std::int64_t at) { return static_cast<int>(at < 2 ? at : 2 + at % 2); };
      std::size_t wrong = 0;
      for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
          // Only the left and top edges are tested, because both boxes reach past the right and
          // bottom of the 1024 by 768 screen.
          const bool inside = x >= c.originX && y >= c.originY;
          const uint32_t want =
              inside ? pattern(texel(std::int64_t{x} - c.originX), texel(std::int64_t{y} - c.originY))
                     : 0xFF000000u;
          // Mismatches are counted rather than asserted pixel by pixel, so a failure reports one
          // count.
          wrong += f.pixels[static_cast<std::size_t>(y) * f.width + x] != want ? 1 : 0;
        }
      }
      EXPECT_EQ(wrong, 0u);
    }
  }
  // The global host is cleared only after the renderer that used it is gone.
  graphics::SetGraphicsHost(nullptr);
}

}  // namespace
}  // namespace tarn::bindings::test
