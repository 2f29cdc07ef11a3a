// Resource lists: image entries become animated textures, font entries fonts (one made by
// our font tool), sound entries sound types.
#include "app/ResourceLists.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "core/Settings.h"
#include "core/TimeManager.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Font.h"
#include "graphics/TextRender.h"
#include "misc/FilePak.h"
#include "platform/Clock.h"
#include "sound/AudioManager.h"
#include "support/FakeAudioBackend.h"
#include "support/HeadlessResources.h"
#include "support/LogCapture.h"
#include "support/PngDeclaring.h"

namespace tarn::core {
namespace fs = std::filesystem;
namespace {

using graphics::CAnimatedTexture;

// Writes an opaque mid-grey PNG of the given size through libpng's simplified API. A failed ASSERT
// returns only from this helper, so the calling test carries on.
void WritePng(const fs::path& path, int width, int height) {
  // One 32-bit value per pixel, laid out as the BGRA format set below.
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height, 0xFF808080u);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  // A row stride of 0 lets libpng compute it from the width and format. convert_to_8_bit is 0
  // because the data are 8-bit already.
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
}

class ResourceListsTest : public testing::Test {
 protected:
  // Each test works in a fresh temporary folder named after the process id. That folder becomes
  // the working directory, so lists can use relative paths such as pics\\strip.png. The pictures
  // and the sound file are written before the resource manager is built.
  void SetUp() override {
    m_Old = fs::current_path();
    m_Root = fs::temp_directory_path() / ("tarn_lists_" + std::to_string(getpid()));
    fs::create_directories(m_Root / "pics");
    fs::current_path(m_Root);
    WritePng("pics/strip.png", 16, 4);
    WritePng("pics/left.png", 8, 4);
    WritePng("pics/right.png", 8, 4);
    WritePng("pics/sheet.png", 32, 32);
    std::ofstream("click.wav") << "RIFF";
    resources = std::make_unique<test::HeadlessResources>();
  }
  // The manager is destroyed first. The working directory is restored before the folder is
  // removed, so the removal never takes away the current directory.
  void TearDown() override {
    resources.reset();
    // CFilePak is one process-wide instance, so it is closed here to keep one test's pak state out
    // of the next.
    misc::CFilePak::Instance().Close();
    fs::current_path(m_Old);
    fs::remove_all(m_Root);
  }

  // Loads the list in the text and returns what it logged.
  std::string Load(const std::string& list) {
    // Wraps the entries in a <resources> root, the child that the load below asks for.
    const std::string xml = "<?xml version=\"1.0\"?><resources>" + list + "</resources>";
    CSettings tree;
    EXPECT_TRUE(tree.ParseXml(xml.data(), xml.size())) << xml;
    // stderr is captured only around LoadResources, so the returned text is that call's log alone.
    testing::internal::CaptureStderr();
    LoadResources(Manager(), audio.get(), tree.GetChild(L"resources"));
    return testing::internal::GetCapturedStderr();
  }
  CResourceManager& Manager() { return *resources->manager; }
  // A missing texture is recorded as a test failure. The static empty texture returned in that
  // case lets the caller go on without dereferencing null.
  CAnimatedTexture& Texture(const wchar_t* id) {
    CAnimatedTexture* texture = Manager().GetTexture(id);
    EXPECT_NE(texture, nullptr) << id;
    static CAnimatedTexture none;
    return texture ? *texture : none;
  }

