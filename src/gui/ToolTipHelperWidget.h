#pragma once
// An invisible child laid over a widget that gives it a tool tip: half a second after the
// pointer came over the owner it asks the top window to show the text 30 units below the
// pointer, and it asks the window to hide it when the pointer leaves the owner.
#include <cstdint>
#include <functional>

#include "gui/Widget.h"
#include "misc/LocalString.h"

namespace tarn::platform {
class IClock;
}

namespace tarn::gui {

class CBaseWindow;

class CToolTipHelperWidget : public CWidget {
 public:
  // The wait before the tool tip shows, in milliseconds.
  static constexpr std::uint32_t kRestTime = 500;

  CToolTipHelperWidget();
  ~CToolTipHelperWidget() override;

  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  void DoUpdate() override;
  void SetParent(CBaseWidget* parent) override;

  void SetText(const std::wstring& text) { m_Text = text; }
  const std::wstring& GetText() const { return m_Text.GetResolved(); }

  // The clock the waits are measured with (the steady clock when null); for tests.
  static void SetClock(const platform::IClock* clock);
  // Where the application's top window comes from (the GUI manager's when empty); for tests.
  static void SetTopWindowSource(std::function<CBaseWindow*()> source);

  // The nearest window among the ancestors, or null.
  CBaseWindow* OwnerWindow() const;

 private:
  std::uint32_t m_RestStart = 0;
  bool m_Shown = false;
  misc::IntVector m_LastPoint;
  misc::CLocalString m_Text;
};

}  // namespace tarn::gui
