/*
 * Links a widget into its parent: absolute positions add offsets up the parent chain; focus, child
 * actions, layer changes and in-front requests are handed up to the parent; and anchors refit
 * offset and size after a parent resize. Each of these does nothing while no parent is set.
 */
#include "gui/Widget.h"

#include "core/SettingsGroup.h"
#include "gui/SettingsRead.h"

namespace tarn::gui {

CWidget::CWidget(std::wstring id, std::uint32_t layer, int broadcastMask)
    : CBaseWidget(std::move(id)), m_Layer(layer), m_BroadcastMask(broadcastMask) {}

CWidget::~CWidget() = default;

misc::FloatVector CWidget::GetAbsPos(bool forWindow) const {
  // Recurses up to the top parent, so the result is the sum of every offset on the way.
  return m_Parent ? m_Parent->GetAbsPos(forWindow) + GetOffset() : GetOffset();
}

void CWidget::SetChildFocused(CWidget* widget) {
  if (m_Parent) m_Parent->SetChildFocused(widget);
}

void CWidget::OnChildAction(const std::wstring& action, CWidget* sender) {
  if (m_Parent) m_Parent->OnChildAction(action, sender);
}

void CWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  CBaseWidget::Load(node, templates);
  ReadUnsignedValue(node, L"layer", m_Layer);
}

void CWidget::SetParent(CBaseWidget* parent) { m_Parent = parent; }

void CWidget::ResetParent() { m_Parent = nullptr; }

void CWidget::SetFocused(bool focused) { m_Focused = focused; }

namespace {

// One axis of the anchor rule: position and length in an old and a new parent length.
void ApplyAnchors(bool low, bool high, float oldParent, float newParent, float& pos,
                  float& length) {
  // A left anchor alone falls through every branch and keeps pos and length as they are.
  if (low && high) {
    // Both anchors keep both margins: with old parent 100, pos 10 and length 30 the right margin
    // is 60, so a new parent of 200 gives length 200 - 60 - 10 = 130.
    length = newParent - (oldParent - (pos + length)) - pos;
  } else if (high) {
    // A right anchor alone keeps the right margin and the length: the same numbers move pos to 200
    // - 60 - 30 = 110.
    pos = newParent - (oldParent - (pos + length)) - length;
  } else if (!low && oldParent != 0.0f) {
    // Proportional; a parent that had no length gives no ratio, so nothing changes.
    const float ratio = newParent / oldParent;
    pos *= ratio;
    length *= ratio;
  }
}

}  // namespace

void CWidget::OnParentResize(float oldWidth, float oldHeight) {
  // The new size is read from the parent, so the parent must already hold its new size when this
  // runs.
  if (!m_Parent) return;
  const misc::FloatVector parentSize = m_Parent->GetSize();
  misc::FloatVector offset = GetOffset();
  misc::FloatVector size = GetSize();
  ApplyAnchors(m_Anchors & AnchorLeft, m_Anchors & AnchorRight, oldWidth, parentSize.X, offset.X,
               size.X);
  ApplyAnchors(m_Anchors & AnchorTop, m_Anchors & AnchorBottom, oldHeight, parentSize.Y, offset.Y,
               size.Y);
  // Only changed values are set, so an axis that stays put makes no SetOffset or SetSize call.
  if (offset != GetOffset()) SetOffset(offset.X, offset.Y);
  if (size != GetSize()) SetSize(size.X, size.Y);
}

void CWidget::SetLayer(std::uint32_t layer) {
  m_Layer = layer;
  if (m_Parent) m_Parent->OnChildLayerChanged(this);
}

void CWidget::LayInFront(CWidget* other) {
  if (m_Parent) m_Parent->LayChildWidgetInFront(this, other);
}

bool IsReachable(const CWidget& widget) {
  for (const CBaseWidget* at = &widget; at;) {
    if (!IsRoutable(*at)) return false;
    const auto* child = dynamic_cast<const CWidget*>(at);
    // The walk stops after the first ancestor that is not a CWidget, though that ancestor has
    // still been checked by IsRoutable.
    at = child ? child->GetParentWidget() : nullptr;
  }
  return true;
}

int CWidget::GetChildrenBroadcastMask() const {
  int mask = m_BroadcastMask;
  for (auto it = GetWidgets(); !it.IsEnd(); it.Next()) mask |= it.Get()->GetChildrenBroadcastMask();
  return mask;
}

}  // namespace tarn::gui
