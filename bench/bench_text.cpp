// Text layout and drawing of a 2000-character paragraph, and one frame of 5000 particles
// (simulation, then drawing 16 x 16 additive quads) on the headless device.
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "HeadlessHost.h"
#include "app/ResourceManager.h"
#include "core/Settings.h"
#include "core/TimeManager.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Font.h"
#include "graphics/GraphicsHost.h"
#include "graphics/ParticleSystem.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "graphics/TextRender.h"

namespace {

using namespace tarn;
using Clock = std::chrono::steady_clock;


// Mean microseconds of one run of f over enough runs to take about a quarter second.
template <class F>
double Measure(F&& f) {
  // One untimed call first, so state built lazily on first use is not counted.
  f();
  int runs = 0;
  const auto start = Clock::now();
  auto elapsed = Clock::duration::zero();
  // The loop stops only after both 250 ms and 5 runs. A 1 us body runs about 250,000 times, while
  // a 100 ms body still runs 5 times.
  while (elapsed < std::chrono::milliseconds(250) || runs < 5) {
    f();
    ++runs;
    elapsed = Clock::now() - start;
  }
  return std::chrono::duration<double, std::micro>(elapsed).count() / runs;
}

// A white picture of the given size registered as a one-frame texture.
graphics::CAnimatedTexture* WhiteTexture(core::CResourceManager& manager, const wchar_t* id,
                                         int width, int height) {
  graphics::CSurface* surface =
      manager.CreateSurface(width, height, graphics::CSurface::PF_A8R8G8B8, false);
  surface->CreateBuffer();
  // One 32-bit value per pixel, width times height of them. All bits set is opaque white in
  // A8R8G8B8.
  std::fill(surface->GetBuffer(), surface->GetBuffer() + width * height, 0xFFFFFFFFu);
  surface->CommitBits();
  // The pixels are committed before the buffer is dropped.
  surface->DropBuffer();
  graphics::CAnimatedTexture texture;
  // A single frame with a delay of 0.
  texture.GetFrames().push_back({graphics::CTexture(surface), 0.0f});
  return manager.AddTexture(id, std::move(texture));
}

// Letters a..z of 9 px in 10 px cells, 18 px lines, a 4 px space.
graphics::CFont MakeFont(const graphics::CAnimatedTexture* sheet) {
  graphics::CFont font;
  font.Name = L"bench";
  font.PixHeight = 18;
  font.SpaceWidth = 4;
  font.Texture = sheet;
  for (int c = 0; c < 26; ++c) {
    graphics::CFont::CharInfo& glyph = font.Glyphs[static_cast<std::uint16_t>(L'a' + c)];
    glyph.Width = 9;
    // Cells are 10 px apart. a through y (c 0 to 24) lie on row 0 at x 0 to 240, and z (c 25)
    // wraps to x 0, y 20. All of them fit the 256 x 64 sheet.
    glyph.Rect = misc::Rect<int>((c % 25) * 10, (c / 25) * 20, 10, 18);
  }
  font.Glyphs[L'e'].Kerning[L'r'] = -1;
  // Called after every glyph and the kerning entry are set.
  font.BuildCharTable();
  return font;
}

std::wstring Paragraph() {
  const std::wstring words[] = {L"lorem", L"ipsum", L"dolor", L"sit", L"amet", L"consectetur",
                                L"adipiscing", L"elit", L"sed", L"do", L"eiusmod", L"tempor"};
  std::wstring text;
  // Repeats the words with spaces until there are at least 2000 characters, then cuts to exactly
  // 2000, possibly inside a word.
  for (int i = 0; text.size() < 2000; ++i) text += words[i % 12] + std::wstring(L" ");
  text.resize(2000);
  return text;
}

// tex_id refers to the 16 x 16 spark texture registered before Load, and max_life_particles caps
// the live count at 5000.
const char* kParticles =
    "<?xml version=\"1.0\"?><particle id='bench' emiter_type='1' emiter_size='200 100' "
    "emission='3500' flags='2560' life_time_min='1500' life_time_max='2000' "
    "start_speed_min='50' start_speed_max='150' spread='6.28' grav_min='20' grav_max='40' "
    "rad_acc_min='-5' rad_acc_max='5' tang_acc_min='-5' tang_acc_max='5' "
    "size='0.5 1 0.2 0.5 0.1' spin='0 1 2 0.5 0.1' start_color='#255 255 200 100' "
    "mid_color='#200 255 100 50' end_color='#0 255 0 0' var_color='#50 50 50 50' "
    "tex_id='spark' max_life_particles='5000' pos='512 384'/>";

}  // namespace

