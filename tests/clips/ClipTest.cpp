/*
 * Tests loading, saving and copying of whole clips from XML definitions. The kDemo definition
 * holds a path, objects of every type, hidden and unknown elements and keys given out of time
 * order, and most tests load it through the ClipFiles fixture's Parse. The Saved helpers write
 * paths and objects out through CXmlWriter into saved.xml and read that file back as text, so a
 * round trip can compare the text of two saves. Further tests check what a reload without reset
 * keeps, how a copy owns its paths, how the length is found, and that unparsable or non-finite
 * numbers count as absent.
 */
#include "clips/Clip.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "clips/ClipViewObject.h"
#include "clips/ImageObject.h"
#include "clips/ParticleObject.h"
#include "clips/TextObject.h"
#include "misc/XmlElement.h"
#include "misc/XmlWriter.h"
#include "support/ClipFiles.h"

namespace tarn::misc::anim {
namespace {

// The kp at 1000 comes before the one at 500, so loading must sort the keys. In file order the
// 1000 key starts from the 0 key and takes its colour with no flip, while the 500 key starts from
// the 1000 key, keeps that colour and adds fl="1". With force-visible off, hidden (no vis) and
// shown (vis false) are dropped.
const char kDemo[] = R"(<Clip id="demo" x="-100" y="-50" w="200" h="100">
  <path id="track" p="0 0" py="-100 -50 100 -50 100 50 -100 50">
    <path closed="1"><p a="0 0" p1="0 0" p2="0 0"/><p a="1 1" p1="1 1" p2="1 1"/></path>
  </path>
  <image id="ball" vis="true" i_id="ball" p="10 20" py="-8 -8 8 -8 8 8 -8 8" c="-1" at="1" snap="true" path="track">
    <kp t="0" itpl="true" k="0.25" c="#255 255 0 0"/>
    <kp t="1000" k="0.5"/>
    <kp t="500" a="1.5" fl="1" cf="2"/>
    <sd k="1000" id="bounce"/>
  </image>
  <text id="label" vis="true" tx="Hello" tx_fl="4096" bnd="0 0 50 20" ins="1 2 3 4" bk_c="-16777216"/>
  <clip id="inner" vis="true" clip_id="nothing" uflags="7"/>
  <particle id="sparks" vis="true" p_id="sparks" adv_time="100" fix_emit="true" scale="true"/>
  <image id="hidden" i_id="ball"/>
  <image id="shown" vis="false" i_id="ball"/>
  <unknown id="odd" vis="true"/>
</Clip>)";

class ClipTest : public test::ClipFiles {
 protected:
  // Every object of the clip written out as a definition, then read back as one.
  std::string Saved(const CClip& clip) {
    CXmlWriter writer(true);
    {
      // The element lives in an inner scope so that it is finished, closing the Clip tag, before
      // Text saves the writer.
      CXmlElement root(writer, "Clip");
      root.Attr("id", "demo");
      for (const CPathObject& path : clip.GetPathList()) path.Save(root);
      for (const CClipObject* object : clip.GetObjectList()) object->Save(root);
    }
    return Text(writer);
  }
  // One path object written as the only object of a definition.
  std::string Saved(const CPathObject& path) {
    CXmlWriter writer(true);
    {
      CXmlElement root(writer, "Clip");
      path.Save(root);
    }
    return Text(writer);
  }
  std::string Text(const CXmlWriter& writer) {
    // Goes through a real file in the working directory, read in binary mode so the line endings
    // stay exactly as written.
    EXPECT_TRUE(writer.SaveToFile(L"saved.xml"));
    std::ifstream file("saved.xml", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

TEST_F(ClipTest, LoadsTheVisibleObjectsOfADefinitionInOrder) {
  CClip clip;
  clip.Load(Parse(kDemo));
  ASSERT_EQ(clip.GetObjectList().size(), 6u);  // force-visible is on; the unknown element is skipped
  ASSERT_EQ(clip.GetPathList().size(), 1u);
  const char* types[] = {"image", "text", "clip", "particle", "image", "image"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(clip.GetObjectList()[i]->GetType(), std::string(types[i]));
  EXPECT_EQ(clip.GetObjectList()[0]->GetType(), CImageObject::GetClassType());  // the same pointer
  // Paths are not objects, so FindObject does not see the path's id, and a null id finds nothing.
  EXPECT_EQ(clip.FindObject("track"), nullptr);
  EXPECT_EQ(clip.FindObject(nullptr), nullptr);
  CClipObject* ball = clip.FindObject("ball");
  ASSERT_NE(ball, nullptr);
  // The image's path attribute resolves to the clip's own path object, not to a copy.
  EXPECT_EQ(ball->GetPath(), &clip.GetPathList()[0]);
  EXPECT_EQ(ball->GetAnimationState(), AnimationStatePlaying);
  EXPECT_EQ(ball->GetSound(1000), "bounce");
  // Keys come in time order; each "kp" starts from the values of the one before.
  const auto& keys = ball->GetKeyStateList();
  // Sorted keys are 0, 500 and 1000; the colour and flip values below follow the file-order chain
  // described at kDemo.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[1].Time, 500);
  EXPECT_EQ(keys[1].State.Color, graphics::Color(255, 255, 0, 0));
  EXPECT_EQ(keys[2].State.Color, graphics::Color(255, 255, 0, 0));
  EXPECT_EQ(keys[1].State.FlipFlags, 1);
  EXPECT_EQ(keys[2].State.FlipFlags, 0);
  EXPECT_EQ(clip.FindObject("inner")->GetUserFlags(), 7);
  // Width and height of 200 by 100 give the view size, and the clip's size starts equal to it.
  EXPECT_EQ(clip.GetViewSize(), FloatVector(200, 100));
  EXPECT_EQ(clip.GetSize(), FloatVector(200, 100));

  // Hidden and shown are both dropped now, leaving 4 of the 6 objects.
  SetClipsForceVisible(false);
  clip.Load(Parse(kDemo));
  EXPECT_EQ(clip.GetObjectList().size(), 4u);
  EXPECT_EQ(clip.FindObject("hidden"), nullptr);
  EXPECT_EQ(clip.FindObject("shown"), nullptr);
}

TEST_F(ClipTest, SavedObjectsLoadBackToTheSameDefinition) {
  CClip clip;
  clip.Load(Parse(kDemo));
  const std::string first = Saved(clip);
  CClip again;
  // Only the text from <Clip on is parsed; what the writer puts before the root element is
  // skipped.
  again.Load(Parse(first.substr(first.find("<Clip"))));
  // A save of the reloaded clip must match the first save character for character.
  EXPECT_EQ(Saved(again), first);
  // These lines fix the writer's attribute order, for example snap before p and path before i_id,
  // and the space before the closing bracket.
  EXPECT_NE(first.find("<image id=\"ball\" snap=\"true\" p=\""), std::string::npos) << first;
  EXPECT_NE(first.find("path=\"track\" i_id=\"ball\" >"), std::string::npos) << first;
  EXPECT_NE(first.find("<clip clip_id=\"nothing\" id=\"inner\""), std::string::npos) << first;
  EXPECT_NE(first.find("<sd k=\"1000\" id=\"bounce\" />"), std::string::npos) << first;
  EXPECT_NE(first.find("<path closed=\"1\" >"), std::string::npos) << first;
}

// A path a script lays along one line, or on one place, keeps its points inside its box, where
// a definition reads them back.
TEST_F(ClipTest, APathLaidOnOneLineLoadsBackWithItsPoints) {
  // Every case has a box without width or height: a horizontal line, a vertical line with its
  // middle point last, one point, and two equal points.
  const std::vector<FloatVector> cases[] = {
      {{100, 300}, {700, 300}}, {{50, 0}, {50, 80}, {50, 40}}, {{20, 30}}, {{5, 5}, {5, 5}}};
  for (const std::vector<FloatVector>& points : cases) {
    CPathObject line;
    line.SetId("line");
    line.SetClosed(false);
    for (const FloatVector& p : points) line.GetPathData().AddAbsPoint(p, p, p);
    const std::string saved = Saved(line);
    CClip clip;
    clip.Load(Parse(saved.substr(saved.find("<Clip"))));
    ASSERT_EQ(clip.GetPathList().size(), 1u);
    const CPath& path = clip.GetPathList()[0].GetPathData();
    ASSERT_EQ(path.EnumPoints(), points.size()) << saved;
    for (std::size_t i = 0; i < points.size(); ++i) {
      // Points are stored relative to the path's location, so GetAbsPos turns each back into the
      // absolute coordinates first added.
      const FloatVector at = path.GetLocation().GetAbsPos(path.GetPoint(static_cast<int>(i))->Pos);
      EXPECT_NEAR(at.X, points[i].X, 0.01f) << saved;
      EXPECT_NEAR(at.Y, points[i].Y, 0.01f) << saved;
    }
  }
}

TEST_F(ClipTest, IdsHoldingMarkupCharactersLoadBackUnchanged) {
  CClip clip;
  clip.Load(Parse(R"(<Clip id="demo">
  <path id="a&amp;b" p="0 0"><path closed="0"/></path>
  <image id="Tom &amp; &quot;Jerry&quot;" vis="true" i_id="x&amp;y" snap="true" path="a&amp;b">
    <kp t="0"/><sd k="5" id="say &quot;hi&quot;"/>
  </image>
  <text id="t" vis="true" bk="b&amp;k"/>
  <clip id="c" vis="true" clip_id="c&amp;d"/>
  <particle id="p" vis="true" p_id="p&amp;q"/>
</Clip>)"));
  const std::string saved = Saved(clip);
  CClip again;
  again.Load(Parse(saved.substr(saved.find("<Clip"))));
  // &amp; and &quot; arrive decoded, so lookups use the plain strings.
  const auto* image = dynamic_cast<const CImageObject*>(again.FindObject("Tom & \"Jerry\""));
  ASSERT_NE(image, nullptr) << saved;
  EXPECT_EQ(image->GetImageId(), "x&y");
  EXPECT_EQ(image->GetSound(5), "say \"hi\"");
  ASSERT_NE(image->GetPath(), nullptr) << saved;
  EXPECT_EQ(image->GetPath()->GetId(), "a&b");
  EXPECT_EQ(dynamic_cast<const CTextObject*>(again.FindObject("t"))->GetBackImageId(), "b&k");
  EXPECT_EQ(dynamic_cast<const CClipViewObject*>(again.FindObject("c"))->GetClipId(), "c&d");
  EXPECT_EQ(dynamic_cast<const CParticleObject*>(again.FindObject("p"))->GetParticleId(), "p&q");
  // A second save escapes them the same way and gives identical text.
  EXPECT_EQ(Saved(again), saved);
}

TEST_F(ClipTest, ResetDecidesWhetherThePlacementStays) {
  CClip clip;
  clip.Load(Parse(kDemo));
  clip.SetPos({5, 6});
  clip.SetSize({1, 2});
  clip.SetAngle(0.5f);
  clip.SetColor(graphics::Color(1, 2, 3));
  clip.SetFlipFlags(CClip::FlipVertical);
  // Without reset, the position, size, flips and colour set above survive, while the object list
  // is rebuilt from the new definition, which has no objects.
  clip.Load(Parse(R"(<Clip w="40"/>)"), false);
  EXPECT_EQ(clip.GetPos(), FloatVector(5, 6));
  EXPECT_EQ(clip.GetSize(), FloatVector(1, 2));
  EXPECT_EQ(clip.GetFlipFlags(), CClip::FlipVertical);
  EXPECT_EQ(clip.GetColor(), graphics::Color(1, 2, 3));
  EXPECT_TRUE(clip.GetObjectList().empty());
  // The view keeps what the second definition lacks.
  EXPECT_EQ(clip.GetViewRect().X, -100);
  EXPECT_EQ(clip.GetViewSize(), FloatVector(40, 100));
  // With reset, placement goes back to its defaults: position 0,0, no flips, and a size equal to
  // the view of 40 by 100 kept from before.
  clip.Load(Parse(R"(<Clip/>)"), true);
  EXPECT_EQ(clip.GetSize(), FloatVector(40, 100));
  EXPECT_EQ(clip.GetPos(), FloatVector(0, 0));
  EXPECT_EQ(clip.GetFlipFlags(), 0);
}

TEST_F(ClipTest, ACopyIsRegisteredWithoutIdAndOwnsItsPaths) {
  auto source = std::make_unique<CClip>();
  source->Load(Parse(kDemo));
  // A loaded clip is registered under its definition id.
  EXPECT_EQ(*Manager().GetInstanceId(source.get()), L"demo");
  CClip copy(*source);
  EXPECT_EQ(*Manager().GetInstanceId(&copy), L"");
  // The source is destroyed before the copy is used, so the checks below only pass if the copy's
  // objects point at its own paths.
  source.reset();
  ASSERT_EQ(copy.GetObjectList().size(), 6u);
  CClipObject* ball = copy.FindObject("ball");
  EXPECT_EQ(ball->GetPath(), &copy.GetPathList()[0]);
  ball->SetPos({500, 500});  // projected onto the copy's own path
  // Key 0 keeps its coefficient of 0.25 from kDemo after the move.
  EXPECT_EQ(ball->GetKeyStateList()[0].State.Coef, 0.25f);
  // After the reset, source.get() is null, and the manager reports no instance for it.
  EXPECT_FALSE(Manager().IsInstance(source.get()));
}

TEST_F(ClipTest, LengthIsTheLongestOnceAnimation) {
  CClip clip;
  // An empty clip reports -1.
  EXPECT_EQ(clip.GetLength(), -1.0f);
  clip.Load(Parse(R"(<Clip><image><kp t="0"/><kp t="700"/></image>
    <image at="1"><kp t="0"/><kp t="5000"/></image><text><kp t="300"/></text></Clip>)"));
  // The first image plays once over 0 to 700. The second has at="1" and is not counted, even
  // though it spans 5000. The text has only one key.
  EXPECT_EQ(clip.GetLength(), 700.0f);
}

TEST_F(ClipTest, NumbersThatAreNotFiniteOrDoNotScanCountAsAbsent) {
  CClip clip;
  clip.Load(Parse(R"(<Clip w="nan" h="inf"><image id="a" p="nan 3" a="1e99" flip="x" at="99999999999">
    <kp t="zz" a="inf"/></image></Clip>)"));
  // nan and inf are both dropped, leaving a view of 0 by 0.
  EXPECT_EQ(clip.GetViewSize(), FloatVector(0, 0));
  const CClipObject* image = clip.FindObject("a");
  // One bad number drops the whole pair, giving 0,0 rather than 0,3.
  EXPECT_EQ(image->GetPos(), FloatVector(0, 0));
  // 1e99 is beyond the float range and is not taken, so the angle stays 0.
  EXPECT_EQ(image->GetAngle(), 0.0f);
  EXPECT_EQ(image->GetFlipFlags(), 0);
  // A time of zz does not scan, so the key stands at time 0.
  EXPECT_EQ(image->GetKeyStateList().at(0).Time, 0);
  EXPECT_EQ(image->GetKeyStateList().at(0).State.Angle, 0.0f);
}

}  // namespace
}  // namespace tarn::misc::anim
