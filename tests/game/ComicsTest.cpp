#include <gtest/gtest.h>

#include "clips/Clip.h"
#include "game/GameFunctions.h"
#include "support/ClipFiles.h"

namespace game {
namespace {

using tarn::misc::anim::CClip;

class ComicsTest : public tarn::misc::anim::test::ClipFiles {};

// A text object shown from `on` on, after being hidden since `off`.
std::string Phrase(const std::string& id, int off, int on) {
  return "<text id=\"" + id + "\" vis=\"true\" tx=\"t\">"
         "<kp t=\"0\" c=\"#255 255 255 255\"/>"
         "<kp t=\"" + std::to_string(off) + "\" c=\"#0 255 255 255\"/>"
         "<kp t=\"" + std::to_string(on) + "\" c=\"#255 255 255 255\"/>"
         "<kp t=\"9000\" c=\"#255 255 255 255\"/></text>";
}

TEST_F(ComicsTest, SkipsToTheEarliestPhraseThatReappears) {
  CClip clip;
  clip.Load(Parse("<Clip id=\"c\">" + Phrase("late", 1000, 5000) + Phrase("_title", 100, 200) +
                  Phrase("", 1000, 3000) + "<image id=\"pic\" vis=\"true\"/></Clip>"));
  EXPECT_EQ(FindNextPhraseTime(clip), 3000);
  EXPECT_EQ(SkipComicsToNextPhrase(clip), 3000);
  EXPECT_EQ(clip.GetObjectList().front()->GetTime(), 3000);
  EXPECT_EQ(FindNextPhraseTime(clip), 5000);
}

TEST_F(ComicsTest, WithoutALaterPhraseTheClipStays) {
  CClip clip;
  clip.Load(Parse("<Clip id=\"c\">" + Phrase("_title", 1000, 3000) + "</Clip>"));
  clip.MoveTime(500);
  EXPECT_EQ(SkipComicsToNextPhrase(clip), -1);
  EXPECT_EQ(clip.GetObjectList().front()->GetTime(), 500);
}

}  // namespace
}  // namespace game
