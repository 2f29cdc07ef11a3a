#pragma once
#include <string>

namespace game {

// What applying options does to the engine (CApplicationOptionsTarget unless the game
// options are given another).
class IOptionsTarget {
 public:
  virtual ~IOptionsTarget() = default;
  virtual bool ChangeScreenMode(bool fullScreen, bool bpp32, unsigned width, unsigned height) = 0;
  virtual bool IsFullscreen() const = 0;
  virtual void EnableCustomCursors(bool enable) = 0;
  virtual void SetGroupVolume(const std::wstring& group, float volume) = 0;
};

}  // namespace game
