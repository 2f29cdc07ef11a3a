#pragma once
#include <functional>
#include <string>

#include "game/OptionsTarget.h"

namespace game {

// Applies options to the running application: its screen modes, renderer and audio
// manager, and the cursor switch given to it.
class CApplicationOptionsTarget : public IOptionsTarget {
 public:
  // The GUI's cursor manager switches the drawn cursors; the application wires it here.
  explicit CApplicationOptionsTarget(std::function<void(bool)> enableCustomCursors = {});
  bool ChangeScreenMode(bool fullScreen, bool bpp32, unsigned width, unsigned height) override;
  bool IsFullscreen() const override;
  void EnableCustomCursors(bool enable) override;
  void SetGroupVolume(const std::wstring& group, float volume) override;

 private:
  std::function<void(bool)> m_EnableCustomCursors;
};

}  // namespace game
