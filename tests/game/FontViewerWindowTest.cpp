/*
 * Tests the font viewer window, which lists the fonts named in the application's settings, shows a
 * preview label for the picked one and reloads fonts whose files change. SetUp installs a loader
 * that refuses groups marked broken and stamps each loaded font with a running load count as its
 * height, so a reload is visible as a new height. It then builds a combo box and an edit field,
 * adds both to the window and calls Load. Tests drive the combo, the edit's text action and the
 * window's Update after advancing a manual clock past the file watcher's period.
 */
#include "game/FontViewerWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "Fixture.h"
#include "app/Application.h"
#include "app/ResourceManager.h"
#include "gui/ComboBoxWidget.h"
#include "gui/EditWidget.h"
#include "gui/LabelWidget.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "support/GuiTestSupport.h"
#include "support/SyntheticFont.h"

namespace game {
namespace {

using tarn::gui::CComboBoxWidget;
using tarn::gui::CEditWidget;
using tarn::gui::CLabelWidget;

class FontViewerTest : public test::SavesFolderTest {
 protected:
  void SetUp() override {
    SavesFolderTest::SetUp();
    // A font "loads" when its group says so; its height counts the loads, to tell reloads apart.
    CFontViewerWindow::SetFontLoader([this](const tarn::core::CSettingsGroup& group, tarn::graphics::CFont& font) {
      // The "bad" entry is refused here, so only a, b and c make it into the window.
      if (group.GetValue(L"broken") == L"true") return false;
      font.Name = group.GetValue(L"id");
      // Loads happen in settings order: a, b and c get heights 1, 2 and 3, and each later reload
      // takes the next number.
      font.PixHeight = ++loads;
      return true;
    });
    // The files exist before the settings name them, each with its own distinct write time.
    for (const char* name : {"a.xml", "b.xml", "c.xml"}) Touch(name);
    const std::string xml = std::string(test::kDeclaration) + "<Fonts>" + Font("a") + Font("bad", "a", true) +
                            Font("b") + Font("c") + "</Fonts>";
    ASSERT_TRUE(app.GetSettings().ParseXml(xml.data(), xml.size()));
    // The watcher runs on the fixture's manual clock, so checks come due only when a test advances
    // it.
    window = new CFontViewerWindow(
        std::make_unique<tarn::misc::CFileWatcher>(false, 0, clock, std::chrono::milliseconds(1000)));
    // The combo box's list needs a font for its lines.
    ASSERT_TRUE(synthetic.Build());
    resources.AddFont(L"plain", synthetic.font);
    using tarn::gui::test::Add;
    using tarn::gui::test::Node;
    const auto templates = Node(L"templates");
    // The combo template names a list template, which in turn names the "plain" font registered
    // just above.
    Add(templates, Node(L"combobox_template", {{L"id", L"std"}, {L"list_template", L"lst"}}));
    Add(templates, Node(L"list_template", {{L"id", L"lst"}, {L"font", L"plain"}}));
    combo = new CComboBoxWidget(L"combobox_fonts", 0, 0);
    combo->Load(*Node(L"combobox_widget", {{L"id", L"combobox_fonts"}, {L"combobox_template", L"std"}}), *templates);
    edit = new CEditWidget(tarn::graphics::CImage(), tarn::graphics::CImage(), L"Sample", nullptr, {}, L"edit_text", 0, 0);
    // The test expects the preview at x 20 and y 80, below this edit, whose bottom edge is at 70.
    edit->SetOffset(20, 30);
    edit->SetSize(200, 40);
    window->AddWidget(combo);
    window->AddWidget(edit);
    // Called after both widgets are added so the window can find them by their ids.
    window->Load(tarn::core::CSettingsGroup::GetEmptyGroup(), tarn::core::CSettingsGroup::GetEmptyGroup());
  }
  void TearDown() override {
    // The window goes first, while the loader and file watching it may use are still set.
    window.reset();
    CFontViewerWindow::SetFontLoader(nullptr);
    // Restores process-wide switches so later tests start from the defaults.
    tarn::misc::CFileWatcher::SetWatchingDisabled(false);
    SavesFolderTest::TearDown();
  }
  std::string Path(const std::string& name) const { return (m_Dir / name).string(); }
  std::string Font(const std::string& id, const std::string& file = "", bool broken = false) const {
    return "<font id=\"" + id + "\" file=\"" + Path((file.empty() ? id : file) + ".xml") + "\"" +
           (broken ? " broken=\"true\"" : "") + "/>";
  }
  void Touch(const std::string& name) {
    // Rewrites the file with new content and moves its write time a further second ahead per edit,
    // so each touch reads as a change.
    std::ofstream(m_Dir / name) << "v" << ++edits;
    std::filesystem::last_write_time(m_Dir / name, std::filesystem::file_time_type::clock::now() +
                                                        std::chrono::seconds(edits));
  }
  // Null when the window holds no preview label or the widget under that id is not a label.
  CLabelWidget* Preview() const { return dynamic_cast<CLabelWidget*>(window->GetWidget(L"label_text").get()); }