int main() {
  bench::HeadlessRenderer video;
  if (!video.Start()) return 1;
  core::CResourceManager& manager = video.manager;
  graphics::CRenderer& renderer = video.renderer;

  const graphics::CFont font = MakeFont(WhiteTexture(manager, L"sheet", 256, 64));
  const std::wstring text = Paragraph();
  const misc::Rect<int> box(20, 20, 980, 720);
  graphics::CTextRender layout;
  const int flags = graphics::CTextRender::TextWordBreak | graphics::CTextRender::TextAlignHCenter;
  misc::Rect<int> last;
  const double layoutUs = Measure([&] {
    // Lays out characters 0 through the last one. The rectangle left in last is printed later, so
    // the result is used.
    layout.GetCharRect(&font, text, box, flags, 0, static_cast<int>(text.size()) - 1, last);
  });
  const graphics::Color white;
  const graphics::Color none(0, 0, 0, 0);
  const double drawUs = Measure([&] {
    renderer.BeginScene();
    layout.RenderText(renderer, &font, text, box, flags, 0, white, none, white, none, -1, -1);
    renderer.FlushBatch();
    renderer.EndScene();
  });
  const double submitUs = Measure([&] {
    renderer.BeginScene();
    layout.RenderText(renderer, &font, text, box, flags, 0, white, none, white, none, -1, -1);
    // Resetting the batch instead of flushing it leaves out the device's drawing, so this figure
    // covers building the batch only.
    renderer.GetBatch().Reset();
    renderer.EndScene();
  });
  // Its cost is subtracted from every scene figure printed below.
  const double emptySceneUs = Measure([&] {
    renderer.BeginScene();
    renderer.EndScene();
  });

  WhiteTexture(manager, L"spark", 16, 16);
  core::CTimeManager time;
  graphics::CParticleSystem particles(time.AttachTimer(L"particles", nullptr));
  core::CSettings tree;
  tree.ParseXml(kParticles, std::strlen(kParticles));
  particles.Load(tree.GetChild(L"particle"));
  // Runs 3000 ms in 16 ms steps first. That is longer than the 1500 to 2000 ms lifetimes, so the
  // live count settles before timing.
  particles.Advance(3000.0f, 16.0f);
  const int live = particles.GetLifeParticlesCount();
  // Each run advances the same system by 16 ms more, so the count keeps moving around its settled
  // level.
  const double stepUs = Measure([&] { particles.Step(16.0f); });
  const double particlesSubmitUs = Measure([&] {
    renderer.BeginScene();
    particles.Render(renderer);
    renderer.GetBatch().Reset();
    renderer.EndScene();
  });
  const double particlesDrawUs = Measure([&] {
    renderer.BeginScene();
    particles.Render(renderer);
    renderer.FlushBatch();
    renderer.EndScene();
  });

  std::printf("paragraph: %zu characters, last at (%d, %d); %d live particles\n", text.size(),
              last.X, last.Y, live);
  std::printf("figure text_layout_2000 %.1f us\n", layoutUs);
  std::printf("figure text_draw_2000 %.1f us\n", drawUs - emptySceneUs);
  std::printf("figure text_submit_2000 %.1f us\n", submitUs - emptySceneUs);
  std::printf("figure empty_scene %.1f us\n", emptySceneUs);
  // The live count read before timing becomes part of the figure's name.
  std::printf("figure particles_step_%d %.1f us\n", live, stepUs);
  std::printf("figure particles_submit_%d %.1f us\n", live, particlesSubmitUs - emptySceneUs);
  std::printf("figure particles_draw_%d %.1f us\n", live, particlesDrawUs - emptySceneUs);
  return 0;
}
