// Resource lists "properties/resources.xml", "properties/fonts.xml" and
// "properties/sounds.xml": every "image", "font" and "sound" entry of the input loads into a
// fresh resource manager and audio manager or is refused; then every texture loaded is
// drawn, every font writes a line, and every sound plays a little.
#include <cmath>

#include "FuzzSupport.h"
#include "HeadlessGame.h"
#include "app/ResourceLists.h"
#include "core/Settings.h"
#include "graphics/Image.h"
#include "platform/audio/AudioMixer.h"

namespace {

using tarn::core::CSettingsGroup;

void Use(const CSettingsGroup& entry, int& budget) {
  auto& game = tarn::fuzz::CHeadlessGame::Instance();
  const std::wstring& id = entry.GetValue(L"id");
  if (entry.GetId() == L"image" && game.Resources().GetTexture(id)) {
    tarn::graphics::CImage(id).Draw(game.Renderer(), tarn::misc::Rect<float>(2, 3, 40, 30));
  } else if (entry.GetId() == L"font") {
    if (const tarn::graphics::CFont* font = game.Resources().GetFont(id)) {
      game.Renderer().RenderString(font, L"AaB\u00e9 x\nV", 1.0f, 2.0f, -1, -1, 1.0f,
                                   tarn::graphics::Color(255, 255, 255, 255), tarn::graphics::Color(0, 0, 0, 0));
    }
  } else if (entry.GetId() == L"sound" && game.Audio().IsSound(id)) {
    game.Audio().Play(id, -2, -2, -2, -2, -2);
  }
  --budget;
}

void UseAll(const CSettingsGroup& group, int& budget) {
  for (const auto* child = group.GetFirstChildRef(); child && budget > 0; child = child->GetNextSiblingRef()) {
    UseAll(*child, budget);
    Use(*child, budget);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& game = tarn::fuzz::CHeadlessGame::Instance();
  game.StartRun();
  game.ForgetResources();
  tarn::fuzz::WriteFile("properties/resources.xml", data, size);
  tarn::core::CSettings list;
  if (!list.LoadXml(L"properties\\resources.xml")) return 0;
  tarn::core::LoadResources(game.Resources(), &game.Audio(), list);

  int budget = 64;
  if (game.Renderer().BeginScene()) {
    UseAll(list, budget);
    game.Renderer().EndScene();
  }
  float mix[2 * 512];
  for (int buffer = 0; buffer < 4; ++buffer) {
    game.Advance(12.0);
    game.Audio().Update();
    game.Mixer().Render(mix, 512);
  }
  return 0;
}
