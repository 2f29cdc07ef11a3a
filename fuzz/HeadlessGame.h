#pragma once
// A game without a window for the targets whose readers build widgets, load resources or
// run effects: the application object on a clock stepped by hand, a resource manager over a
// headless renderer, the widget types and window effects the game registers, and a few
// small game files under the names the seeds use. Made once per process.
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/ResourceManager.h"
#include "graphics/Renderer.h"
#include "platform/Clock.h"
#include "sound/AudioManager.h"

namespace tarn::gui {
class CBaseWidget;
}
namespace tarn::platform::audio {
class CAudioMixer;
}
namespace tarn::core::test {
class HeadlessResources;
}

namespace tarn::fuzz {

// The files written into the work folder at set-up (the resource lists of the seeds name
// them): a 64 x 64 two-colour picture, a font's properties over it, and a short sound.
inline constexpr const char* kPictureFile = "pictures/p.gif";
inline constexpr const char* kFontFile = "fonts/f.xml";
inline constexpr const char* kSoundFile = "sounds/s.wav";

class CHeadlessGame {
 public:
  static CHeadlessGame& Instance();

  core::CApplication& App() { return *m_App; }
  graphics::CRenderer& Renderer();
  core::CResourceManager& Resources();
  // An audio manager over the mixer with no output (mixed only when asked).
  sound::CAudioManager& Audio() { return *m_Audio; }
  // The audio manager's mixer: Render mixes what plays.
  platform::audio::CAudioMixer& Mixer() { return *m_Mixer; }
  // The process clock, which the application's timers and the GUI effects read.
  platform::CManualClock& Clock() { return m_Clock; }

  // A new, empty resource manager and audio manager, so that one input never finds what
  // another registered.
  void ForgetResources();
  // Loads the resource list in text into the resource manager and the audio manager.
  void LoadResourceList(const std::string& xml);
  // Sets the clock back to where it started, so that every input runs at the same times.
  void StartRun();
  // Moves the clock on and runs the application's timers.
  void Advance(double milliseconds);
  // Draws the widget as a frame of the game does.
  void DrawFrame(gui::CBaseWidget& widget);

 private:
  CHeadlessGame();

  static constexpr double kStartTime = 1000.0;
  platform::CManualClock m_Clock{kStartTime};
  std::unique_ptr<core::CApplication> m_App;
  std::unique_ptr<core::test::HeadlessResources> m_Resources;
  std::unique_ptr<sound::CAudioManager> m_Audio;
  platform::audio::CAudioMixer* m_Mixer = nullptr;  // owned by m_Audio
};

// The bytes of the picture written as kPictureFile.
std::string TwoColourGif();

}  // namespace tarn::fuzz
