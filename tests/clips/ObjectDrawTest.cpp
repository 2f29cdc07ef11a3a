#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/ResourceManager.h"
#include "clips/Clip.h"
#include "clips/ImageObject.h"
#include "clips/TextObject.h"
#include "core/SettingsGroup.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "support/AnimFixture.h"
#include "support/FakeHost.h"
#include "support/RecordingDevice.h"
#include "support/SyntheticFont.h"

namespace tarn::misc::anim {
namespace {

using graphics::StandardVertex;

// A headless renderer that records its draws, and a 100 x 80 texture "ball".
class ObjectDrawTest : public test::AnimFixture {
 protected:
  ObjectDrawTest() {
    renderer = std::make_unique<graphics::CRenderer>(host);
    renderer->GetBatch().SetDevice(&device);
    renderer->GetBatch().Reset();
    platform::video::IDirectDrawSurface7::Shape shape;
    shape.width = 100;
    shape.height = 80;
    surface.SetDDSurface(new graphics::IDirectDrawSurface7(nullptr, shape));
    graphics::CAnimatedTexture texture;
    texture.GetFrames().push_back({graphics::CTexture(&surface), 0.0f});
    texture.SetSize(100, 80);
    resources.AddTexture(L"ball", texture);
  }
  ~ObjectDrawTest() override { renderer->GetBatch().SetDevice(nullptr); }

  std::vector<StandardVertex> Drawn() {
    renderer->FlushBatch();
    std::vector<StandardVertex> all;
    for (const auto& draw : device.draws) all.insert(all.end(), draw.begin(), draw.end());
    device.draws.clear();
    return all;
  }
  FloatRect DrawnBox() {
    const auto vertices = Drawn();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const StandardVertex& v : vertices) {
      x0 = std::min(x0, v.x);
      y0 = std::min(y0, v.y);
      x1 = std::max(x1, v.x);
      y1 = std::max(y1, v.y);
    }
    return vertices.empty() ? FloatRect() : FloatRect(x0, y0, x1 - x0, y1 - y0);
  }

