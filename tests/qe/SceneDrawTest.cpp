/*
 * Checks the order and the alpha in which a scene draws its objects, groups and areas.
 * RecordingImage and RecordingArea append their id and the renderer's alpha at draw time to
 * g_Drawn, so each test reads back exactly what was drawn and how faded. The fixture clears that
 * list before every test. QuietHost gives the renderer a fixed client size without a window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/GraphicsHost.h"
#include "graphics/Renderer.h"
#include "qe/Area.h"
#include "qe/ImageObject.h"
#include "qe/Level.h"
#include "qe/SceneGroup.h"

namespace qe {
namespace {

using tarn::graphics::CRenderer;

class QuietHost : public tarn::graphics::IGraphicsHost {
 public:
  tarn::graphics::HWND GetMainWindow() const override { return nullptr; }
  bool GetClientSize(int& w, int& h) const override {
    w = 1024;
    h = 768;
    return true;
  }
  void GetClientOrigin(int& x, int& y) const override { x = y = 0; }
  int GetDebugLevel() const override { return 0; }
  bool IsShuttingDown() const override { return false; }
  void ShowMessageBox(const std::wstring&, const std::wstring&) override {}
  void InvalidateSurfaces() override {}
  void RestoreLostSurfaces() override {}
  void RestoreSurface(tarn::graphics::CSurface&) override {}
};

// What was drawn, in order, with the renderer's alpha at the time.
std::vector<std::pair<std::wstring, int>> g_Drawn;

class RecordingImage : public CImageObject {
 public:
  explicit RecordingImage(const std::wstring& id, int flags = 0, float alpha = -1.0f) {
    SetId(id);
    SetObjectFlags(flags);
    SetAlpha(alpha);
  }
  // The alpha is read from the renderer at draw time, so it shows any fade the scene applied.
  void Draw(CRenderer* renderer) const override { g_Drawn.emplace_back(GetIdRef(), renderer->GetColor().Alpha); }
};

class RecordingArea : public CArea {
 public:
  void Draw(CRenderer* renderer) const override { g_Drawn.emplace_back(L"area", renderer->GetColor().Alpha); }
};

class SceneDrawTest : public testing::Test {
 protected:
  void SetUp() override { g_Drawn.clear(); }
  QuietHost host;
  CRenderer renderer{host};
};

TEST_F(SceneDrawTest, HiddenObjectsShowOnlyWhileFadingAndRemovedOnesNever) {
  CScene scene;
  scene.InsertObject(new RecordingImage(L"top"), nullptr);
  scene.InsertObject(new RecordingImage(L"fading", CBaseSceneObject::ObjectFlagHidden, 0.5f), nullptr);
  scene.InsertObject(new RecordingImage(L"hidden", CBaseSceneObject::ObjectFlagHidden), nullptr);
  scene.InsertObject(new RecordingImage(L"removed", CBaseSceneObject::ObjectFlagRemoved, 0.3f), nullptr);
  // Drawing starts from the default colour, so the test can check afterwards that it is put back.
  renderer.SetColor(tarn::graphics::Color());
  // Objects are drawn in reverse order of insertion. The hidden object with alpha 0.5 is drawn at
  // 255 x 0.5 = 127.5, truncated to 127. The hidden object without a fade and the removed object
  // are skipped.
  scene.DrawGame(&renderer);
  using Drawn = std::vector<std::pair<std::wstring, int>>;
  EXPECT_EQ(g_Drawn, (Drawn{{L"fading", 127}, {L"top", 255}})) << "the first object ends on top";
  EXPECT_EQ(renderer.GetColor(), tarn::graphics::Color()) << "the renderer state is restored";
}

TEST_F(SceneDrawTest, GroupsDrawTheirFirstChildOnTopAndAreasFollowTheLevelFlag) {
  boost::intrusive_ptr<CLevel> level(new CLevel());
  boost::intrusive_ptr<CScene> scene(new CScene());
  level->InsertScene(scene, nullptr);
  boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
  group->InsertChild(new RecordingImage(L"first"), nullptr);
  group->InsertChild(new RecordingImage(L"second"), nullptr);
  group->InsertChild(new RecordingImage(L"off", CBaseSceneObject::ObjectFlagHidden), nullptr);
  scene->InsertObject(group, nullptr);
  scene->InsertArea(new RecordingArea(), nullptr);
  // The group draws its visible children last to first, skipping the hidden child "off". The area
  // comes after all the objects.
  scene->DrawGame(&renderer);
  using Drawn = std::vector<std::pair<std::wstring, int>>;
  EXPECT_EQ(g_Drawn, (Drawn{{L"second", 255}, {L"first", 255}, {L"area", 255}}));
  g_Drawn.clear();
  // With the flag off, only the two group children are drawn and the area is not.
  level->SetShowChildSceneAreas(false);
  scene->DrawGame(&renderer);
  EXPECT_EQ(g_Drawn.size(), 2u);
}

}  // namespace
}  // namespace qe
