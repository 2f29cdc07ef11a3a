#pragma once
// The window system over SDL2: real top-level windows, the desktop's work area and mode,
// the pointer, and SDL events turned into messages.
#include <cstdint>
#include <memory>

#include "platform/window/WindowSystem.h"

namespace tarn::platform {

class CSdlWindowSystem : public CWindowSystem {
 public:
  // Null when SDL video cannot start (no display to open).
  static std::unique_ptr<CSdlWindowSystem> Create();
  // Ends what SDL keeps for the whole process (its connections to the desktop's services);
  // the last call of a program.
  static void EndProcess();
  ~CSdlWindowSystem() override;

  RECT GetWorkArea() const override;
  DisplayModeInfo GetDesktopMode() const override;
  bool GetCursorPos(POINT& point) const override;
  void SetCursorPos(int x, int y) override;
  bool ClipCursor(const RECT* rect) override;

 protected:
  bool OnCreate(WindowObject& window) override;
  void OnDestroy(WindowObject& window) override;
  void OnStyleChanged(WindowObject& window) override;
  void OnPlacementChanged(WindowObject& window) override;
  void OnShow(WindowObject& window, int command) override;
  void OnTitleChanged(WindowObject& window) override;
  void OnForeground(WindowObject& window) override;
  void PumpEvents() override;

 private:
  CSdlWindowSystem() = default;
  WindowObject* FindNative(unsigned id) const;

  // The modifier keys held at the event being translated. SDL's own state is the one after every
  // event a pump brought, so a click between a Shift press and release of one frame would miss it.
  std::uint16_t m_Modifiers = 0;
};

}  // namespace tarn::platform
