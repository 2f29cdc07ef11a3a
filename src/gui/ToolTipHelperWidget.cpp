#include "gui/ToolTipHelperWidget.h"

#include "app/Application.h"
#include "gui/GuiManager.h"
#include "gui/Window.h"
#include "platform/Clock.h"

namespace tarn::gui {
namespace {

const platform::IClock* g_Clock = nullptr;
std::function<CBaseWindow*()> g_TopWindowSource;

std::uint32_t Now() { return platform::TickCount(g_Clock ? *g_Clock : platform::SteadyClock()); }

CBaseWindow* TopWindow() {
  if (g_TopWindowSource) return g_TopWindowSource();
  return core::g_Application ? core::g_Application->GetTopWindow() : nullptr;
}

}  // namespace

CToolTipHelperWidget::CToolTipHelperWidget()
    : CWidget(L"ToolTipHelperWidget", 0, BroadcastOnMouseMove) {
  SetFlags(FlagHidden);
}

CToolTipHelperWidget::~CToolTipHelperWidget() = default;

void CToolTipHelperWidget::SetClock(const platform::IClock* clock) { g_Clock = clock; }

void CToolTipHelperWidget::SetTopWindowSource(std::function<CBaseWindow*()> source) {
  g_TopWindowSource = std::move(source);
}

CBaseWindow* CToolTipHelperWidget::OwnerWindow() const {
  CBaseWidget* at = GetParentWidget();
  CBaseWindow* owner = nullptr;
  while (at && !owner) {
    owner = dynamic_cast<CBaseWindow*>(at);
    const auto* widget = dynamic_cast<const CWidget*>(at);
    at = widget ? widget->GetParentWidget() : nullptr;
  }
  return owner;
}

void CToolTipHelperWidget::SetParent(CBaseWidget* parent) {
  CWidget::SetParent(parent);
  SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
}

bool CToolTipHelperWidget::OnMouseMove(const misc::IntVector& point, int, bool broadcast) {
  const misc::FloatVector& size = GetSize();
  const bool inside = point.X >= 0 && point.Y >= 0 && static_cast<float>(point.X) < size.X &&
                      static_cast<float>(point.Y) < size.Y;
  if (!broadcast) {
    if (inside) {
      if (m_RestStart == 0) m_RestStart = Now();
      m_LastPoint = point;
    }
    return false;
  }
  if (inside) return false;
  if (m_Shown) {
    // The tip lives in the owner's window, which may no longer be the top one: a window opened
    // over it, or closed since, must not leave the tip standing there.
    if (auto* window = dynamic_cast<CWindow*>(OwnerWindow())) window->HideToolTip();
    m_Shown = false;
  }
  m_RestStart = 0;
  return false;
}

void CToolTipHelperWidget::DoUpdate() {
  if (!IsReachable(*this)) {
    // The owner, or a page it lies on, stopped taking input: no move will tell the helper that
    // the pointer left, so the tip goes now and none is shown for it meanwhile.
    if (m_Shown) {
      if (auto* window = dynamic_cast<CWindow*>(OwnerWindow())) window->HideToolTip();
    }
    m_RestStart = 0;
    m_Shown = false;
  } else if (m_RestStart != 0 && !m_Shown && Now() - m_RestStart > kRestTime) {
    const misc::FloatVector absolute = GetAbsPos(false);
    CBaseWindow* owner = OwnerWindow();
    if (owner && owner == TopWindow()) {
      if (auto* window = dynamic_cast<CWindow*>(owner)) {
        const misc::IntVector point = misc::IntVector(misc::FloatVector(m_LastPoint) + absolute);
        window->ShowToolTip(point + misc::IntVector(0, 30), GetText(), this);
      }
    }
    m_RestStart = 0;
    m_Shown = true;
  }
  CWidget::DoUpdate();
}

}  // namespace tarn::gui