  tarn::core::CApplication app;
  tarn::core::CResourceManager resources;
  tarn::graphics::test::SyntheticFont synthetic;
  tarn::platform::CManualClock clock{1000.0};
  int loads = 0;
  int edits = 0;
  boost::intrusive_ptr<CFontViewerWindow> window;
  boost::intrusive_ptr<CComboBoxWidget> combo;
  boost::intrusive_ptr<CEditWidget> edit;
};

TEST_F(FontViewerTest, ListsTheFontsThatLoadAndPreviewsOnlyOnceALineIsPicked) {
  ASSERT_EQ(window->GetFonts().size(), 3u);
  ASSERT_NE(window->GetWidget(L"combobox_fonts"), nullptr);
  ASSERT_EQ(combo->EnumLines(), 3u);
  EXPECT_EQ(combo->GetLine(1), L"b");
  EXPECT_EQ(combo->GetSelectedLine(), 0);
  EXPECT_EQ(Preview(), nullptr);
  combo->SelectLine(1, true);
  ASSERT_NE(Preview(), nullptr);
  EXPECT_EQ(Preview()->GetFont()->Name, L"b");
  EXPECT_EQ(Preview()->GetText(), L"Sample");
  EXPECT_FLOAT_EQ(Preview()->GetOffset().X, 20);
  EXPECT_FLOAT_EQ(Preview()->GetOffset().Y, 80);
  edit->SetText(L"Typed");
  // Only the text changes: the preview keeps its place and no second label is added.
  window->OnChildAction(L"text_changed", edit.get());
  EXPECT_EQ(Preview()->GetText(), L"Typed");
  EXPECT_FLOAT_EQ(Preview()->GetOffset().Y, 80);
  int previews = 0;
  for (auto it = window->GetWidgets(); !it.IsEnd(); it.Next()) previews += it.Get()->GetId() == L"label_text";
  EXPECT_EQ(previews, 1);
}

TEST_F(FontViewerTest, AnEditedFileReloadsItsFontAndRebuildsOnlyTheSelectedPreview) {
  combo->SelectLine(1, true);
  CLabelWidget* before = Preview();
  Touch("c.xml");
  clock.Advance(1500);
  window->Update();
  // Reloading font c (its height becomes 4) leaves the label of the selected font b untouched.
  EXPECT_EQ(Preview(), before);  // another font changed
  EXPECT_EQ(window->GetFonts().back().font.PixHeight, 4);
  Touch("b.xml");
  clock.Advance(1500);
  window->Update();
  ASSERT_NE(Preview(), nullptr);
  EXPECT_NE(Preview(), before);
  // Reloading b, the fifth load, replaces the preview with a new label built on the reloaded font.
  EXPECT_EQ(Preview()->GetFont()->PixHeight, 5);
}

TEST_F(FontViewerTest, EscapeEndsTheModalLoop) {
  // Escape (key code 27) is reported as handled and ends the modal loop with result 0.
  EXPECT_TRUE(window->OnKeyDown(27, 0, 0, false));
  EXPECT_EQ(window->GetModalResult(), 0);
}

}  // namespace
}  // namespace game
