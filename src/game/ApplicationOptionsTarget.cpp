/*
 * Forwards option changes to the global application: the screen mode to it, the full-screen state
 * from its renderer, group volumes to its audio manager, and the cursor switch to the stored
 * callback. Each call does nothing, or returns false, when the application or the part it needs is
 * absent.
 */
#include "game/ApplicationOptionsTarget.h"

#include <utility>

#include "app/Application.h"
#include "graphics/Renderer.h"
#include "sound/AudioManager.h"

namespace game {

CApplicationOptionsTarget::CApplicationOptionsTarget(std::function<void(bool)> enableCustomCursors)
    : m_EnableCustomCursors(std::move(enableCustomCursors)) {}

bool CApplicationOptionsTarget::ChangeScreenMode(bool fullScreen, bool bpp32, unsigned width, unsigned height) {
  return tarn::core::g_Application && tarn::core::g_Application->ChangeScreenMode(fullScreen, bpp32, width, height);
}

bool CApplicationOptionsTarget::IsFullscreen() const {
  auto* renderer = tarn::core::g_Application ? tarn::core::g_Application->GetRenderer() : nullptr;
  return renderer && renderer->IsFullscreen();
}

void CApplicationOptionsTarget::EnableCustomCursors(bool enable) {
  // An empty callback, which is the constructor's default, makes this do nothing.
  if (m_EnableCustomCursors) m_EnableCustomCursors(enable);
}

void CApplicationOptionsTarget::SetGroupVolume(const std::wstring& group, float volume) {
  auto* audio = tarn::core::g_Application ? tarn::core::g_Application->GetAudioManager() : nullptr;
  if (audio) audio->SetGroupVolume(group, volume);
}

}  // namespace game
