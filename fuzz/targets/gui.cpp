// GUI definitions "properties/gui.xml" with their templates "properties/guitemplates.xml":
// the input is the definitions, a NUL byte, then the templates. Every window defined (up to
// eight) is built against the templates as the game builds its screens, shown over a main
// window (its show effect plays), laid out, updated and drawn, clicked at each of its
// controls, typed into, and hidden again.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "HeadlessGame.h"
#include "core/Settings.h"
#include "gui/Window.h"
#include "misc/NumberCast.h"

namespace {

using tarn::core::CSettingsGroup;
using tarn::gui::CBaseWidget;
using tarn::misc::IntVector;

constexpr int kMaxWindows = 8;

// The pictures and fonts the sample's templates and screens name, all over the small files.
void LoadSampleResources() {
  std::string list = "<Resources>";
  for (const char* id : {"backdrop", "progress_frame", "panel", "button", "edit", "caret", "slider", "thumb",
                         "check_box", "check_mark", "glyphs"}) {
    list += std::string("<image id=\"") + id + "\" file=\"" + tarn::fuzz::kPictureFile + "\"/>";
  }
  for (const char* id : {"sans", "title"}) {
    list += std::string("<font id=\"") + id + "\" file=\"" + tarn::fuzz::kFontFile + "\" image=\"glyphs\"/>";
  }
  tarn::fuzz::CHeadlessGame::Instance().LoadResourceList(list + "</Resources>");
}

void Frame(tarn::gui::CBaseWindow& main) {
  tarn::fuzz::CHeadlessGame::Instance().Advance(40.0);
  main.Update();
  tarn::fuzz::CHeadlessGame::Instance().DrawFrame(main);
}

// A press and release at the middle of every control of the window, and a few keys.
void Operate(tarn::gui::CWindow& window) {
  std::vector<IntVector> points{{1, 1}};
  for (auto it = window.GetWidgets(); !it.IsEnd() && points.size() < 32; it.Next()) {
    const CBaseWidget& child = *it.Get();
    points.emplace_back(tarn::misc::NumberCast<int>(child.GetOffset().X + child.GetSize().X / 2),
                        tarn::misc::NumberCast<int>(child.GetOffset().Y + child.GetSize().Y / 2));
  }
  for (const IntVector& point : points) {
    for (const bool broadcast : {false, true}) window.OnMouseMove(point, 0, broadcast);
    for (const bool broadcast : {false, true}) window.OnMouseDown(point, CBaseWidget::LeftButton, 0, broadcast);
    for (const bool broadcast : {false, true}) window.OnMouseUp(point, CBaseWidget::LeftButton, 0, broadcast);
    window.OnMouseWheel(point, -1, 0, false);
    for (const wchar_t ch : std::wstring(L"Ab\u00e9\b")) window.OnChar(ch, 0, 1, false);
    window.OnKeyDown(0x0D, 0, 1, false);
    window.OnKeyUp(0x0D, 0, 1, false);
  }
}

void Build(const CSettingsGroup& node, const CSettingsGroup& templates) {
  boost::intrusive_ptr<tarn::gui::CBaseWindow> main(new tarn::gui::CBaseWindow(L"main"));
  boost::intrusive_ptr<tarn::gui::CWindow> window(new tarn::gui::CWindow());
  window->Load(node, templates);
  window->UpdateLayout();
  main->AddChildWindow(window);
  Frame(*main);
  Operate(*window);
  Frame(*main);
  main->RemoveChildWindow();
  for (int i = 0; i < 6; ++i) Frame(*main);
}

// The windows of the definitions, depth first, as scripts find them by id.
void BuildWindows(const CSettingsGroup& group, const CSettingsGroup& templates, int& budget) {
  for (const auto* child = group.GetFirstChildRef(); child && budget > 0; child = child->GetNextSiblingRef()) {
    if (child->GetId() == L"window") {
      --budget;
      Build(*child, templates);
    }
    BuildWindows(*child, templates, budget);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool loaded = (LoadSampleResources(), true);
  (void)loaded;
  tarn::fuzz::CHeadlessGame::Instance().StartRun();
  const auto* end = data + size;
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const auto* split = nul ? nul : end;
  tarn::fuzz::WriteFile("properties/gui.xml", data, static_cast<std::size_t>(split - data));
  tarn::fuzz::WriteFile("properties/guitemplates.xml", nul ? nul + 1 : end, nul ? static_cast<std::size_t>(end - nul - 1) : 0);
  tarn::core::CSettings settings;
  settings.LoadXml(L"properties/guitemplates.xml");
  settings.LoadXml(L"properties/gui.xml");
  int budget = kMaxWindows;
  BuildWindows(settings.GetChild(L"GUI"), settings.GetChild(L"GUITemplates"), budget);
  return 0;
}
