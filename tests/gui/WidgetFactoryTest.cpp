/*
 * Tests the widget factory singleton and template lookup. Registration keeps the first creator
 * given for a name. CreateWidget matches names exactly and returns null for an unknown name
 * without logging, while the factory's own CreateObject throws instead. A second test checks which
 * types RegisterWidgetTypes makes available. The last checks that GetTemplate finds a template
 * only among the direct children of the templates node, by kind and id.
 */
#include <gtest/gtest.h>

#include "gui/WidgetFactory.h"
#include "support/GuiTestSupport.h"

namespace tarn::gui::test {
namespace {

// Each creator builds a probe whose id shows which creator the factory used.
CWidget* CreateFirst() { return new CProbe(L"first", nullptr); }
CWidget* CreateSecond() { return new CProbe(L"second", nullptr); }

TEST(WidgetFactory, CreatesRegisteredTypesByExactName) {
  auto& factory = CWidgetFactory::Instance();
  EXPECT_EQ(&factory, &CWidgetFactory::Instance());
  EXPECT_TRUE(factory.Register(L"factory_probe", &CreateFirst));
  // The second registration under the same name is refused, so the widget built below must come
  // from CreateFirst.
  EXPECT_FALSE(factory.Register(L"factory_probe", &CreateSecond));
  const WidgetPtrT widget = CreateWidget(L"factory_probe");
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->GetId(), L"first");
  // A count of 1 means the returned pointer is the only reference to the new widget.
  EXPECT_EQ(widget->GetRefCount(), 1);

  // Unknown names give null without a message (definitions hold elements of other kinds).
  std::string log = CaptureLog([&] { EXPECT_EQ(CreateWidget(L"Factory_Probe"), nullptr); });
  // Names are matched with case: "Factory_Probe" differs from the registered name only in case and
  // still yields null.
  EXPECT_EQ(log, "");
  try {
    // Unlike CreateWidget, the factory's own CreateObject throws for a name it does not know.
    factory.CreateObject(L"nothing");
    ADD_FAILURE() << "no error for an unknown type";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Unknown Type");
  }
  // Effects have their own lookup; asking for this name yields null and, again, no log output.
  log = CaptureLog([&] { EXPECT_EQ(CreateEffect(L"show_window_effect"), nullptr); });
  EXPECT_EQ(log, "");
}

TEST(WidgetFactory, RegistersTheEngineTypesThatExist) {
  RegisterWidgetTypes();
  for (const wchar_t* type : {L"image_widget", L"label_widget"}) {
    const WidgetPtrT widget = CreateWidget(type);
    ASSERT_NE(widget, nullptr) << type;
    // Freshly built engine widgets start on layer 0 and take no broadcasts.
    EXPECT_EQ(widget->GetLayer(), 0u);
    EXPECT_EQ(widget->GetBroadcastMask(), 0);
  }
  // The quest engine's types come from its own registration, not the engine's.
  for (const wchar_t* type : {L"scene_widget", L"objects_box_widget", L"alpha_image_widget", L"minigame_widget"}) {
    // CaptureLog only keeps any output out of the test run; the check is the null result.
    CaptureLog([&] { EXPECT_EQ(CreateWidget(type), nullptr) << type; });
  }
}

TEST(Templates, AreFoundByIdAmongDirectChildren) {
  const auto templates = Node(L"GUITemplates");
  Add(templates, Node(L"button_template", {{L"id", L"plain"}, {L"font", L"a"}}));
  Add(templates, Node(L"label_template", {{L"id", L"fancy"}, {L"font", L"b"}}));
  Add(templates, Node(L"button_template", {{L"id", L"fancy"}, {L"font", L"c"}}));
  const auto group = Add(templates, Node(L"group"));
  Add(group, Node(L"button_template", {{L"id", L"deep"}, {L"font", L"d"}}));
  struct Case {
    const wchar_t* named;
    const wchar_t* font;
  };
  for (const Case& c :
       {Case{L"fancy", L"c"}, Case{L"plain", L"a"}, Case{L"deep", L""}, Case{L"none", L""}}) {
    // The node's "button_template" attribute gives the id, and GetTemplate looks for a direct
    // child of that kind with that id. For "fancy", the label_template child comes first but is
    // the wrong kind, so font "c" wins. For "deep", the match sits under "group" and is not found,
    // which gives an empty font.
    const auto node = Node(L"button_widget", {{L"button_template", c.named}});
    EXPECT_EQ(GetTemplate(*node, *templates, L"button_template").GetValue(L"font"), c.font)
        << c.named;
  }
  // A node with no template attribute gets the shared empty group, which is checked by address.
  EXPECT_EQ(&GetTemplate(*Node(L"x"), *templates, L"button_template"),
            &core::CSettingsGroup::GetEmptyGroup());
}

}  // namespace
}  // namespace tarn::gui::test