  fs::path m_Old, m_Root;
  std::unique_ptr<test::HeadlessResources> resources;
  platform::CManualClock clock;
  CTimeManager time{clock};
  std::shared_ptr<sound::test::FakeAudio> fake = std::make_shared<sound::test::FakeAudio>();
  // The audio manager takes a timer from the time manager and the clock, so clock and time must be
  // declared, and therefore constructed, before it.
  std::unique_ptr<sound::CAudioManager> audio = std::make_unique<sound::CAudioManager>(
      time.AttachTimer(L"AudioManager", nullptr),
      std::make_unique<sound::test::CFakeAudioBackend>(fake), clock);
};

TEST_F(ResourceListsTest, FrameDelaysAndMaps) {
  // Each case gives the attributes of one <image> over the 16x4 strip, and the per-frame delays,
  // frame map and once flag expected from them.
  struct Case {
    const char* attributes;
    std::vector<float> delays;
    std::vector<unsigned> map;
    bool once;
  };
  // Fewer delays than frames repeat the last one ("100,50" gives 100, 50, 50, 50), and an empty
  // item gives 0. In "3,x,9,1", x becomes 0 and 9, beyond the four frames, is dropped. Pingpong
  // runs 0 to the end and back without repeating the ends, and backward reverses it first. In
  // these expectations only 'once' on its own sets the once flag.
  const Case cases[] = {
      {"cols='4'", {0, 0, 0, 0}, {0, 1, 2, 3}, false},
      {"cols='4' frame_delay='100,50'", {100, 50, 50, 50}, {0, 1, 2, 3}, false},
      {"cols='4' frame_delay='10,,30'", {10, 0, 30, 30}, {0, 1, 2, 3}, false},
      {"cols='4' frame_map='3,x,9,1'", {0, 0, 0, 0}, {3, 0, 1}, false},
      {"cols='4' anim_type='backward pingpong'", {0, 0, 0, 0}, {3, 2, 1, 0, 1, 2}, false},
      {"cols='4' anim_type='once pingpong'", {0, 0, 0, 0}, {0, 1, 2, 3, 2, 1}, false},
      {"cols='8' anim_type='pingpong'", std::vector<float>(8), {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1}, false},
      {"cols='4' anim_type='once'", {0, 0, 0, 0}, {0, 1, 2, 3}, true},
      {"cols='2' rows='2' frame_delay='5'", {5, 5, 5, 5}, {0, 1, 2, 3}, false},
  };
  // Each case gets its own id t0, t1 and so on, so the textures of all cases stay loaded side by
  // side and can be checked afterwards.
  int n = 0;
  for (const Case& c : cases) {
    const std::wstring id = L"t" + std::to_wstring(n++);
    // The wide id is narrowed one char at a time, which holds for these ASCII ids.
    Load("<image id='" + std::string(id.begin(), id.end()) + "' file='pics\\strip.png' " +
         c.attributes + "/>");
    const CAnimatedTexture& t = Texture(id.c_str());
    std::vector<float> delays;
    for (const auto& frame : t.GetFrames()) delays.push_back(frame.delay);
    EXPECT_EQ(delays, c.delays) << c.attributes;
    EXPECT_EQ(t.GetFrameMap(), c.map) << c.attributes;
    EXPECT_EQ(t.IsOnce(), c.once) << c.attributes;
  }
  // The 16 pixel wide strip cut into 4 columns gives 4 wide frames, and frame 2 starts at picture
  // x 8.
  const CAnimatedTexture& strip = Texture(L"t0");
  EXPECT_EQ(strip.GetWidth(), 4);
  EXPECT_EQ(strip.GetFrames()[2].texture.GetPart(0)->sourceX, 8);
  EXPECT_EQ(strip.GetFrames()[2].texture.GetRect(), misc::Rect<int>(0, 0, 4, 4));
  // t1's delays 100 + 50 + 50 + 50 add up to 250, the full animation time.
  EXPECT_FLOAT_EQ(Texture(L"t1").AnimTime, 250.0f);
  // t8 cuts the 16x4 picture into 2 by 2 cells of 8x2 each, so frame 3, in the second row, starts
  // at y 2.
  EXPECT_EQ(Texture(L"t8").GetFrames()[3].texture.GetPart(0)->sourceY, 2);
}

TEST_F(ResourceListsTest, AnimationThatShowsNothingIsAWarning) {
  const std::string log = Load("<image id='narrow' file='pics\\strip.png' cols='20' frame_delay='10'/>"
                               "<image id='unmapped' file='pics\\strip.png' cols='4' frame_map='4,-1'/>"
                               "<image id='fine' file='pics\\strip.png' cols='4' frame_map='3,x'/>");
  // 20 columns of a 16 pixel wide picture leave each frame less than a pixel wide. The texture
  // still gets its 20 frames, with a warning.
  EXPECT_NE(log.find("[core 20] The image \"narrow\" cuts its 16x4 picture into 20x1 frames"),
            std::string::npos) << log;
  // "4,-1" names no valid frame of four, so the texture shows nothing and GetTexture gives null at
  // time 0. "fine" keeps the valid 3, so it draws no warning.
  EXPECT_NE(log.find("[core 20] The image \"unmapped\" has a frame_map \"4,-1\" that names none of its 4 frames"),
            std::string::npos) << log;
  EXPECT_EQ(log.find("\"fine\""), std::string::npos) << log;
  EXPECT_EQ(Texture(L"narrow").GetFrames().size(), 20u);
  EXPECT_EQ(Texture(L"unmapped").GetTexture(0.0f), nullptr);
}

TEST_F(ResourceListsTest, SingleFrameCases) {
  const std::string log = Load("<image id='none' file='pics\\strip.png' cols='4' anim_type='none'/>"
                               "<image id='negative' file='pics\\strip.png' cols='-3' rows='-1'/>"
                               "<image id='huge' file='pics\\strip.png' cols='100000' rows='100000'/>");
  // cols x rows beyond what an int holds: one frame and a clear line, never a wrapped count.
  EXPECT_NE(log.find("[core 30] The image \"huge\" asks for 10000000000 frames"), std::string::npos) << log;
  // 100000 times 100000 is 10000000000, beyond an int. The log gives the full product, and the
  // texture falls back to a single frame.
  EXPECT_EQ(Texture(L"huge").GetFrames().size(), 1u);
  // anim_type none and negative counts both give one frame spanning the whole 16x4 picture with an
  // empty map. GetWidth still reports the 4 pixel column width for "none", but 16 for "negative".
  for (const wchar_t* id : {L"none", L"negative"}) {
    const CAnimatedTexture& t = Texture(id);
    ASSERT_EQ(t.GetFrames().size(), 1u) << id;
    EXPECT_EQ(t.GetFrames()[0].texture.GetRect(), misc::Rect<int>(0, 0, 16, 4)) << id;
    EXPECT_TRUE(t.GetFrameMap().empty()) << id;
  }
  EXPECT_EQ(Texture(L"none").GetWidth(), 4);
  EXPECT_EQ(Texture(L"negative").GetWidth(), 16);
}

// Content authored on Windows names its files in any letter case.
TEST_F(ResourceListsTest, FileNamesInAnyLetterCaseLoad) {
  const std::string log = Load("<image id='a' file='PICS\\Strip.png'/><image id='b' file='pics/LEFT.PNG'/>"
                               "<image id='c'><file path='Pics\\Right.png'/></image>");
  EXPECT_EQ(Texture(L"a").GetWidth(), 16) << log;
  EXPECT_EQ(Texture(L"b").GetWidth(), 8) << log;
  EXPECT_EQ(Texture(L"c").GetWidth(), 8) << log;
}

// The loader thread makes surfaces that no texture uses yet; collecting meanwhile spares them.
TEST_F(ResourceListsTest, CollectingWhileTheLoaderRunsSparesWhatItLoads) {
  // Sixty lists, each one image of two pieces: a new 4x4 picture plus the left.png that every list
  // shares.
  constexpr int kLists = 60;
  std::vector<std::unique_ptr<CSettings>> lists;
  for (int i = 0; i < kLists; ++i) {
    WritePng("pics/p" + std::to_string(i) + ".png", 4, 4);
    const std::string xml = "<?xml version=\"1.0\"?><resources><image id='p" + std::to_string(i) +
                            "'><file path='pics\\p" + std::to_string(i) + ".png'/><file path='pics\\left.png'/>" +
                            "</image></resources>";
    lists.push_back(std::make_unique<CSettings>());
    ASSERT_TRUE(lists.back()->ParseXml(xml.data(), xml.size()));
  }
  // The loader thread clears this flag after the last list. Until then the main thread keeps
  // collecting, so collections overlap the loading.
  std::atomic<bool> loading{true};
  std::thread loader([&] {
    for (const auto& list : lists) Manager().LoadResources(list->GetChild(L"resources"));
    loading = false;
  });
  // The collector's log is captured and dropped.
  testing::internal::CaptureStderr();
  while (loading) Manager().CollectUnusedResources();
  loader.join();
  testing::internal::GetCapturedStderr();
  // After the race, every texture must keep both pieces, each on a surface the manager still knows
  // by path and that is in use.
  for (int i = 0; i < kLists; ++i) {
    const std::wstring id = L"p" + std::to_wstring(i);
    const CAnimatedTexture& texture = Texture(id.c_str());
    ASSERT_EQ(texture.GetFrames().size(), 1u) << i;
    for (int part = 0; part < 2; ++part) {
      const graphics::CSurface* surface = texture.GetFrames()[0].texture.GetPart(part)->surface;
      EXPECT_FALSE(Manager().GetSurfacePath(surface).empty()) << i;
      EXPECT_GT(surface->GetUseCount(), 0) << i;
    }
  }
}

TEST_F(ResourceListsTest, PiecesAreCutIntoFrames) {
  // left.png lies at picture x 0. right.png is cut to x 2, width 6 by its rect and placed at x 8,
  // which makes a 14 wide picture, so two columns are 7 wide each. The missing piece's path is
  // logged with forward slashes.
  const std::string log = Load("<image id='pieces' cols='2'>"
       "<file path='pics\\left.png'/>"
       "<file path='pics\\right.png' rect='2 0 6 4' src_offset='8 0'/>"
       "<file path='pics\\missing.png'/>"
       "</image>");
  // Only the piece is left out: the image is registered with the others.
  EXPECT_NE(log.find("The image \"pieces\" cannot load its picture \"pics/missing.png\": the piece is left out"),
            std::string::npos)
      << log;
  const CAnimatedTexture& t = Texture(L"pieces");
  ASSERT_EQ(t.GetFrames().size(), 2u);
  EXPECT_EQ(t.GetWidth(), 7);  // the picture is 8 + 6 wide
  EXPECT_EQ(t.GetFrames()[0].texture.GetPartCount(), 1);
  // Frame 1 (x 7..14) takes the last column of the left piece and all of the right one.
  const graphics::CTexture& second = t.GetFrames()[1].texture;
  ASSERT_EQ(second.GetPartCount(), 2);
  // The left piece's last column lands at frame x 0. The right piece's cut starts at its source x
  // 2 and lands at frame x 1, since it begins at picture x 8.
  EXPECT_EQ(second.GetPart(0)->sourceX, 7);
  EXPECT_EQ(second.GetPart(0)->width, 1);
  EXPECT_EQ(second.GetPart(1)->sourceX, 2);
  EXPECT_EQ(second.GetPart(1)->width, 6);
  EXPECT_EQ(second.GetPart(1)->destination, misc::Vector<int>(1, 0));
  EXPECT_EQ(second.GetRect(), misc::Rect<int>(0, 0, 7, 4));
}

// A frame spans its whole cell, also where the pieces leave part of it empty: drawn at its size
// it is not stretched.
TEST_F(ResourceListsTest, AFrameSpansItsCellWherePiecesLeaveAGap) {
  // left.png is cut to its top two rows, while the whole right.png is 4 high. That makes the image
  // 4 high, and each 8 wide frame spans the full 8x4 cell although the left piece fills only half
  // of it.
  Load("<image id='gap' cols='2'>"
       "<file path='pics\\left.png' rect='0 0 8 2'/>"
       "<file path='pics\\right.png' src_offset='8 0'/>"
       "</image>");
  const CAnimatedTexture& t = Texture(L"gap");
  ASSERT_EQ(t.GetFrames().size(), 2u);
  EXPECT_EQ(t.GetHeight(), 4);
  for (const CAnimatedTexture::Frame& frame : t.GetFrames())
    EXPECT_EQ(frame.texture.GetRect(), misc::Rect<int>(0, 0, 8, 4));
}

// A piece placed or cut beyond any picture the program takes is left out with one line; its
// sums would overflow.
TEST_F(ResourceListsTest, APieceBeyondAnyPictureIsLeftOut) {
  const std::string log = Load("<image id='far'>"
       "<file path='pics\\left.png'/>"
       "<file path='pics\\right.png' rect='32 32 32999999999999999 3'/>"
       "<file path='pics\\right.png' src_offset='2147483647 0'/>"
       "</image>");
  // Both pieces pass 16384: the rect's 32999999999999999 width, and the x offset 2147483647, which
  // is INT_MAX. Each is logged with both attributes, the one not given shown empty. Only left.png
  // stays, giving one 8 wide frame.
  const std::string line = "The image \"far\" places its piece \"pics/right.png\" beyond 16384 pixels";
  EXPECT_NE(log.find(line + " (rect \"32 32 32999999999999999 3\", src_offset \"\")"), std::string::npos) << log;
  EXPECT_NE(log.find(line + " (rect \"\", src_offset \"2147483647 0\")"), std::string::npos) << log;
  const CAnimatedTexture& t = Texture(L"far");
  EXPECT_EQ(t.GetWidth(), 8);
  ASSERT_EQ(t.GetFrames().size(), 1u);
  EXPECT_EQ(t.GetFrames()[0].texture.GetPartCount(), 1);
}

// A picture larger than the game takes is no damaged file: the log gives its size, whether the
// picture loads now or on demand.
TEST_F(ResourceListsTest, APictureTooLargeIsNamedWithItsSize) {
  // A PNG declaring 16384x16384, which the loader logs as larger than any picture of the game.
  const std::string png = tarn::test::PngDeclaring(16384, 16384);
  std::ofstream("pics/huge.png", std::ios::binary).write(png.data(), png.size());
  // The same picture is loaded once right away and once in a load_on_demand group; neither entry
  // yields a texture.
  const std::string log = Load("<image id='now' file='pics\\huge.png'/>"
                               "<group flags='load_on_demand'><image id='late' file='pics\\huge.png'/></group>");
  EXPECT_EQ(Manager().GetTexture(L"now"), nullptr);
  EXPECT_EQ(Manager().GetTexture(L"late"), nullptr);
  const std::string line = "Picture 'pics/huge.png' is 16384x16384 pixels, larger than any picture of the game can be";
  // The size line must appear twice, once for each entry, and the log must never call the file
  // damaged.
  const std::size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(line, first + 1), std::string::npos) << log;
  EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
}

