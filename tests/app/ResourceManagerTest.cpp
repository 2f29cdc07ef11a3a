/*
 * Checks how the resource manager finds, loads, unloads, restores, copies and collects surfaces
 * and textures, and how it behaves under concurrent use. Each test runs in a temporary game folder
 * that holds an image pack, a loose picture and a surface table, with a renderer and graphics host
 * wired to the manager. Pixels are built by Picture and encoded with libpng, so a surface's device
 * pixels can be read back and compared with the exact picture that was written. The fixture's
 * setup order matters: the working directory is set before the path prefix is read, and the
 * manager exists before the host and renderer point at it.
 */
#include "app/ResourceManager.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/SettingsGroup.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "misc/FilePak.h"
#include "misc/ImagePackWriter.h"
#include "support/ResourceHost.h"

namespace tarn::core {
namespace fs = std::filesystem;
namespace {

using graphics::CAnimatedTexture;
using graphics::CSurface;
using graphics::CTexture;
using graphics::IDirectDrawSurface7;

// The picture of (width, height, seed): pixel i is 0xFF000000 | seed << 16 | i.
std::vector<std::uint32_t> Picture(int width, int height, int seed) {
  // Multiplying in size_t keeps a large width times height from overflowing int before the vector
  // is sized.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = 0xFF000000u | std::uint32_t(seed) << 16 | static_cast<std::uint32_t>(i & 0xFFFF);
  return pixels;
}

// Uses libpng's simplified API in two passes. The first call, with a null buffer, only reports the
// encoded size into size. The second call writes into a string of that size. A row stride of 0
// lets libpng derive each row from the width.
std::string EncodePng(int width, int height, int seed) {
  const std::vector<std::uint32_t> pixels = Picture(width, height, seed);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string bytes(size, '\0');
  png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
  // Trims the string to the byte count that the second write reports.
  bytes.resize(size);
  return bytes;
}

// A game folder with a pack of two pictures, a loose one, and the surface table.
class ResourceManagerTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes that run at the same time out of each
  // other's folders.
  void SetUp() override {
    m_Old = fs::current_path();
    m_Root = fs::temp_directory_path() / ("tarn_resources_" + std::to_string(getpid()));
    fs::create_directories(m_Root / "out_img_files");
    fs::create_directories(m_Root / "pics");
    // Switching into the root makes every relative path below, and the prefix read next, resolve
    // inside the temporary folder.
    fs::current_path(m_Root);
    m_Prefix = misc::CurrentDirectoryPrefix();
    std::string pack;
    ASSERT_TRUE(misc::BuildImagePack(
        {{L"pics\\a.png", EncodePng(8, 4, 1)}, {L"pics\\b.png", EncodePng(6, 6, 2)},
         {L"pics\\wrong.png", EncodePng(5, 5, 3)}},
        pack));
    Write("out_img_files/images.pak", pack);
    Write("pics/loose.png", EncodePng(3, 2, 4));
    // The table deliberately disagrees with the files. wrong.png is recorded as 9 x 9 although its
    // picture is 5 x 5, and a.png appears a second time as 1 x 1.
    Write("surfaces.dat", misc::BuildSurfaceTable({{L"pics\\a.png", 8, 4},
                                                   {L"pics\\b.png", 6, 6},
                                                   {L"pics\\wrong.png", 9, 9},
                                                   {L"pics\\a.png", 1, 1}}));
    m_Manager = std::make_unique<CResourceManager>();
    m_Host.manager = m_Manager.get();
    graphics::SetGraphicsHost(&m_Host);
    m_Renderer = std::make_unique<graphics::CRenderer>(m_Host);
    ASSERT_TRUE(m_Renderer->InitWindow(false, true, 64, 64));
    m_Manager->SetRenderer(m_Renderer.get());
  }
  // Teardown runs in reverse of setup. The renderer is detached from the manager before it is
  // destroyed, and the host is cleared before the manager goes. The pack singleton is closed and
  // the old directory restored before the folder is removed.
  void TearDown() override {
    m_Manager->SetRenderer(nullptr);
    m_Renderer.reset();
    graphics::SetGraphicsHost(nullptr);
    m_Manager.reset();
    misc::CFilePak::Instance().Close();
    fs::current_path(m_Old);
    fs::remove_all(m_Root);
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Turns a game-relative path into the full key the manager stores, for example m_Prefix followed
  // by pics\a.png.
  std::wstring Full(const std::wstring& relative) const { return m_Prefix + relative; }
  // The surface's device pixels, read back.
  static std::vector<std::uint32_t> DevicePixels(CSurface& surface) {
    // CreateBuffer and ReadBits fill a CPU buffer from the device. Exactly width x height words
    // are copied out before the buffer is dropped, so a 9 x 9 surface yields 81 values.
    surface.CreateBuffer();
    surface.ReadBits();
    std::vector<std::uint32_t> pixels(
        surface.GetBuffer(),
        surface.GetBuffer() + std::size_t(surface.GetWidth()) * surface.GetHeight());
    surface.DropBuffer();
    return pixels;
  }
  // Wraps the surface in a one-frame texture with zero delay. The result is whatever AddTexture
  // returns, which is null when the id is already taken.
  CAnimatedTexture* Register(const std::wstring& id, CSurface* surface) {
    CAnimatedTexture texture;
    texture.GetFrames().push_back({CTexture(surface), 0.0f});
    return m_Manager->AddTexture(id, std::move(texture));
  }

  fs::path m_Old, m_Root;
  std::wstring m_Prefix;
  test::ResourceHost m_Host{64, 64};
  std::unique_ptr<CResourceManager> m_Manager;
  std::unique_ptr<graphics::CRenderer> m_Renderer;
};

TEST_F(ResourceManagerTest, SurfaceTableGivesUnloadedSurfacesThatLoadOnFirstUse) {
  CSurface* a = m_Manager->GetSurface(Full(L"pics\\a.png"));
  ASSERT_NE(a, nullptr);
  // Flag value 6 before first use and 2 after it, as read from GetFlags. No bit meanings are
  // checked here.
  EXPECT_EQ(a->GetFlags(), 6);
  EXPECT_FALSE(a->IsValid());
  // 8 x 100 + 4 = 804 packs both sizes into one comparison. The 1 x 1 record for the same path
  // would give 101.
  EXPECT_EQ(a->GetWidth() * 100 + a->GetHeight(), 804);  // the first record of a path wins
  ASSERT_NE(a->GetDDSurface(), nullptr);
  EXPECT_EQ(a->GetFlags(), 2);
  EXPECT_EQ(DevicePixels(*a), Picture(8, 4, 1));
  // DevicePixels dropped its buffer, so the surface must not keep one.
  EXPECT_EQ(a->GetBuffer(), nullptr);
  // Loading a listed picture without load on demand decodes it now.
  CSurface* b = m_Manager->LoadSurface(Full(L"pics\\b.png"), false, false);
  ASSERT_EQ(b, m_Manager->GetSurface(Full(L"pics\\b.png")));
  EXPECT_EQ(b->GetFlags(), 0);
  EXPECT_TRUE(b->IsValid());
  EXPECT_EQ(DevicePixels(*b), Picture(6, 6, 2));
}

// The table writes backslashes, resource lists mostly slashes: both name one file and one surface.
TEST_F(ResourceManagerTest, TableSurfacesAreFoundWhicheverSeparatorAListWrites) {
  CSurface* listed = m_Manager->GetSurface(Full(L"pics\\b.png"));
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(m_Manager->GetSurface(Full(L"pics/b.png")), listed);
  // Asking again with load on demand returns the table's surface rather than creating a second
  // one.
  EXPECT_EQ(m_Manager->LoadSurface(Full(L"pics/b.png"), false, true), listed);
  EXPECT_FALSE(listed->IsValid());  // still waiting for its first use, as the table made it
  CSurface* loose = m_Manager->LoadSurface(Full(L"pics/loose.png"), false, false);
  EXPECT_EQ(m_Manager->LoadSurface(Full(L"pics\\loose.png"), false, false), loose);
}

TEST_F(ResourceManagerTest, LoadSurfaceFromLooseFilesAndTwice) {
  CSurface* loose = m_Manager->LoadSurface(Full(L"pics\\loose.png"), false, false);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(DevicePixels(*loose), Picture(3, 2, 4));
  testing::internal::CaptureStderr();
  // Repeating a request with options the first call lacked still returns the same surface, but
  // warns on stderr.
  EXPECT_EQ(m_Manager->LoadSurface(Full(L"pics\\loose.png"), true, false), loose);
  EXPECT_EQ(m_Manager->LoadSurface(Full(L"pics\\loose.png"), false, true), loose);
  // Named as the game folder names it, not by the table's key.
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Surface 'pics/loose.png' was load without mipmaps first"), std::string::npos) << said;
  EXPECT_NE(said.find("Surface 'pics/loose.png' was load without 'load_on_demand' first"), std::string::npos) << said;
  // The first load was without mipmaps, so the later mipmap request adds no levels.
  EXPECT_EQ(loose->GetMipCount(), 0);
  // A missing file yields null with and without load on demand.
  EXPECT_EQ(m_Manager->LoadSurface(Full(L"pics\\missing.png"), false, false), nullptr);
  EXPECT_EQ(m_Manager->LoadSurface(Full(L"pics\\missing.png"), false, true), nullptr);
  EXPECT_EQ(m_Manager->GetSurfacePath(loose), Full(L"pics\\loose.png"));
  m_Manager->RemoveSurface(loose);
  EXPECT_EQ(m_Manager->GetSurface(Full(L"pics\\loose.png")), nullptr);
  // After removal the manager no longer knows the pointer and answers with an empty path.
  EXPECT_EQ(m_Manager->GetSurfacePath(loose), L"");
}

TEST_F(ResourceManagerTest, SurfaceAskedWithMipmapsAgainIsNoWarning) {
  // A 3 x 2 picture has no mip levels, neither before it is loaded nor after.
  CSurface* loose = m_Manager->LoadSurface(Full(L"pics\\loose.png"), true, true);
  ASSERT_NE(loose, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(m_Manager->LoadSurface(Full(L"pics\\loose.png"), true, true), loose);
  EXPECT_EQ(m_Manager->LoadSurface(Full(L"pics\\loose.png"), true, false), loose);
  EXPECT_EQ(m_Manager->LoadSurface(Full(L"pics\\loose.png"), true, false), loose);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("was load without mipmaps first"), std::string::npos) << said;
  EXPECT_EQ(loose->GetMipCount(), 0);
}

TEST_F(ResourceManagerTest, OnDemandSurfaceLoadsUnloadsAndReloads) {
  CSurface* loose = m_Manager->LoadSurface(Full(L"pics\\loose.png"), false, true);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->GetFlags(), 6);
  EXPECT_FALSE(loose->IsValid());
  EXPECT_EQ(DevicePixels(*loose), Picture(3, 2, 4));
  // Unloading on-demand surfaces leaves them invalid but still loadable. The next GetDDSurface
  // decodes the picture again from the file.
  m_Manager->UnloadAllOnDemandSurfaces();
  EXPECT_FALSE(loose->IsValid());
  EXPECT_EQ(loose->GetFlags(), 6);
  EXPECT_NE(loose->GetDDSurface(), nullptr);
  EXPECT_EQ(DevicePixels(*loose), Picture(3, 2, 4));
}

TEST_F(ResourceManagerTest, PictureOfAnotherSizeThanItsRecordIsRefused) {
  CSurface* wrong = m_Manager->GetSurface(Full(L"pics\\wrong.png"));
  ASSERT_NE(wrong, nullptr);
  // The first use tries to load the 5 x 5 picture against its 9 x 9 record. Reading back then
  // gives 81 zero pixels, not the picture.
  wrong->GetDDSurface();
  EXPECT_EQ(DevicePixels(*wrong), std::vector<std::uint32_t>(81, 0u));
}

TEST_F(ResourceManagerTest, SurfacesAreMatchedByIdentityAfterADeviceLoss) {
  CSurface* a = m_Manager->LoadSurface(Full(L"pics\\a.png"), false, false);
  CSurface* b = m_Manager->LoadSurface(Full(L"pics\\b.png"), false, false);
  CSurface* onDemand = m_Manager->GetSurface(Full(L"pics\\wrong.png"));
  // Simulates a device loss. Surfaces become invalid but keep their identity, so paths are still
  // found from the same pointers.
  m_Manager->InvalidateSurfaces();
  EXPECT_FALSE(a->IsValid());
  EXPECT_FALSE(b->IsValid());
  EXPECT_EQ(m_Manager->GetSurfacePath(b), Full(L"pics\\b.png"));
  EXPECT_EQ(m_Manager->GetSurfacePath(a), Full(L"pics\\a.png"));
  m_Manager->RestoreLostSurfaces();
  EXPECT_EQ(DevicePixels(*a), Picture(8, 4, 1));
  EXPECT_EQ(DevicePixels(*b), Picture(6, 6, 2));
  // Restoring brings back only surfaces that were loaded. A table surface that was never used
  // stays unloaded.
  EXPECT_FALSE(onDemand->IsValid());  // still unloaded: it waits for its first use
}

TEST_F(ResourceManagerTest, CollectionKeepsWhatTexturesUse) {
  CSurface* a = m_Manager->GetSurface(Full(L"pics\\a.png"));
  CSurface* b = m_Manager->GetSurface(Full(L"pics\\b.png"));
  Register(L"A", a);
  Register(L"B", b);
  // A second texture under id B is refused and returns null.
  EXPECT_EQ(Register(L"B", a), nullptr);
  // Removing an unknown id is expected to pass quietly.
  m_Manager->RemoveTexture(L"unknown");
  m_Manager->RemoveTexture(m_Manager->GetTexture(L"A"));
  EXPECT_EQ(m_Manager->GetTexture(L"A"), nullptr);
  // With texture A gone nothing uses a.png's surface, so collection drops it. b.png's surface is
  // kept because texture B still uses it once.
  m_Manager->CollectUnusedResources();
  EXPECT_EQ(m_Manager->GetSurface(Full(L"pics\\a.png")), nullptr);
  EXPECT_EQ(m_Manager->GetSurface(Full(L"pics\\b.png")), b);
  EXPECT_EQ(b->GetUseCount(), 1);
}

TEST_F(ResourceManagerTest, LoadOnDemandSurfacesOfAGroup) {
  CSurface* a = m_Manager->GetSurface(Full(L"pics\\a.png"));
  CSurface* b = m_Manager->GetSurface(Full(L"pics\\b.png"));
  Register(L"A", a);
  Register(L"B", b);
  CSettingsGroup group(L"Resources");
  auto inner = std::make_shared<CSettingsGroup>(L"group");
  auto image = std::make_shared<CSettingsGroup>(L"image");
  image->AddValue(L"id", L"A");
  inner->AddChild(image);
  group.AddChild(inner);
  // Only textures named by the group's image ids get their surfaces loaded. A is listed, B is not.
  m_Manager->LoadOnDemandSurfaces(group);
  EXPECT_TRUE(a->IsValid());
  EXPECT_FALSE(b->IsValid());
}

TEST_F(ResourceManagerTest, TextureCopyDuplicatesEachSurfaceOnce) {
  CSurface* a = m_Manager->LoadSurface(Full(L"pics\\a.png"), false, false);
  CAnimatedTexture source;
  source.GetFrames().push_back({CTexture(a), 10.0f});
  source.GetFrames().push_back({CTexture(a), 20.0f});
  CAnimatedTexture target;
  ASSERT_TRUE(m_Manager->CreateTextureCopy(source, target));
  CSurface* copy = target.GetFrames()[0].texture.GetSurface(0);
  ASSERT_NE(copy, a);
  EXPECT_EQ(target.GetFrames()[1].texture.GetSurface(0), copy);
  // Both frames share one copied surface, which is created once and used twice. The source surface
  // also keeps its two uses from the source frames.
  EXPECT_EQ(copy->GetUseCount(), 2);
  EXPECT_EQ(a->GetUseCount(), 2);
  EXPECT_EQ(DevicePixels(*copy), Picture(8, 4, 1));
  EXPECT_FLOAT_EQ(target.GetFrames()[1].delay, 20.0f);
  // Without a renderer nothing duplicates: the copy fails and the target stays.
  m_Manager->SetRenderer(nullptr);
  CAnimatedTexture untouched;
  EXPECT_FALSE(m_Manager->CreateTextureCopy(source, untouched));
  EXPECT_EQ(untouched.EnumFrames(), 0);
  // The failed copy adds no uses to the source surface.
  EXPECT_EQ(a->GetUseCount(), 2);
}

TEST_F(ResourceManagerTest, ResourceListsMakeOneFrameTextures) {
  EXPECT_EQ(GetResourceManager(), m_Manager.get());
  CSettingsGroup list(L"Resources");
  auto group = std::make_shared<CSettingsGroup>(L"group");
  // The group's flags apply to the images inside it, here the loose picture.
  group->AddValue(L"flags", L"mipmaps load_on_demand");
  auto add = [](CSettingsGroup& parent, const wchar_t* kind, const wchar_t* id,
                const wchar_t* file) {
    auto entry = std::make_shared<CSettingsGroup>(kind);
    if (id) entry->AddValue(L"id", id);
    if (file) entry->AddValue(L"file", file);
    parent.AddChild(entry);
  };
  add(*group, L"image", L"loose", L"pics\\loose.png");
  add(list, L"image", L"b", L"pics\\b.png");
  // A second image with id b but another file must not replace the first b texture.
  add(list, L"image", L"b", L"pics\\a.png");
  add(list, L"image", nullptr, L"pics\\a.png");
  add(list, L"image", L"missing", L"pics\\missing.png");
  add(list, L"font", L"f", nullptr);
  add(list, L"sound", L"s", nullptr);
  add(list, L"other", L"o", nullptr);
  list.AddChild(group);
  m_Manager->LoadResources(list);
  // The list holds eight entries (seven at the top plus the group's one), and the count after
  // loading is 6.
  EXPECT_EQ(m_Manager->GetLoadedCount(), 6);
  m_Manager->ResetLoadedCount();
  EXPECT_EQ(m_Manager->GetLoadedCount(), 0);
  const CAnimatedTexture* b = m_Manager->GetTexture(L"b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetFrames()[0].texture.GetSurface(0),
            m_Manager->GetSurface(Full(L"pics\\b.png")));
  // 6 x 100 + 6 = 606 confirms texture b still shows b.png, not the 8 x 4 a.png.
  EXPECT_EQ(b->GetWidth() * 100 + b->GetHeight(), 606);
  const CAnimatedTexture* loose = m_Manager->GetTexture(L"loose");
  ASSERT_NE(loose, nullptr);
  // Flag value 7 here, against 6 for a plain on-demand surface, comes from the group's added
  // mipmaps flag.
  EXPECT_EQ(loose->GetFrames()[0].texture.GetSurface(0)->GetFlags(), 7);
  EXPECT_EQ(m_Manager->GetTexture(L"missing"), nullptr);
}

// Threads that ask for the same unloaded surface at once all get the one device surface
// that the first restore made; none replaces it under another's feet.
TEST_F(ResourceManagerTest, ConcurrentFirstUsesRestoreOnce) {
  // Ten rounds make it more likely that the threads really overlap at least once.
  for (int round = 0; round < 10; ++round) {
    CSurface* a = m_Manager->GetSurface(Full(L"pics\\a.png"));
    // Each round starts from an unloaded surface, so every thread races to perform the first
    // restore.
    a->Unload();
    std::atomic<int> ready{0};
    std::vector<IDirectDrawSurface7*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      threads.emplace_back([&, i] {
        // The ready counter works as a start barrier: no thread asks before all four have started.
        ++ready;
        while (ready < static_cast<int>(seen.size())) std::this_thread::yield();
        seen[i] = a->GetDDSurface();
      });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_NE(seen[0], nullptr);
    // Every thread must have been handed the pointer the surface now holds, which proves only one
    // restore's device surface survived.
    for (IDirectDrawSurface7* surface : seen) EXPECT_EQ(surface, a->PeekDDSurface());
    EXPECT_EQ(DevicePixels(*a), Picture(8, 4, 1));
  }
  // A thread whose request comes after another's restore finished finds nothing to do.
  CSurface* a = m_Manager->GetSurface(Full(L"pics\\a.png"));
  a->CreateBuffer();
  // 32 words cover the whole 8 x 4 surface, and every one is set to opaque green.
  std::fill(a->GetBuffer(), a->GetBuffer() + 32, 0xFF00FF00u);
  a->CommitBits();
  a->DropBuffer();
  // The surface is already loaded, so this restore must do nothing. Reloading from the file would
  // replace the green pixels with the picture.
  m_Manager->RestoreSurface(*a);
  EXPECT_EQ(DevicePixels(*a), std::vector<std::uint32_t>(32, 0xFF00FF00u));
}

// The loader thread loads pictures while the main thread draws frames and loads surfaces
// on demand inside them: neither may wait for the other forever.
TEST_F(ResourceManagerTest, LoaderAndFramesDoNotDeadlock) {
  std::atomic<bool> done{false};
  std::thread loader([&] {
    for (int i = 0; i < 20; ++i) {
      m_Manager->LoadSurface(Full(L"pics\\loose.png"), false, false);
      // Odd passes load a.png and even passes b.png, while the main thread keeps using a.png.
      m_Manager->LoadSurface(Full(i % 2 ? L"pics\\a.png" : L"pics\\b.png"), false, false);
      // Unloading here forces the main thread's next GetDDSurface inside a scene to load the
      // surface again while the loader is busy.
      m_Manager->UnloadAllOnDemandSurfaces();
    }
    done = true;
  });
  CSurface* a = m_Manager->GetSurface(Full(L"pics\\a.png"));
  while (!done) {
    // A frame that fails to begin is skipped. The loop still ends once the loader sets done.
    if (m_Renderer->BeginScene()) {
      a->GetDDSurface();
      m_Renderer->EndScene();
    }
  }
  loader.join();
  // After both threads finish, the surface can still give a device surface.
  EXPECT_NE(a->GetDDSurface(), nullptr);
}

}  // namespace
}  // namespace tarn::core
