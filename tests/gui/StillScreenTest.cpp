// A still screen costs no drawing: the application's frames keep running, but a frame that
// shows what is on screen draws no tile and presents nothing, while the pointer moving and
// the letterbox changing reach the screen on the next frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/Application.h"
#include "app/ResourceManager.h"
#include "app/StandaloneApplication.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "gui/Cursor.h"
#include "gui/EngineConnection.h"
#include "gui/GuiManager.h"
#include "misc/Poly.h"
#include "platform/video/VideoSystem.h"
#include "platform/window/WindowSystem.h"

namespace tarn::gui {
namespace {

namespace fs = std::filesystem;
using platform::video::VideoCounters;

// A dark scene with a lighter panel in its middle.
class CStillScene : public core::CApplication {
 public:
  void Draw(graphics::CRenderer& renderer) override {
    renderer.RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(0, 0, 1024, 768)),
                               graphics::Color(255, 30, 40, 60));
    renderer.RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(400, 300, 224, 168)),
                               graphics::Color(200, 120, 90, 40));
  }
};

class StillScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    m_Previous = fs::current_path();
    m_Folder = fs::temp_directory_path() / ("tarn-still-" + std::to_string(getpid()));
    fs::create_directories(m_Folder / "runtime");
    setenv("XDG_RUNTIME_DIR", (m_Folder / "runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_Folder / "data").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::current_path(m_Folder);
    platform::SetWindowSystem(std::make_unique<platform::CWindowSystem>());
    ConnectToApplication();
    app = std::make_unique<CStillScene>();
    app->SetGuiManager(std::make_unique<CGuiManager>());
    app->SetSystemIntegration(&integration);
    ASSERT_TRUE(app->Init());
    app->GetRenderer()->SetSourceResolution(1024, 768);
    ASSERT_TRUE(app->ChangeScreenMode(false, true, 1024, 768));
    AddPointerPicture();
    CCursor::Instance().EnableCustomCursors(true);
    platform::video::KeepPresentedFrames(true);
  }
  void TearDown() override {
    CCursor::Instance().EnableCustomCursors(false);
    app->Deinit();
    app.reset();
    platform::SetWindowSystem(nullptr);
    fs::current_path(m_Previous);
    fs::remove_all(m_Folder);
  }

  // The pointer: a white square of 16 pixels centred on the hot spot.
  void AddPointerPicture() {
    core::CResourceManager& resources = *app->GetResourceManager();
    graphics::CSurface* surface = resources.CreateSurface(16, 16, graphics::CSurface::PF_A8R8G8B8, false);
    ASSERT_NE(surface, nullptr);
    surface->CreateBuffer();
    std::fill(surface->GetBuffer(), surface->GetBuffer() + 16 * 16, 0xFFFFFFFFu);
    surface->CommitBits();
    graphics::CAnimatedTexture pointer;
    pointer.GetFrames().push_back({graphics::CTexture(surface), 0.0f});
    resources.AddTexture(L"gui_cursors_pointer", std::move(pointer));
  }

  void MovePointer(int x, int y) {
    platform::GetWindowSystem().SendMessage(integration.GetWindowHandle(), platform::WM_MOUSEMOVE, 0,
                                            platform::MakeLParam(x, y));
  }

  // One pass of the main loop; what it drew and presented.
  VideoCounters Frame() {
    const VideoCounters before = platform::video::Counters();
    app->ProcessFrame();
    app->RenderFrame();
    const VideoCounters now = platform::video::Counters();
    return {now.tilesDrawn - before.tilesDrawn, now.tilesKept - before.tilesKept,
            now.framesPresented - before.framesPresented, now.framesKept - before.framesKept};
  }

  static std::uint32_t Shown(int x, int y) {
    const platform::video::Frame frame = platform::video::LastPresentedFrame();
    return frame.pixels.at(static_cast<std::size_t>(y) * frame.width + x) & 0xFFFFFF;
  }

  core::CStandaloneApplication integration{false, false};
  std::unique_ptr<CStillScene> app;
  fs::path m_Folder, m_Previous;
};

TEST_F(StillScreenTest, OnlyThePointerAndTheLetterboxReachTheScreen) {
  MovePointer(300, 300);
  Frame();
  const std::uint32_t scene = Shown(200, 200);
  EXPECT_EQ(Shown(300, 300), 0xFFFFFFu) << "the pointer";
  const VideoCounters still = Frame();
  EXPECT_EQ(still.tilesDrawn, 0u);
  EXPECT_EQ(still.framesPresented, 0u);
  EXPECT_EQ(still.framesKept, 1u);

  // From one tile of 128 pixels to another: those two are drawn again.
  MovePointer(700, 200);
  const VideoCounters moved = Frame();
  EXPECT_EQ(moved.tilesDrawn, 2u);
  EXPECT_EQ(moved.framesPresented, 1u);
  EXPECT_EQ(Shown(700, 200), 0xFFFFFFu);
  EXPECT_EQ(Shown(300, 300), scene);
  EXPECT_EQ(Frame().tilesDrawn, 0u);

  // A wider window: black bars beside the game area, every tile of the new picture drawn.
  ASSERT_TRUE(app->ChangeScreenMode(false, true, 1280, 768));
  const VideoCounters wider = Frame();
  EXPECT_EQ(wider.tilesDrawn, 60u);
  EXPECT_EQ(wider.framesPresented, 1u);
  EXPECT_EQ(Shown(60, 400), 0u) << "the bar";
  EXPECT_EQ(Shown(1220, 400), 0u) << "the bar";
  EXPECT_EQ(Shown(200, 200), scene);
  const VideoCounters after = Frame();
  EXPECT_EQ(after.tilesDrawn, 0u);
  EXPECT_EQ(after.framesPresented, 0u);
}

}  // namespace
}  // namespace tarn::gui