// The game loads the pictures of its loading window before the loader loads every list,
// those pictures' group included: the same entries loaded again are no mistake.
TEST_F(ResourceListsTest, TheSameListLoadedTwiceSaysNothing) {
  // Image 'a' is defined twice: in group "loading" with left.png, and in group "later" with
  // right.png.
  const std::string xml = "<?xml version=\"1.0\"?><Resources><group id='loading'><image id='a' file='pics/left.png'/></group>"
                          "<group id='later'><image id='a' file='pics/right.png'/></group></Resources>";
  CSettings tree;
  ASSERT_TRUE(tree.ParseXml(xml.data(), xml.size()));
  // GetChild takes the first <group>, the "loading" one.
  const CSettingsGroup& loading = tree.GetChild(L"Resources").GetChild(L"group");
  testing::internal::CaptureStderr();
  // Loading the same group twice must log no "already loaded".
  LoadResources(Manager(), audio.get(), loading);
  LoadResources(Manager(), audio.get(), loading);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("already loaded"), std::string::npos);
  testing::internal::CaptureStderr();
  // Loading the whole tree repeats "loading" quietly, but the second 'a' in "later" draws one
  // warning, and the first, 8 wide 'a' stays.
  LoadResources(Manager(), audio.get(), tree.GetChild(L"Resources"));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[core 20] Texture \"a\" already loaded. (Another <image id=\"a\"> is left out.)"),
            std::string::npos) << log;
  // The second search starts after the first hit, so the warning must appear exactly once.
  EXPECT_EQ(log.find("already loaded", log.find("already loaded") + 1), std::string::npos) << log;
  EXPECT_EQ(Texture(L"a").GetWidth(), 8) << "the first entry stays";
}

