// The game in a window that the player resized although the game asked for a fixed size: the
// picture keeps its shape between bars, and the pointer goes through the same letterbox.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/Application.h"
#include "app/StandaloneApplication.h"
#include "graphics/Renderer.h"
#include "gui/GuiManager.h"
#include "gui/Widget.h"
#include "misc/Poly.h"
#include "platform/video/VideoSystem.h"
#include "platform/window/WindowSystem.h"

namespace tarn::gui {
namespace {

namespace fs = std::filesystem;
using namespace tarn::platform;

// A button-sized box painted in one colour that counts the presses it takes.
class CPaintedBox : public CWidget {
 public:
  // Both boxes are the size of a menu button, 216 x 46, in the 1024 x 768 source picture; only
  // their offset and colour differ.
  CPaintedBox(float x, float y, std::uint32_t argb) : CWidget(L"", 0, 0), m_Argb(argb) {
    SetOffset(x, y);
    SetSize(216, 46);
  }
  // Fills its own rectangle in local coordinates, from the origin to its size, so the box's pixels
  // in the presented frame show exactly where the renderer put it.
  void DoDraw(graphics::CRenderer& renderer) override {
    renderer.RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(0, 0, GetSize().X, GetSize().Y)),
                               graphics::Color(m_Argb));
  }
  // Returns true so the press stops here; broadcast copies are not counted, so presses holds only
  // the clicks that the hit pass delivered to this box.
  bool OnMouseDown(const misc::IntVector&, MouseButtons, int, bool broadcast) override {
    if (!broadcast) ++presses;
    return true;
  }
  int presses = 0;

 private:
  std::uint32_t m_Argb;
};

