// Reading recorded sessions: every action, comments, typed text that holds "#", and the lines
// that must be refused with their line number.
#include <gtest/gtest.h>

#include <string>

#include "game/Replay.h"

namespace game {
namespace {

TEST(ReplayTest, ReadsEveryActionInFrameOrder) {
  CReplay replay;
  std::string error;
  ASSERT_TRUE(replay.Parse("# a session\n"
                           "\n"
                           "20 text a #1 tag\r\n"
                           "10 move 3 4   # the pointer\n"
                           "10 down 3 4\n"
                           "11 rup 5 6\n"
                           "12 key 0x1B\n"
                           "13 shot pic.png\n"
                           "14 shot /abs/pic.png\n"
                           "30 close\n"
                           "31 quit\n",
                           "/replays", error))
      << error;
  const auto& events = replay.GetEvents();
  ASSERT_EQ(events.size(), 9u);
  EXPECT_EQ(events[0].action, "move");
  EXPECT_EQ(events[0].x, 3);
  EXPECT_EQ(events[0].y, 4);
  EXPECT_EQ(events[1].action, "down");
  EXPECT_EQ(events[2].action, "rup");
  EXPECT_EQ(events[3].text, "0x1B");
  EXPECT_EQ(events[4].text, "/replays/pic.png");
  EXPECT_EQ(events[5].text, "/abs/pic.png");
  EXPECT_EQ(events[6].action, "text");
  EXPECT_EQ(events[6].text, "a #1 tag");
  EXPECT_EQ(replay.GetLastFrame(), 31);
  EXPECT_FALSE(replay.IsDone());
}

TEST(ReplayTest, RefusesWhatItCannotRead) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"5 move 1\n", "Line 1 of the replay cannot be read"},
      {"1 quit\nmove 1 2\n", "Line 2 of the replay has no frame number"},
      {"0 close\n", "Line 1 of the replay cannot be read"},
      {"3 key 300\n", "Line 1 of the replay cannot be read"},
      {"3 key enter\n", "Line 1 of the replay cannot be read"},
      {"3 shot\n", "Line 1 of the replay cannot be read"},
      {"3 jump 1 2\n", "Line 1 of the replay cannot be read"},
  };
  for (const auto& c : cases) {
    CReplay replay;
    std::string error;
    EXPECT_FALSE(replay.Parse(c.text, ".", error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
  }
}

}  // namespace
}  // namespace game
