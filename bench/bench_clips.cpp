// One frame of 100 clip instances of 20 animated image objects each on the headless device:
// the update (key states, interpolation) and the draw, measured apart.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessHost.h"
#include "app/ResourceManager.h"
#include "clips/AnimTimers.h"
#include "clips/Clip.h"
#include "clips/ClipManager.h"
#include "core/SettingsGroup.h"
#include "core/TimeManager.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "platform/Clock.h"

namespace {

using namespace tarn;
using Clock = std::chrono::steady_clock;

constexpr int kClips = 100;
constexpr int kObjects = 20;
constexpr int kFrames = 300;


// A texture of four 32 x 32 frames of 100 ms.
void AddAnimatedTexture(core::CResourceManager& manager) {
  // Built locally and then moved into the manager under the name "sprite", which every image in
  // the definition names as its i_id.
  graphics::CAnimatedTexture texture;
  for (int frame = 0; frame < 4; ++frame) {
    graphics::CSurface* surface = manager.CreateSurface(32, 32, graphics::CSurface::PF_A8R8G8B8, false);
    surface->CreateBuffer();
    // Each frame is an opaque grey, (frame + 1) times 0x3F3F3F: 0x3F3F3F for the first frame, up
    // to 0xFCFCFC for the fourth, over all 32 x 32 pixels.
    std::fill(surface->GetBuffer(), surface->GetBuffer() + 32 * 32, 0xFF000000u | (0x3F3F3Fu * (frame + 1)));
    surface->CommitBits();
    // The pixels are committed before the buffer is dropped, so the surface keeps them without the
    // memory copy.
    surface->DropBuffer();
    texture.GetFrames().push_back({graphics::CTexture(surface), 100.0f});
  }
  texture.SetSize(32, 32);
  // Takes no arguments and works on the frames already pushed, so it comes after all four frames
  // are added.
  texture.UpdateAnimTime();
  manager.AddTexture(L"sprite", std::move(texture));
}

// One key point: time t, interpolation on, position p, a 32 x 32 square polygon centred on p,
// angle a and colour c.
std::shared_ptr<core::CSettingsGroup> Key(int time, float x, float y, float angle, const wchar_t* color) {
  auto key = std::make_shared<core::CSettingsGroup>(L"kp");
  key->AddValue(L"t", std::to_wstring(time));
  key->AddValue(L"itpl", L"true");
  key->AddValue(L"p", std::to_wstring(x) + L" " + std::to_wstring(y));
  key->AddValue(L"py", L"-16 -16 16 -16 16 16 -16 16");
  key->AddValue(L"a", std::to_wstring(angle));
  key->AddValue(L"c", color);
  return key;
}

// A 200 x 150 view with 20 images looping along three keys each.
void MakeDefinition(core::CSettingsGroup& clip) {
  clip.AddValue(L"id", L"bench");
  clip.AddValue(L"w", L"200");
  clip.AddValue(L"h", L"150");
  for (int i = 0; i < kObjects; ++i) {
    auto image = std::make_shared<core::CSettingsGroup>(L"image");
    image->AddValue(L"i_id", L"sprite");
    // Every third image gets "at" 2; the others get 1.
    image->AddValue(L"at", i % 3 == 0 ? L"2" : L"1");
    // Five columns by four rows: x from 10 to 170 in steps of 40, y from 10 to 115 in steps of 35;
    // image 7 sits at (90, 45).
    const float x = static_cast<float>(10 + (i % 5) * 40);
    const float y = static_cast<float>(10 + (i / 5) * 35);
    image->AddChild(Key(0, x, y, 0.0f, L"-1"));
    // Key times grow with i, so the 20 images fall out of step; image 19 has keys at 700 + 190 =
    // 890 and 1500 + 380 = 1880.
    image->AddChild(Key(700 + i * 10, x + 20, y + 10, 1.5f, L"#128 255 128 0"));
    image->AddChild(Key(1500 + i * 20, x, y + 20, 3.0f, L"-1"));
    clip.AddChild(image);
  }
}

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

}  // namespace

int main() {
  // Made first, so it is destroyed last, after the clips, the clock and the time manager.
  bench::HeadlessRenderer video;
  if (!video.Start()) return 1;
  core::CResourceManager& manager = video.manager;
  graphics::CRenderer& renderer = video.renderer;
  AddAnimatedTexture(manager);

  // The manual clock moves only when Advance is called, so every run steps the same 16 ms and the
  // clips show the same states.
  platform::CManualClock clock;
  core::CTimeManager time(clock);
  misc::anim::SetTimeManager(&time);
  misc::anim::CClipManager::Instance().SetWatcher(
      std::make_unique<misc::CFileWatcher>(false, 1000, clock, std::chrono::milliseconds(1000)));
  core::CSettingsGroup definition(L"Clip");
  MakeDefinition(definition);
  std::vector<std::unique_ptr<misc::anim::CClip>> clips;
  for (int i = 0; i < kClips; ++i) {
    clips.push_back(std::make_unique<misc::anim::CClip>());
    clips.back()->Load(definition);
    // Ten clips per row: x from 100 to 928 in steps of 92, y from 80 to 710 in steps of 70.
    clips.back()->SetPos({static_cast<float>(100 + (i % 10) * 92), static_cast<float>(80 + (i / 10) * 70)});
    clips.back()->SetSize({100, 75});
  }

  Clock::duration update{};
  Clock::duration draw{};
  for (int frame = 0; frame < kFrames; ++frame) {
    // 300 steps of 16 ms make 4.8 s of clip time, more than twice the longest key track of 1880
    // ms.
    clock.Advance(16.0);
    const auto start = Clock::now();
    time.Update();
    for (auto& clip : clips) clip->Update();
    const auto updated = Clock::now();
    renderer.BeginScene();
    for (auto& clip : clips) clip->Draw(renderer);
    // The flush and the end of the scene are inside the draw timing, so batched work is counted
    // there.
    renderer.FlushBatch();
    renderer.EndScene();
    update += updated - start;
    draw += Clock::now() - updated;
  }

  std::printf("%d clips of %d animated images, %d frames\n", kClips, kObjects, kFrames);
  std::printf("figure clips_update_frame %.1f us\n", Microseconds(update) / kFrames);
  std::printf("figure clips_draw_frame %.1f us\n", Microseconds(draw) / kFrames);
  // The clips go first; then the watcher is replaced by one not built on the local clock, and the
  // time manager is unset, so nothing global keeps pointing at locals after main returns.
  clips.clear();
  misc::anim::CClipManager::Instance().SetWatcher(std::make_unique<misc::CFileWatcher>(false, 1000));
  misc::anim::SetTimeManager(nullptr);
  return 0;
}