// An entry that failed is tried again, without a word, when its list is loaded again: a picture
// put in place meanwhile is taken, one still missing or a number still wrong is not said twice.
TEST_F(ResourceListsTest, AnEntryThatFailedIsTriedAgainQuietly) {
  const std::string xml = "<?xml version=\"1.0\"?><group id='loading'><image id='late' file='pics/late.png'/>"
                          "<image id='never' file='pics/never.png'/>"
                          "<sound id='odd' file='click.wav' balance='left'/></group>";
  CSettings tree;
  ASSERT_TRUE(tree.ParseXml(xml.data(), xml.size()));
  const CSettingsGroup& list = tree.GetChild(L"group");
  // The first load logs the missing pictures, and 'odd' is refused because its balance is not a
  // number.
  testing::internal::CaptureStderr();
  LoadResources(Manager(), audio.get(), list);
  const std::string first = testing::internal::GetCapturedStderr();
  EXPECT_NE(first.find("The image \"late\" cannot load its picture"), std::string::npos) << first;
  EXPECT_EQ(Manager().GetTexture(L"late"), nullptr);
  // Writing late.png before the retry lets the next load register it.
  WritePng("pics/late.png", 8, 4);
  testing::internal::CaptureStderr();
  // Both retries must be silent, although never.png is still missing and 'odd' still has a bad
  // balance.
  LoadResources(Manager(), audio.get(), list);
  LoadResources(Manager(), audio.get(), list);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Texture(L"late").GetWidth(), 8);
  EXPECT_EQ(Manager().GetTexture(L"never"), nullptr);
  EXPECT_FALSE(audio->IsSound(L"odd"));
}

TEST_F(ResourceListsTest, ChildrenFirstDuplicatesAndCounting) {
  // Entries: one in a load_on_demand group, a duplicate id, an image without id, a missing
  // picture, a font without its properties file, a sound with a non-number balance, and an unknown
  // element.
  const std::string log = Load(
      "<group flags='load_on_demand'><image id='lazy' file='pics\\strip.png'/></group>"
      "<image id='dup' file='pics\\left.png'/><image id='dup' file='pics\\strip.png'/>"
      "<image file='pics\\left.png'/>"
      "<image id='broken' file='pics\\missing.png'/>"
      "<font id='nofile' file='fonts\\none.xml' image='dup'/>"
      "<sound id='nosuch' file='click.wav' balance='left'/>"
      "<other id='x'/>");
  EXPECT_EQ(Manager().GetLoadedCount(), 6);
  EXPECT_NE(log.find("[core 20] Texture \"dup\" already loaded."), std::string::npos) << log;
  EXPECT_NE(log.find("Cannot find 'nofile' font's properties file 'fonts/none.xml'"),
            std::string::npos) << log;
  EXPECT_NE(log.find("[core 30] Resource sound \"nosuch\" skipped"), std::string::npos) << log;
  // The first 'dup' (left.png, 8 wide) stays, and the strip of the second one is dropped.
  EXPECT_EQ(Texture(L"dup").GetFrames()[0].texture.GetRect().Width, 8);
  EXPECT_EQ(Manager().GetTexture(L"broken"), nullptr);
  EXPECT_NE(log.find("[core 30] The image \"broken\" cannot load its picture \"pics/missing.png\": it is left out"),
            std::string::npos) << log;
  EXPECT_FALSE(audio->IsSound(L"nosuch"));
  // The surface carries FlagOnDemand because the lazy image's group asked for load_on_demand.
  const graphics::CSurface* lazy = Texture(L"lazy").GetFrames()[0].texture.GetSurface(0);
  EXPECT_NE(lazy->GetFlags() & graphics::CSurface::FlagOnDemand, 0);
}

