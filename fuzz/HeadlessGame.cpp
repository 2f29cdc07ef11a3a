#include "HeadlessGame.h"

#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "app/ResourceLists.h"
#include "core/Settings.h"
#include "game/WindowEffects.h"
#include "gui/BaseWidget.h"
#include "gui/EngineConnection.h"
#include "gui/WidgetFactory.h"
#include "misc/FileWatcher.h"
#include "platform/audio/AudioMixer.h"
#include "platform/video/VideoSystem.h"
#include "qe/WidgetTypes.h"
#include "support/HeadlessResources.h"

namespace tarn::fuzz {
namespace {

// The sample game's window effects, which windows shown and hidden by the targets play.
const char kEffects[] =
    "<?xml version=\"1.0\"?><Effects>"
    "<gui_effect id=\"show_window_effect\" begin_scale=\"0.85 0.85\" end_scale=\"1 1\" time=\"200\" "
    "shift_time=\"0\" begin_color=\"#0 255 255 255\"/>"
    "<gui_effect id=\"hide_window_effect\" begin_scale=\"1 1\" end_scale=\"0.85 0.85\" time=\"150\" "
    "shift_time=\"0\" end_color=\"#0 255 255 255\"/>"
    "<gui_effect id=\"shadow_window_effect\" shadow_color=\"#96 0 0 0\" no_shadow_color=\"#0 0 0 0\"/>"
    "</Effects>";

// Glyphs "A", "B" and "a" cut from the picture.
const char kFontProperties[] =
    "<?xml version=\"1.0\"?><data>"
    "<Font Space=\"5\" PixHeight=\"16\" Baseline=\"12\" SymbolGap=\"1\" LineGap=\"2\" Padding=\"1 1 1 1\" "
    "KernPairs=\"AB\" KernData=\"-1\"/>"
    "<Char Code=\"A\" Width=\"10\" Rect=\"0 0 9 15\"/><Char Code=\"B\" Width=\"10\" Rect=\"10 0 19 15\"/>"
    "<Char Code=\"a\" Width=\"8\" Rect=\"20 0 27 15\"/></data>";

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// 64 frames of a 16-bit mono WAV at 8000 Hz: a square wave.
std::string ShortWav() {
  constexpr std::uint32_t kFrames = 64;
  std::string wav = "RIFF";
  PutLe(wav, 36 + 2 * kFrames, 4);
  wav += "WAVEfmt ";
  PutLe(wav, 16, 4);
  PutLe(wav, 1, 2);  // PCM
  PutLe(wav, 1, 2);  // mono
  PutLe(wav, 8000, 4);
  PutLe(wav, 16000, 4);
  PutLe(wav, 2, 2);
  PutLe(wav, 16, 2);
  wav += "data";
  PutLe(wav, 2 * kFrames, 4);
  for (std::uint32_t i = 0; i < kFrames; ++i) PutLe(wav, i % 16 < 8 ? 0x2000 : 0xE000, 2);
  return wav;
}

}  // namespace

std::string TwoColourGif() {
  // 64 x 64, two colours, an image made of one clear code and the end code.
  return std::string("GIF89a\x40\x00\x40\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19) +
         std::string("\x2c\x00\x00\x00\x00\x40\x00\x40\x00\x00\x02\x02\x44\x01\x00\x3b", 16);
}

CHeadlessGame& CHeadlessGame::Instance() {
  static CHeadlessGame* const game = new CHeadlessGame();  // lives until the process ends
  return *game;
}

CHeadlessGame::CHeadlessGame() {
  WorkFolder();
  // Pictures are drawn on the calling thread: workers waiting for a 64 x 64 frame cost more
  // than they save, and the runs of a campaign share the machine's cores.
  setenv("TARN_RENDER_THREADS", "0", 0);
  platform::video::KeepPresentedFrames(false);
  misc::CFileWatcher::SetWatchingDisabled(true);
  platform::SetProcessClock(&m_Clock);
  gui::ConnectToApplication();
  gui::RegisterWidgetTypes();
  qe::RegisterWidgetTypes();
  game::RegisterWindowEffects();
  m_App = std::make_unique<core::CApplication>();
  m_App->GetSettings().ParseXml(kEffects, sizeof kEffects - 1);
  WriteFile(kPictureFile, TwoColourGif());
  WriteFile(kFontFile, kFontProperties);
  WriteFile(kSoundFile, ShortWav());
  m_Resources = std::make_unique<core::test::HeadlessResources>();
  ForgetResources();
}

graphics::CRenderer& CHeadlessGame::Renderer() { return *m_Resources->renderer; }

core::CResourceManager& CHeadlessGame::Resources() { return *m_Resources->manager; }

void CHeadlessGame::ForgetResources() {
  m_Audio.reset();
  m_Resources->Renew();
  auto mixer = std::make_unique<platform::audio::CAudioMixer>(platform::audio::OutputKind::Manual);
  m_Mixer = mixer.get();
  m_Audio = std::make_unique<sound::CAudioManager>(nullptr, std::move(mixer), m_Clock);
}

void CHeadlessGame::LoadResourceList(const std::string& xml) {
  core::CSettings list;
  if (list.ParseXml(xml.data(), xml.size())) core::LoadResources(Resources(), &Audio(), list.GetFirstChild());
}

void CHeadlessGame::StartRun() {
  m_Clock.Set(kStartTime);
  core::CTimeManager& timers = m_App->GetTimeManager();
  timers.Pause(true);
  timers.Pause(false);  // the next frame counts from now
  timers.GetRootTimer()->SetTime(0.0f);
}

void CHeadlessGame::Advance(double milliseconds) {
  m_Clock.Advance(milliseconds);
  m_App->GetTimeManager().Update();
}

void CHeadlessGame::DrawFrame(gui::CBaseWidget& widget) {
  graphics::CRenderer& renderer = Renderer();
  if (!renderer.BeginScene()) return;
  widget.Draw(renderer);
  renderer.EndScene();
}

}  // namespace tarn::fuzz