class ResizedWindowTest : public testing::Test {
 protected:
  // The folder carries the process id so that parallel runs do not share it. The XDG variables and
  // the working directory send the application's files into it, and the dummy audio driver needs
  // no sound device. Presented frames are kept so that the test can read their pixels, and the
  // window system must exist before Init.
  void SetUp() override {
    m_Previous = fs::current_path();
    m_Folder = fs::temp_directory_path() / ("tarn-resized-" + std::to_string(getpid()));
    fs::create_directories(m_Folder / "runtime");
    fs::create_directories(m_Folder / "data");
    setenv("XDG_RUNTIME_DIR", (m_Folder / "runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_Folder / "data").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::current_path(m_Folder);
    video::KeepPresentedFrames(true);
    SetWindowSystem(std::make_unique<CWindowSystem>());
    app = std::make_unique<core::CApplication>();
    app->SetSystemIntegration(&integration);
    ASSERT_TRUE(app->Init());
    auto manager = std::make_unique<CGuiManager>();
    gui = manager.get();
    app->SetGuiManager(std::move(manager));
    // The picture is fixed at 1024 x 768 here; the test later checks that no resize changes it.
    app->GetRenderer()->SetSourceResolution(1024, 768);
    ASSERT_TRUE(app->ChangeScreenMode(false, true, 1024, 768));
    WindowPtrT menu(new CBaseWindow(L"menu"));
    menu->SetSize(1024, 768);
    menu->AddWidget(players);
    menu->AddWidget(quit);
    gui->SetMainWindow(menu);
    gui->Update();
  }
  // The application is dropped before the window system its window lives in, and the working
  // directory is restored before its folder is removed.
  void TearDown() override {
    app.reset();
    SetWindowSystem(nullptr);
    fs::current_path(m_Previous);
    fs::remove_all(m_Folder);
  }

  // What the player does to the frame: the client area becomes width x height.
  void Resize(int width, int height) {
    const HWND window = integration.GetWindowHandle();
    // The frame is sized so that its client area, not its outer size, becomes width x height;
    // SWP_NOMOVE keeps the window's position.
    const RECT outer = CWindowSystem::AdjustWindowRect(RECT{0, 0, width, height}, integration.GetWindowStyle(false));
    GetWindowSystem().SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                                   SWP_NOMOVE);
    // WM_SIZE carries the new client size packed into the lParam, as a drag of the frame would
    // deliver it.
    GetWindowSystem().SendMessage(window, WM_SIZE, SIZE_RESTORED, MakeLParam(width, height));
  }
  void Click(int x, int y) {
    // A press and a release at the same client point; the boxes count only the press.
    GetWindowSystem().SendMessage(integration.GetWindowHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
    GetWindowSystem().SendMessage(integration.GetWindowHandle(), WM_LBUTTONUP, 0, MakeLParam(x, y));
  }

  core::CStandaloneApplication integration{false, false};
  std::unique_ptr<core::CApplication> app;
  CGuiManager* gui = nullptr;
  // In source coordinates Quit spans x 404..620 and y 470..516, with a gap of 14 below Players,
  // which ends at y 456.
  boost::intrusive_ptr<CPaintedBox> players{new CPaintedBox(404, 410, 0xFFFF0000u)};
  boost::intrusive_ptr<CPaintedBox> quit{new CPaintedBox(404, 470, 0xFF0000FFu)};
  fs::path m_Folder;
  fs::path m_Previous;
};

struct Box {
  // These start values let the first matching pixel set all four sides through min and max; when
  // nothing matches, right stays below left.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// Where the frame shows pixels of one colour.
Box Find(const video::Frame& frame, std::uint32_t rgb) {
  Box box;
  for (int y = 0; y < static_cast<int>(frame.height); ++y) {
    for (int x = 0; x < static_cast<int>(frame.width); ++x) {
      // The top byte is masked off, so only the colour counts and not the alpha.
      if ((frame.pixels[static_cast<std::size_t>(y) * frame.width + x] & 0xFFFFFFu) != rgb) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    }
  }
  return box;
}

TEST_F(ResizedWindowTest, WhatIsDrawnWhereIsWhatThePointerPointsAt) {
  const struct {
    // Sizes in the 4:3 shape scale the picture evenly; wider ones leave bars at the sides and
    // taller ones above and below. For 1280 x 720, a 4:3 picture 720 high is 960 wide, which
    // leaves 160 pixels on each side.
    int width, height;
    bool barsAtSides, barsAboveAndBelow;
  } sizes[] = {
      {1024, 768, false, false}, {800, 600, false, false}, {1600, 1200, false, false},
      {1280, 720, true, false},  {1920, 1080, true, false}, {1024, 1000, false, true},
      {700, 768, false, true},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    Resize(size.width, size.height);
    app->RenderFrame();
    // The frame can be read after RenderFrame only because SetUp asked to keep presented frames.
    const video::Frame frame = video::LastPresentedFrame();
    // The frame has the window's client size, not the source resolution.
    ASSERT_EQ(frame.width, static_cast<DWORD>(size.width));
    ASSERT_EQ(frame.height, static_cast<DWORD>(size.height));
    const auto pixel = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * frame.width + x] & 0xFFFFFFu; };
    // Quit's colour without its alpha byte; the assert stops the case if Quit is not drawn at all.
    const Box shown = Find(frame, 0x0000FF);
    ASSERT_GE(shown.right, shown.left);
    // The picture keeps its shape: a 216 x 46 box stays that shape at any scale.
    const double aspect = double(shown.right - shown.left + 1) / double(shown.bottom - shown.top + 1);
    EXPECT_NEAR(aspect, 216.0 / 46.0, 0.2);
    // Resizing changes only the presentation: the renderer's source resolution and the main
    // window's layout stay at 1024 x 768.
    EXPECT_EQ(app->GetRenderer()->GetSourceResolution(), misc::Vector<int>(1024, 768));
    EXPECT_EQ(gui->GetMainWindow()->GetSize(), misc::FloatVector(1024, 768));
    if (size.barsAtSides) {
      // Black, 0 after masking, at the middle of the left and right edges shows the bars.
      EXPECT_EQ(pixel(0, size.height / 2), 0u);
      EXPECT_EQ(pixel(size.width - 1, size.height / 2), 0u);
    }
    if (size.barsAboveAndBelow) {
      EXPECT_EQ(pixel(size.width / 2, 0), 0u);
      EXPECT_EQ(pixel(size.width / 2, size.height - 1), 0u);
    }
    // A click on the drawn Quit reaches Quit, and only Quit, near its corners too (a point on
    // a widget's very edge is outside it).
    quit->presses = players->presses = 0;
    // The corner points stay a pixel or two inside the drawn box, so that mapping them back into
    // source coordinates does not round them onto Quit's edge.
    Click((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
    Click(shown.left + 2, shown.top + 2);
    Click(shown.right - 1, shown.bottom - 1);
    // Three presses on Quit and none on Players show that window pixels map back through the same
    // letterbox that drew them.
    EXPECT_EQ(quit->presses, 3);
    EXPECT_EQ(players->presses, 0);
  }
}

}  // namespace
}  // namespace tarn::gui