// An entry without an id can never be named, so it is left out; the author hears of it, while
// the elements inside entries (an image's <file> pieces) and other elements without one stay quiet.
TEST_F(ResourceListsTest, AnEntryWithoutAnIdIsLeftOutWithALine) {
  const std::string log = Load(
      "<image file='pics/left.png'/><font file='fonts/none.xml' image='x'/><sound file='click.wav'/>"
      "<image id='pieces'><file path='pics/left.png'/></image><group><note text='x'/></group>");
  // Only 'pieces' loads. Each of the three entries without an id logs once.
  EXPECT_EQ(Manager().GetLoadedCount(), 1);
  for (const char* line : {"[core 20] <image file=\"pics/left.png\"> has no id: it is left out",
                           "[core 20] <font file=\"fonts/none.xml\"> has no id: it is left out",
                           "[core 20] <sound file=\"click.wav\"> has no id: it is left out"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  int lines = 0;
  for (auto at = log.find("has no id"); at != std::string::npos; at = log.find("has no id", at + 1)) ++lines;
  EXPECT_EQ(lines, 3) << log;
  EXPECT_EQ(Texture(L"pieces").GetWidth(), 8);
}

TEST_F(ResourceListsTest, SoundEntries) {
  // The sound's group template, play limit, balance, priority, repeat count and speed all reach
  // the audio manager. 'loud' shows that a given volume passes through.
  const std::string log = Load(
      "<sound_group flags='load_on_demand'>"
      "<sound id='click' file='click.wav' group_template='sfx' max_concurrent_sound_play='2' "
      "balance='0.5' priority='3' repeat='2' speed='1.5'/></sound_group>"
      "<sound id='loud' file='click.wav' volume='80'/>");
  ASSERT_TRUE(audio->IsSound(L"click")) << log;
  EXPECT_EQ(audio->GetVolume(L"click"), 0.0f);  // absent volume passes 0
  EXPECT_EQ(audio->GetBalance(L"click"), 0.5f);
  EXPECT_EQ(audio->GetPriority(L"click"), 3);
  EXPECT_EQ(audio->GetRepeatCount(L"click"), 2);
  EXPECT_EQ(audio->GetSpeed(L"click"), 1.5f);
  EXPECT_EQ(audio->GetVolume(L"loud"), 80.0f);
  // Loading the same id again keeps the earlier sound's settings: its balance stays 0.5.
  Load("<sound id='click' file='click.wav'/>");
  EXPECT_EQ(audio->GetBalance(L"click"), 0.5f);
  // The missing file is logged with the id and the path, its backslash turned into a forward
  // slash.
  const std::string missing = Load("<sound id='gone' file='sounds\\none.wav' group_template='sfx'/>");
  EXPECT_FALSE(audio->IsSound(L"gone"));
  EXPECT_NE(missing.find("[core 30] Cannot load sound 'gone' (file \"sounds/none.wav\"): the file cannot be opened"),
            std::string::npos)
      << missing;
}

TEST_F(ResourceListsTest, HandWrittenFontProperties) {
  fs::create_directories("fonts");
  // Padding has a non-number fourth item. 'ab' has a two-letter Code and 'c' a non-number Width.
  // The space gives its own Width 99.
  std::ofstream("fonts/small.xml")
      << "<?xml version=\"1.0\"?><data>"
         "<Font Padding='1 2 3 x' Space='4' PixHeight='20' Baseline='5' SymbolGap='1' "
         "LineGap='2' KernPairs='ab ba c bb' KernData='-1 -2'/>"
         "<Char Code='a' Rect='0 0 10 15' Width='9'/>"
         "<Char Code='b' Rect='10 0 20 15' Width='8'/>"
         "<Char Code='ab' Rect='0 0 1 1' Width='1'/>"
         "<Char Code='c' Rect='0 0 1 1' Width='wide'/>"
         "<Char Code=' ' Rect='0 0 1 1' Width='99'/>"
         "</data>";
  const std::string log = Load("<image id='sheet' file='pics\\sheet.png'/>"
                               "<font id='small' file='fonts\\small.xml' image='sheet' color='#255 255 0 0'/>"
                               "<font id='orphan' file='fonts\\small.xml' image='nothing'/>");
  const graphics::CFont* font = Manager().GetFont(L"small");
  ASSERT_NE(font, nullptr) << log;
  EXPECT_NE(log.find("Cannot find 'orphan' font's texture 'nothing'"), std::string::npos);
  // A two-letter code and a non-number width each skip only their character with a line; 'c' gets
  // no glyph.
  EXPECT_NE(log.find("Font 'small': character \"ab\" skipped"), std::string::npos) << log;
  EXPECT_NE(log.find("Font 'small': character \"c\" skipped"), std::string::npos) << log;
  EXPECT_EQ(font->Glyphs.at(L'a').Rect, misc::Rect<int>(0, 0, 10, 16));
  EXPECT_EQ(font->Glyphs.count(L'c'), 0u);
  // The space takes the Font's Space 4, not its own Width 99.
  EXPECT_EQ(font->Glyphs.at(L' ').Width, 4);
  // Padding "1 2 3 x": left 1, top 2, right 3, bottom unchanged (0).
  EXPECT_EQ(font->Padding.Left, 1);
  EXPECT_EQ(font->Padding.Top, 2);
  EXPECT_EQ(font->Padding.Right, 3);
  EXPECT_EQ(font->Padding.Bottom, 0);
  // PixHeight 20 less the top padding 2 and bottom padding 0 leaves 18.
  EXPECT_EQ(font->PixHeight, 18);
  EXPECT_EQ(font->Baseline, 13);
  EXPECT_EQ(font->SymbolGap, 1);
  EXPECT_EQ(font->LineSpacing, 2);
  EXPECT_EQ(font->Color, graphics::Color(255, 0, 0));
  // Each pair is filed on its second letter under its first: "ab" takes -1 into b's table under a,
  // "ba" takes -2 into a's table under b. "bb" finds no value left and gets 0. "c" is not a pair
  // and adds nothing.
  EXPECT_EQ(font->Glyphs.at(L'b').Kerning, (std::map<std::uint16_t, int>{{L'a', -1}, {L'b', 0}}));
  EXPECT_EQ(font->Glyphs.at(L'a').Kerning, (std::map<std::uint16_t, int>{{L'b', -2}}));
}

TEST_F(ResourceListsTest, FontMetricsAtTheEndsOfTheRangeStopThere) {
  fs::create_directories("fonts");
  // The bottom padding 99999999999 is clamped to INT_MAX. The line height and baseline derived
  // from it end at INT_MIN instead of wrapping, and a warning names them.
  std::ofstream("fonts/huge.xml") << "<?xml version=\"1.0\"?><data>"
                                     "<Font Padding='0 1 0 99999999999' PixHeight='-5' Baseline='2147483647'/>"
                                     "<Char Code='a' Rect='0 0 10 15' Width='9'/></data>";
  const std::string log = Load("<image id='sheet' file='pics\\sheet.png'/>"
                               "<font id='huge' file='fonts\\huge.xml' image='sheet'/>");
  const graphics::CFont* font = Manager().GetFont(L"huge");
  ASSERT_NE(font, nullptr) << log;
  EXPECT_EQ(font->Padding.Bottom, INT_MAX);
  EXPECT_EQ(font->PixHeight, INT_MIN);
  EXPECT_EQ(font->Baseline, INT_MIN);
  EXPECT_NE(log.find("Font 'huge': its line height or baseline"), std::string::npos) << log;
}

// A properties file without PixHeight, or with padding that takes all of it, makes a font
// whose text shows nothing: it still loads, with a warning that says why.
TEST_F(ResourceListsTest, AFontWhoseLinesHaveNoHeightIsAWarning) {
  fs::create_directories("fonts");
  // flat.xml has no <Font>, so PixHeight is 0 and the lines are 0 high. thin.xml's PixHeight 2
  // less paddings 1 and 2 gives -1.
  std::ofstream("fonts/flat.xml") << "<?xml version=\"1.0\"?><data><Char Code='a' Rect='0 0 10 15' Width='9'/></data>";
  std::ofstream("fonts/thin.xml") << "<?xml version=\"1.0\"?><data><Font Padding='1 1 1 2' PixHeight='2'/>"
                                     "<Char Code='a' Rect='0 0 10 15' Width='9'/></data>";
  const std::string log = Load("<image id='sheet' file='pics\\sheet.png'/>"
                               "<font id='flat' file='fonts\\flat.xml' image='sheet'/>"
                               "<font id='thin' file='fonts\\thin.xml' image='sheet'/>");
  EXPECT_NE(Manager().GetFont(L"flat"), nullptr) << log;
  const std::string said = "PixHeight less the top and bottom padding leaves its lines ";
  EXPECT_NE(log.find("Font 'flat': " + said + "0 pixels high: its text shows nothing"), std::string::npos) << log;
  EXPECT_NE(log.find("Font 'thin': " + said + "-1 pixels high"), std::string::npos) << log;
}

// A font file whose glyphs are not Char elements right under <data> (nested in Font, or
// misspelt) gives a font that draws only blanks: it still loads, with a warning that says why.
TEST_F(ResourceListsTest, AFontWithoutCharElementsIsAWarning) {
  fs::create_directories("fonts");
  // nested.xml puts Char inside Font, and lower.xml spells it 'char'. Both fonts still load, each
  // with the warning, while 'right' loads without a word.
  std::ofstream("fonts/nested.xml") << "<?xml version=\"1.0\"?><data><Font PixHeight='20'>"
                                       "<Char Code='a' Rect='0 0 10 15' Width='9'/></Font></data>";
  std::ofstream("fonts/lower.xml") << "<?xml version=\"1.0\"?><data><Font PixHeight='20'/>"
                                      "<char Code='a' Rect='0 0 10 15' Width='9'/></data>";
  std::ofstream("fonts/right.xml") << "<?xml version=\"1.0\"?><data><Font PixHeight='20'/>"
                                      "<Char Code='a' Rect='0 0 10 15' Width='9'/></data>";
  const std::string log = Load("<image id='sheet' file='pics\\sheet.png'/>"
                               "<font id='nested' file='fonts\\nested.xml' image='sheet'/>"
                               "<font id='lower' file='fonts\\lower.xml' image='sheet'/>"
                               "<font id='right' file='fonts\\right.xml' image='sheet'/>");
  EXPECT_NE(Manager().GetFont(L"nested"), nullptr) << log;
  const std::string said = "has no <Char> element under <data>: its text shows nothing";
  EXPECT_NE(log.find("Font 'nested': its properties file 'fonts/nested.xml' " + said), std::string::npos) << log;
  EXPECT_NE(log.find("Font 'lower': its properties file 'fonts/lower.xml' " + said), std::string::npos) << log;
  EXPECT_EQ(log.find("Font 'right'"), std::string::npos) << log;
}

// The font viewer builds fonts through LoadFont itself: a metric that is no number refuses
// the font with a log line, through the list as well as directly.
TEST_F(ResourceListsTest, AFontMetricThatIsNoNumberRefusesTheFont) {
  fs::create_directories("fonts");
  std::ofstream("fonts/bad.xml") << "<?xml version=\"1.0\"?><data><Font Space='wide'/>"
                                    "<Char Code='a' Rect='0 0 10 15' Width='9'/></data>";
  const std::string log = Load("<image id='sheet' file='pics\\sheet.png'/>"
                               "<font id='bad' file='fonts\\bad.xml' image='sheet'/>");
  EXPECT_EQ(Manager().GetFont(L"bad"), nullptr);
  EXPECT_NE(log.find("Font 'bad' skipped: Space=\"wide\" is not a number"), std::string::npos) << log;
  // The same entry built by hand shows LoadFont on its own returning false for the bad metric.
  CSettingsGroup entry(L"font");
  entry.AddValue(L"id", L"bad");
  entry.AddValue(L"file", L"fonts\\bad.xml");
  entry.AddValue(L"image", L"sheet");
  graphics::CFont font;
  EXPECT_FALSE(LoadFont(Manager(), entry, font));
}

// The font tool next to the test programs in the build folder.
fs::path FontMaker() {
  // On Linux, /proc/self/exe links to this test binary; the tool lies under tools/fontmaker next
  // to it.
  return fs::read_symlink("/proc/self/exe").parent_path() / "tools" / "fontmaker" / "fontmaker";
}

TEST_F(ResourceListsTest, FontMadeByTheTool) {
  const fs::path tool = FontMaker();
  const char* ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // Skips when the tool was not built or the system has no DejaVu Sans.
  if (!fs::exists(tool) || !fs::exists(ttf)) GTEST_SKIP() << "no font tool or no DejaVu font";
  fs::create_directories("fonts");
  const std::string command = tool.string() + " " + ttf + " 16 fonts/dejavu.png fonts/dejavu.xml";
  // std::system returns 0 only when the tool ran and exited with success.
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string log = Load("<image id='dejavu_sheet' file='fonts\\dejavu.png'/>"
                               "<font id='dejavu' file='fonts\\dejavu.xml' image='dejavu_sheet'/>");
  const graphics::CFont* font = Manager().GetFont(L"dejavu");
  ASSERT_NE(font, nullptr) << log;
  // One pixel of padding at the top and one at the bottom, which is why a cell is PixHeight + 2
  // high below.
  EXPECT_EQ(font->Padding.Top, 1);
  EXPECT_EQ(font->Padding.Bottom, 1);
  EXPECT_GE(font->Padding.Left, 1);
  EXPECT_GT(font->SpaceWidth, 0);
  const graphics::CFont::CharInfo& a = font->Glyphs.at(L'A');
  const graphics::CFont::CharInfo& v = font->Glyphs.at(L'V');
  // A cell holds a whole line plus the top and bottom padding.
  EXPECT_EQ(a.Rect.Height, font->PixHeight + 2);
  EXPECT_GT(a.U1, a.U0);
  ASSERT_EQ(v.Kerning.count(L'A'), 1u);
  const int kern = v.Kerning.at(L'A');
  EXPECT_LT(kern, 0);
  // GetStringWidth sums the advances without kerning. CalcTextSize applies V's pair with A, so the
  // laid-out width is smaller by kern.
  EXPECT_EQ(font->GetStringWidth(L"AV"), a.Width + v.Width);
  graphics::CTextRender layout;
  misc::Vector<int> size;
  // The 500 by 100 box is wide enough for "AV" to stay on one line.
  ASSERT_TRUE(layout.CalcTextSize(font, L"AV", {0, 0, 500, 100}, 0, 0, size));
  EXPECT_EQ(size.X, a.Width + v.Width + kern);
  // XML's special characters and Latin-1 letters come through the property file too.
  for (wchar_t c : {L'&', L'<', L'>', L'"', L'\'', wchar_t(0xE9)})
    EXPECT_EQ(font->Glyphs.count(static_cast<std::uint16_t>(c)), 1u) << int(c);
  EXPECT_EQ(log.find("skipped"), std::string::npos) << log;

  // The ink of H ends on the row above the baseline.
  const graphics::CFont::CharInfo& h = font->Glyphs.at(L'H');
  // The sheet is read back into a CPU buffer to look at alpha, and the buffer is dropped
  // afterwards.
  graphics::CSurface* sheet = h.Surface;
  sheet->CreateBuffer();
  sheet->ReadBits();
  // lastInk ends as the lowest row of H's cell with any nonzero alpha; that row must sit just
  // above the baseline.
  int lastInk = -1;
  for (int y = 0; y < h.Rect.Height; ++y)
    for (int x = 0; x < h.Rect.Width; ++x)
      if (sheet->GetBuffer()[(h.Rect.Y + y) * sheet->GetWidth() + h.Rect.X + x] >> 24) lastInk = y;
  sheet->DropBuffer();
  EXPECT_EQ(lastInk, font->Baseline - 1);
}

// A properties file that cannot be written leaves the sheet as it was: a new sheet beside the
// old properties would cut its glyphs in the wrong places.
TEST_F(ResourceListsTest, FontToolReplacesBothFilesOrNeither) {
  const fs::path tool = FontMaker();
  const char* ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(tool) || !fs::exists(ttf)) GTEST_SKIP() << "no font tool or no DejaVu font";
  fs::create_directories("fonts");
  const std::string make = tool.string() + " " + ttf;
  ASSERT_EQ(std::system((make + " 16 fonts/pair.png fonts/pair.xml").c_str()), 0);
  // Reads a whole file as bytes; a file that cannot be opened gives an empty string.
  const auto bytes = [](const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string sheet = bytes("fonts/pair.png");
  // The properties path lies in a folder that does not exist, so the run fails, and the sheet must
  // stay byte for byte as it was.
  EXPECT_NE(std::system((make + " 24 fonts/pair.png missing/pair.xml 2>/dev/null").c_str()), 0);
  EXPECT_EQ(bytes("fonts/pair.png"), sheet);
  // The run fails when the sheet's folder is missing too. The earlier pair must still load with no
  // complaint about missing glyphs.
  EXPECT_NE(std::system((make + " 24 missing/pair.png fonts/pair.xml 2>/dev/null").c_str()), 0);
  const std::string log = Load("<image id='pair_sheet' file='fonts\\pair.png'/>"
                               "<font id='pair' file='fonts\\pair.xml' image='pair_sheet'/>");
  ASSERT_NE(Manager().GetFont(L"pair"), nullptr) << log;
  EXPECT_EQ(log.find("do not found"), std::string::npos) << log;
}

// Ranges and single codes beyond Latin-1; combining marks, which a bitmap font cannot set over a
// letter, left out; the space keeps its width when the ranges leave it out; a character that ranges
// name twice gets one cell and its kerning pairs once; a sheet too large for the game is not made.
// Every texel of the sheet is white, the transparent ones too, so that a filtered sample at a
// glyph's edge never mixes in black.
TEST_F(ResourceListsTest, FontToolTakesRangesAndCodesAndKeepsTransparentTexelsWhite) {
  const fs::path tool = FontMaker();
  const char* ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(tool) || !fs::exists(ttf)) GTEST_SKIP() << "no font tool or no DejaVu font";
  fs::create_directories("fonts");
  const std::string make = tool.string() + " " + ttf + " 16 fonts/wide.png fonts/wide.xml ";
  // "48G" is no hexadecimal code, so the tool refuses the arguments.
  EXPECT_NE(std::system((make + "41-5A 48G 2>/dev/null").c_str()), 0) << "not a hexadecimal code";
  // A sheet larger than the game loads is refused rather than written.
  const std::string huge =
      tool.string() + " " + ttf + " 256 fonts/huge.png fonts/huge.xml 20-7E A0-24F 370-3FF 400-52F 1E00-1EFF";
  // At size 256 these ranges need a 16384 x 8192 sheet. The tool fails without writing the
  // picture.
  EXPECT_NE(std::system((huge + " 2>/dev/null").c_str()), 0) << "a 16384 x 8192 sheet";
  EXPECT_FALSE(fs::exists("fonts/huge.png"));
  // 41-5A repeats letters already in 21-7E, and 2026 is given twice. 21-7E leaves out the space,
  // whose width must still be positive below.
  ASSERT_EQ(std::system((make + "21-7E 370-3FF 400-489 2026 41-5A 2026").c_str()), 0);
  std::ifstream in("fonts/wide.xml");
  const std::string properties((std::istreambuf_iterator<char>(in)), {});
  std::size_t cells = 0;
  // Counts the Code="A" cells; a letter named by two ranges must get exactly one.
  for (std::size_t at = 0; (at = properties.find("Code=\"A\"", at)) != std::string::npos; ++at) ++cells;
  EXPECT_EQ(cells, 1u) << "A is in two ranges";
  const std::size_t pairs = properties.find("KernPairs=\"");
  ASSERT_NE(pairs, std::string::npos);
  // 11 is the length of KernPairs=", so this takes the attribute's value up to its closing quote.
  // Sorting places any repeated pair next to its twin for adjacent_find.
  std::istringstream kerning(properties.substr(pairs + 11, properties.find('"', pairs + 11) - pairs - 11));
  std::vector<std::string> all{std::istream_iterator<std::string>(kerning), {}};
  std::sort(all.begin(), all.end());
  EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end()) << "a kerning pair written twice";
  const std::string log = Load("<image id='wide_sheet' file='fonts\\wide.png'/>"
                               "<font id='wide' file='fonts\\wide.xml' image='wide_sheet'/>");
  const graphics::CFont* font = Manager().GetFont(L"wide");
  ASSERT_NE(font, nullptr) << log;
  // One glyph each from Latin, Greek and Cyrillic, plus the single code 2026.
  for (wchar_t c : {L'A', wchar_t(0x3A9), wchar_t(0x416), wchar_t(0x2026)})
    EXPECT_EQ(font->Glyphs.count(static_cast<std::uint16_t>(c)), 1u) << int(c);
  // U+0488 and U+0489 enclose the letter before them: DejaVu gives them an advance, but their ink
  // reaches so far left that every cell would carry it as padding.
  for (std::uint16_t mark : {0x483, 0x488, 0x489})
    EXPECT_EQ(font->Glyphs.count(mark), 0u) << "a combining mark " << mark;
  // With the wide-inked marks left out, the left padding stays at 4 or less.
  EXPECT_LE(font->Padding.Left, 4);
  EXPECT_GT(font->SpaceWidth, 0);
  graphics::CSurface* sheet = font->Glyphs.at(L'A').Surface;
  sheet->CreateBuffer();
  sheet->ReadBits();
  const std::uint32_t* texel = sheet->GetBuffer();
  std::size_t notWhite = 0;
  // Masks off alpha, so every texel's RGB must be FFFFFF whatever its transparency.
  for (int i = 0; i < sheet->GetWidth() * sheet->GetHeight(); ++i) notWhite += (texel[i] & 0xFFFFFFu) != 0xFFFFFFu;
  sheet->DropBuffer();
  EXPECT_EQ(notWhite, 0u);
}

}  // namespace
}  // namespace tarn::core