  core::CResourceManager resources;
  graphics::test::FakeHost host;
  graphics::test::RecordingDevice device;
  std::unique_ptr<graphics::CRenderer> renderer;
  graphics::CSurface surface{100, 80, graphics::PF_A8R8G8B8, 0};
};

TEST_F(ObjectDrawTest, AnImageTakesItsTexturesShapeAndFlipsItsCorners) {
  CImageObject image("ball");
  EXPECT_EQ(image.GetPoly(), Poly4FromRect(FloatRect(-50, -40, 100, 80)));
  image.SetPos({200, 100});
  image.Draw(*renderer);
  EXPECT_EQ(DrawnBox(), FloatRect(149.5f, 59.5f, 100, 80));
  image.SetFlipFlags(CClipObject::FlipHorizontal | CClipObject::FlipVertical);
  image.Draw(*renderer);
  // The texture's top-left corner now sits at the bottom right: corners drawn as 2, 3, 0, 1.
  for (const StandardVertex& v : Drawn()) {
    if (v.u < 0.01f && v.v < 0.01f) {
      EXPECT_FLOAT_EQ(v.x, 249.5f);
      EXPECT_FLOAT_EQ(v.y, 139.5f);
    }
  }
  CImageObject missing("nothing");
  missing.SetPoly(Poly4FromRect(FloatRect(0, 0, 3, 3)));
  missing.ResetPoly();
  EXPECT_EQ(missing.GetPoly(), Poly4FromRect(FloatRect(0, 0, 3, 3)));
  missing.Draw(*renderer);
  image.SetVisible(false);
  image.Draw(*renderer);
  EXPECT_TRUE(Drawn().empty());
}

// Without a font the bound rectangle stays empty: the back image fills the object's polygon.
TEST_F(ObjectDrawTest, ATextWithoutFontDrawsItsBackImageOverItsPolygon) {
  CTextObject text;
  text.SetBackImage("ball");
  text.SetBackColor(graphics::Color(255, 255, 255, 255));
  text.SetPoly(Poly4FromRect(FloatRect(-20, -10, 40, 20)));
  text.SetPos({100, 50});
  text.Draw(*renderer);
  EXPECT_EQ(DrawnBox(), FloatRect(79.5f, 39.5f, 40, 20));
  // A bound rectangle that no font has moved to the origin maps onto the polygon all the same.
  text.SetBoundRect(FloatRect(-10, -5, 20, 10), false);
  text.SetInsets({0, 0, 0, 0});
  text.Draw(*renderer);
  EXPECT_EQ(DrawnBox(), FloatRect(79.5f, 39.5f, 40, 20));
  text.SetInsets({1, 2, 3, 4});  // in the bound rectangle's units, twice as large on the screen
  text.Draw(*renderer);
  EXPECT_EQ(DrawnBox(), FloatRect(77.5f, 35.5f, 48, 32));
  text.SetBoundRect(FloatRect(), false);
  // Nothing to draw: no back image, or a polygon without size.
  CTextObject bare;
  bare.SetPoly(Poly4FromRect(FloatRect(0, 0, 40, 20)));
  bare.Draw(*renderer);
  text.SetPoly(Poly4FromRect(FloatRect(0, 0, 0, 20)));
  text.Draw(*renderer);
  EXPECT_TRUE(Drawn().empty());
}

// Drawn boxes within a pixel: the clip polygon cuts at the view's edge, half a pixel off
// the drawn outline.
void ExpectNearBox(const FloatRect& actual, const FloatRect& expected) {
  EXPECT_NEAR(actual.X, expected.X, 1.0f);
  EXPECT_NEAR(actual.Y, expected.Y, 1.0f);
  EXPECT_NEAR(actual.Width, expected.Width, 1.0f);
  EXPECT_NEAR(actual.Height, expected.Height, 1.0f);
}

TEST_F(ObjectDrawTest, AClipMapsItsViewOntoItsPlaceAndClipsToIt) {
  core::CSettingsGroup definition(L"Clip");
  definition.AddValue(L"w", L"100");
  definition.AddValue(L"h", L"80");
  auto element = std::make_shared<core::CSettingsGroup>(L"image");
  element->AddValue(L"i_id", L"ball");
  element->AddValue(L"py", L"-50 -40 50 -40 50 40 -50 40");
  element->AddValue(L"p", L"50 40");
  element->AddValue(L"c", L"-1");
  definition.AddChild(element);
  CClip clip;
  clip.Load(definition);
  clip.SetPos({300, 200});
  clip.Draw(*renderer);
  ExpectNearBox(DrawnBox(), FloatRect(249.5f, 159.5f, 100, 80));  // 1:1, centred on the position
  clip.SetSize({200, 160});
  clip.Draw(*renderer);
  ExpectNearBox(DrawnBox(), FloatRect(199.5f, 119.5f, 200, 160));
  // Moved half out of the view, the image is cut at the view's edge.
  clip.FindObject("")->SetPos({100, 40});
  clip.Draw(*renderer);
  ExpectNearBox(DrawnBox(), FloatRect(299.5f, 119.5f, 100, 160));
  clip.SetColor(graphics::Color(0, 255, 255, 255));
  clip.Draw(*renderer);
  EXPECT_TRUE(Drawn().empty());  // fully transparent
}

TEST(TextObjectTest, FlagsMapBitByBitAndAnchorsStayBehind) {
  const std::pair<unsigned, int> cases[] = {{0x1000, 8}, {0x3F, 0x7E0}, {0xFC0, 0}, {0x1492, 0x248}};
  for (auto [flags, mapped] : cases) EXPECT_EQ(CTextObject::MapTextFlags(flags), mapped) << flags;
}

TEST(TextObjectTest, ScalingKeepsTheAnchoredEdgeOrCentre) {
  struct Case {
    unsigned flags;
    FloatRect expected;  // the absolute outline after doubling
  } cases[] = {
      {CTextObject::TextFlagAnchorHCenter | CTextObject::TextFlagAnchorVCenter, FloatRect(-20, -10, 40, 20)},
      {CTextObject::TextFlagAnchorLeft | CTextObject::TextFlagAnchorTop, FloatRect(-10, -5, 40, 20)},
      {CTextObject::TextFlagAnchorRight | CTextObject::TextFlagAnchorBottom, FloatRect(-30, -15, 40, 20)},
  };
  for (const Case& c : cases) {
    Location location(FloatVector(0, 0), Poly4FromRect(FloatRect(-10, -5, 20, 10)), 0);
    CTextObject::Scale(location, 2, 2, c.flags);
    EXPECT_EQ(location.GetPoly().GetBoundingRect(), c.expected) << c.flags;
    // Turned, the outline grows along its own edges about the same anchor.
    Location turned(FloatVector(5, 7), Poly4FromRect(FloatRect(-10, -5, 20, 10)), 1.0f);
    CTextObject::Scale(turned, 2, 2, c.flags);
    EXPECT_TRUE(turned.GetPoly() == Location(FloatVector(5, 7), Poly4FromRect(c.expected), 1.0f).GetPoly()) << c.flags;
  }
}

class TextObjectKeys : public test::AnimFixture {};

TEST_F(TextObjectKeys, ANewBoundRectangleScalesThePolygonAndEveryKey) {
  CTextObject text;
  text.SetPoly(Poly4FromRect(FloatRect(-10, -5, 20, 10)));
  CClipObjectState state;
  state.Poly = Poly4FromRect(FloatRect(-10, -5, 20, 10));
  text.InsertKeyState(0, false, state, false);
  text.SetBoundRect(FloatRect(0, 0, 20, 10), true);  // from no size: nothing to scale
  EXPECT_EQ(text.GetPoly(), Poly4FromRect(FloatRect(-10, -5, 20, 10)));
  text.SetBoundRect(FloatRect(0, 0, 40, 10), true);
  EXPECT_EQ(text.GetPoly(), Poly4FromRect(FloatRect(-20, -5, 40, 10)));
  EXPECT_EQ(text.GetKeyStateList()[0].State.Poly, Poly4FromRect(FloatRect(-20, -5, 40, 10)));
  text.UpdateSize();  // without a font nothing changes
  EXPECT_EQ(text.GetBoundRect(), FloatRect(0, 0, 40, 10));
  text.SetText(L"longer than the box");
  EXPECT_EQ(text.GetText(), L"longer than the box");
  EXPECT_EQ(text.GetBoundRect(), FloatRect(0, 0, 40, 10));
  EXPECT_EQ(text.GetFontId(), "");
}

// A key whose polygon has no size ("grow in from a point") keeps its position when the box
// is scaled: it has no place inside the polygon to keep.
TEST_F(TextObjectKeys, AKeyWithoutSizeKeepsItsPositionWhenTheBoxIsScaled) {
  CTextObject text;
  text.SetPoly(Poly4FromRect(FloatRect(-10, -5, 20, 10)));
  text.SetBoundRect(FloatRect(0, 0, 20, 10), true);
  CClipObjectState point;
  point.Pos = FloatVector(512, 384);
  point.Poly = Poly4FromRect(FloatRect(0, 0, 0, 0));
  text.InsertKeyState(0, false, point, false);
  text.SetBoundRect(FloatRect(0, 0, 40, 10), true);
  EXPECT_EQ(text.GetKeyStateList()[0].State.Pos, FloatVector(512, 384));
  EXPECT_EQ(text.GetPoly(), Poly4FromRect(FloatRect(-20, -5, 40, 10)));
}

// Text objects measured with the synthetic font, known to the resources as "synthetic".
class TextObjectSizes : public TextObjectKeys {
 protected:
  void SetUp() override {
    TextObjectKeys::SetUp();
    ASSERT_TRUE(font.Build());
    resources.AddFont(L"synthetic", font.font);
  }
  core::CResourceManager resources;
  graphics::test::SyntheticFont font;
};

TEST_F(TextObjectSizes, TextThatNeedsMoreRoomGrowsTheBoxAboutItsAnchor) {
  CTextObject text;
  text.SetFont("synthetic");
  ASSERT_NE(text.GetFont(), nullptr);
  EXPECT_EQ(text.GetFontId(), "synthetic");
  text.SetFont("missing");  // an unknown font keeps the current one
  EXPECT_EQ(text.GetFontId(), "synthetic");
  text.SetTextFlags(CTextObject::TextFlagAnchorHCenter | CTextObject::TextFlagAnchorVCenter);  // one line
  text.SetPoly(Poly4FromRect(FloatRect(-10, -10, 20, 20)));
  text.SetBoundRect(FloatRect(0, 0, 20, 20), false);
  text.SetText(L"abcd");  // 40 pixels wide
  EXPECT_EQ(text.GetBoundRect(), FloatRect(0, 0, 40, 20));
  EXPECT_EQ(text.GetPoly(), Poly4FromRect(FloatRect(-20, -10, 40, 20)));
  text.SetText(L"a");  // never shrinks
  EXPECT_EQ(text.GetBoundRect(), FloatRect(0, 0, 40, 20));
}

// A box centred on the object's position (its top above 0) still grows to hold every line.
TEST_F(TextObjectSizes, WrappedTextGrowsABoxThatDoesNotStartAtTheOrigin) {
  CTextObject text;
  text.SetFont("synthetic");
  text.SetTextFlags(CTextObject::TextFlagWordBreak | CTextObject::TextFlagAnchorLeft | CTextObject::TextFlagAnchorTop);
  text.SetPoly(Poly4FromRect(FloatRect(-5, -10, 35, 20)));
  text.SetBoundRect(FloatRect(-5, -10, 35, 20), false);
  text.SetText(L"abc abc");  // two lines of 20
  EXPECT_EQ(text.GetBoundRect(), FloatRect(0, 0, 35, 40));
  // the polygon doubles its height, keeping the position at its relative place
  EXPECT_EQ(text.GetPoly(), Poly4FromRect(FloatRect(-5, -20, 35, 40)));
}

}  // namespace
}  // namespace tarn::misc::anim
