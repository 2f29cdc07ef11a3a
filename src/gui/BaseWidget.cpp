/*
 * Base behaviour of widgets: a child list kept in descending layer order, a layout box, effects,
 * and an offset and rotation placing the widget in its parent. Update removes children marked
 * dead, runs effects, updates the children and then DoUpdate, and re-sorts when a layer changed.
 * Draw sets transform, color and clip, wraps DoDraw in the effects, and DoDraw paints children
 * back to front. Key events go to each child that asks for them; mouse events go to the front-most
 * child under the point, or when broadcast, to each child that asks.
 */
#include "gui/BaseWidget.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "app/Application.h"
#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/KeepAlive.h"
#include "gui/LayoutBox.h"
#include "gui/SettingsRead.h"
#include "gui/ToolTipHelperWidget.h"
#include "gui/Widget.h"
#include "log/SubSystemLogClient.h"
#include "misc/NumberCast.h"

namespace tarn::gui {
namespace {

// Adds or subtracts one half by sign before converting, so that halves round away from zero.
int RoundHalfAway(float value) {
  return misc::NumberCast<int>(value > 0.0f ? value + 0.5f : value - 0.5f);
}

misc::IntVector RoundVector(const misc::FloatVector& v) {
  return {RoundHalfAway(v.X), RoundHalfAway(v.Y)};
}

// "debug_render" of the application's "settings" group, read at the first draw.
bool IsDebugRender() {
  // A function-local static: the setting is read once and stays false if no application exists at
  // the first call.
  static const bool debugRender =
      core::g_Application &&
      core::g_Application->GetSettings().GetChild(L"settings").GetBool(L"debug_render");
  return debugRender;
}

// A widget may still be listed here while another widget is its parent; only children whose parent
// is this one are reset, resized or routed to.
bool IsChildOf(const CWidget& child, const CBaseWidget* parent) {
  return child.GetParentWidget() == parent;
}

}  // namespace

CBaseWidget::CBaseWidget(std::wstring id) : m_Id(std::move(id)) {}

// Children and boxes may outlive this widget, so each drops its link back: children still parented
// here lose their parent, and the current and still-alive former boxes detach their owner.
CBaseWidget::~CBaseWidget() {
  for (const WidgetPtrT& child : m_Children) {
    if (IsChildOf(*child, this)) child->ResetParent();
  }
  if (m_LayoutBox) m_LayoutBox->DetachOwner();
  for (const std::weak_ptr<CLayoutBox>& former : m_FormerBoxes) {
    if (const std::shared_ptr<CLayoutBox> box = former.lock()) box->DetachOwner();
  }
}

void CBaseWidget::SetOffset(float x, float y) { m_Offset = {x, y}; }

void CBaseWidget::SetSize(float width, float height) {
  const misc::FloatVector old = m_Size;
  m_Size = {width, height};
  // The box is resized and placed even when the size is unchanged; children hear of it only on a
  // change, and they are given the old size.
  if (m_LayoutBox) {
    // The box may be replaced while it works (a widget reloading itself); keep it alive.
    const std::shared_ptr<CLayoutBox> box = m_LayoutBox;
    box->ResizeChildren();
    box->Place(0, 0, true);
  }
  if (old == m_Size) return;
  const ChildrenT children = m_Children;
  for (const WidgetPtrT& child : children) {
    if (IsChildOf(*child, this)) child->OnParentResize(old.X, old.Y);
  }
}

misc::FloatVector CBaseWidget::GetPreferredSize() const { return {0.0f, 0.0f}; }

void CBaseWidget::SetRotation(const misc::Matrix<float>& rotation) { m_Rotation = rotation; }

void CBaseWidget::SetColor(const graphics::Color& color) { m_Color = color; }

void CBaseWidget::SetChildFocused(CWidget*) {}

void CBaseWidget::OnChildAction(const std::wstring&, CWidget*) {}

void CBaseWidget::OnChildLayerChanged(CWidget*) { m_ChildrenUnsorted = true; }

void CBaseWidget::OnHiddenChanged(bool) {}

void CBaseWidget::OnDisabledChanged(bool) {}

template <class Call>
void CBaseWidget::RouteKey(int bit, Call call) {
  // Keeps this widget alive if a handler removes it during the walk; the copy of the list lets
  // handlers add or remove children.
  const CKeepAlive self(*this);
  const ChildrenT children = m_Children;
  for (const WidgetPtrT& child : children) {
    if (!IsChildOf(*child, this) || !IsRoutable(*child)) continue;
    // A child gets the key only if its children-broadcast mask holds the bit; the children's
    // answers are ignored.
    if ((child->GetChildrenBroadcastMask() & bit) == 0) continue;
    call(*child);
  }
}

// call (child, point in the child's coordinates, bypass the child's override) -> handled.
template <class Call>
bool CBaseWidget::RouteMouse(int bit, const misc::IntVector& point, bool broadcast, Call call) {
  const CKeepAlive self(*this);
  const ChildrenT children = m_Children;
  bool handled = false;
  for (const WidgetPtrT& child : children) {
    if (!IsChildOf(*child, this) || !IsRoutable(*child)) continue;
    // Hit-testing runs front to back: the point, in this widget's coordinates, is checked against
    // the child's polygon in the same coordinates, and the first child that handles it ends the
    // walk.
    if (!broadcast) {
      if (!child->GetPoly().IsContains(misc::FloatVector(point)) || !IsReachableAt(*child, point)) continue;
      if (call(*child, child->AdaptPos(point), false)) return true;
      continue;
    }
    if ((child->GetChildrenBroadcastMask() & bit) == 0) continue;
    // A broadcast reaches every child with the bit in its children-broadcast mask; a child without
    // the bit in its own mask is passed bypass, so only the base routing runs on to its children.
    // The result is true if any child handled it.
    const bool own = (child->GetBroadcastMask() & bit) != 0;
    if (call(*child, child->AdaptPos(point), !own)) handled = true;
  }
  return handled;
}

// Lets derived widgets refuse a hit inside a child's polygon; the default accepts every point.
bool CBaseWidget::IsReachableAt(const CWidget&, const misc::IntVector&) const { return true; }

bool CBaseWidget::OnChar(wchar_t ch, int modifiers, int keyData, bool) {
  RouteKey(CWidget::BroadcastOnChar,
           [&](CWidget& child) { child.OnChar(ch, modifiers, keyData, true); });
  // Key events pass down as broadcasts and are never reported handled here.
  return false;
}

bool CBaseWidget::OnKeyDown(int key, int modifiers, int keyData, bool) {
  RouteKey(CWidget::BroadcastOnKeyDown,
           [&](CWidget& child) { child.OnKeyDown(key, modifiers, keyData, true); });
  return false;
}

bool CBaseWidget::OnKeyUp(int key, int modifiers, int keyData, bool) {
  RouteKey(CWidget::BroadcastOnKeyUp,
           [&](CWidget& child) { child.OnKeyUp(key, modifiers, keyData, true); });
  return false;
}

bool CBaseWidget::OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) {
  return RouteMouse(CWidget::BroadcastOnMouseMove, point, broadcast,
                    [&](CWidget& child, const misc::IntVector& p, bool bypass) {
                      // The qualified call skips the child's override and runs only the base
                      // routing.
                      return bypass ? child.CBaseWidget::OnMouseMove(p, modifiers, broadcast)
                                    : child.OnMouseMove(p, modifiers, broadcast);
                    });
}

bool CBaseWidget::OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                              bool broadcast) {
  return RouteMouse(CWidget::BroadcastOnMouseDown, point, broadcast,
                    [&](CWidget& child, const misc::IntVector& p, bool bypass) {
                      return bypass
                                 ? child.CBaseWidget::OnMouseDown(p, button, modifiers, broadcast)
                                 : child.OnMouseDown(p, button, modifiers, broadcast);
                    });
}

bool CBaseWidget::OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                            bool broadcast) {
  return RouteMouse(CWidget::BroadcastOnMouseUp, point, broadcast,
                    [&](CWidget& child, const misc::IntVector& p, bool bypass) {
                      return bypass ? child.CBaseWidget::OnMouseUp(p, button, modifiers, broadcast)
                                    : child.OnMouseUp(p, button, modifiers, broadcast);
                    });
}

bool CBaseWidget::OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) {
  return RouteMouse(CWidget::BroadcastOnDoubleClick, point, broadcast,
                    [&](CWidget& child, const misc::IntVector& p, bool bypass) {
                      return bypass ? child.CBaseWidget::OnDoubleClick(p, modifiers, broadcast)
                                    : child.OnDoubleClick(p, modifiers, broadcast);
                    });
}

bool CBaseWidget::OnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                               bool broadcast) {
  return RouteMouse(CWidget::BroadcastOnMouseWheel, point, broadcast,
                    [&](CWidget& child, const misc::IntVector& p, bool bypass) {
                      return bypass
                                 ? child.CBaseWidget::OnMouseWheel(p, steps, modifiers, broadcast)
                                 : child.OnMouseWheel(p, steps, modifiers, broadcast);
                    });
}

void CBaseWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  node.ReadString(L"id", m_Id);
  ReadFloatValue(node, L"x", m_Offset.X);
  ReadFloatValue(node, L"y", m_Offset.Y);
  ReadColorValue(node, L"color", m_Color);
  // A fresh box replaces the current one, which stays reachable as a former box; the box loads
  // after the widget's own values.
  auto box = std::make_shared<CLayoutBox>(this);
  ReplaceLayoutBox(box);
  box->Load(node, templates, *this);
  const std::wstring& toolTip = node.GetValue(L"tool_tip_text");
  if (toolTip.empty()) return;
  // The tool tip helper is a child at the origin, given the widget's size as it stands once the
  // box has loaded.
  boost::intrusive_ptr<CToolTipHelperWidget> helper(new CToolTipHelperWidget);
  helper->SetText(toolTip);
  helper->SetOffset(0, 0);
  helper->SetSize(m_Size.X, m_Size.Y);
  AddWidget(helper);
}

void CBaseWidget::ReplaceLayoutBox(std::shared_ptr<CLayoutBox> box) {
  // Expired former boxes are pruned first so the list does not grow with each reload; the replaced
  // box is held only weakly.
  m_FormerBoxes.erase(std::remove_if(m_FormerBoxes.begin(), m_FormerBoxes.end(),
                                     [](const std::weak_ptr<CLayoutBox>& b) { return b.expired(); }),
                      m_FormerBoxes.end());
  if (m_LayoutBox) m_FormerBoxes.push_back(m_LayoutBox);
  m_LayoutBox = std::move(box);
}

// Takes this widget's current and still-alive former boxes out of the given box;
// RemoveDeadChildren passes its own box when a child dies.
void CBaseWidget::RemoveBoxesFrom(CLayoutBox& box) const {
  if (m_LayoutBox) box.RemoveBox(m_LayoutBox.get());
  for (const std::weak_ptr<CLayoutBox>& former : m_FormerBoxes) {
    if (const std::shared_ptr<CLayoutBox> held = former.lock()) box.RemoveBox(held.get());
  }
}

void CBaseWidget::DoDraw(graphics::CRenderer& renderer) {
  if (IsDebugRender()) {
    // Debug outline: each corner is joined to the one before it, giving four edges.
    const misc::Poly4 rect = misc::Poly4FromRect({0.0f, 0.0f, m_Size.X, m_Size.Y});
    for (std::size_t i = 0; i < 4; ++i)
      renderer.RenderLine(rect.Points[i], rect.Points[(i + 3) % 4], m_Color);
  }
  // By index, bottom-most first: an effect or a script that changes the list while it
  // draws never leaves this walk with a dangling position.
  for (std::size_t i = m_Children.size(); i-- > 0;) {
    // Drawing may shrink the list, so an index past its end is skipped; the copied pointer holds
    // the child while it draws.
    if (i >= m_Children.size()) continue;
    const WidgetPtrT child = m_Children[i];
    if ((child->GetFlags() & FlagHidden) == 0) child->Draw(renderer);
  }
}

void CBaseWidget::DoUpdate() {}

void CBaseWidget::SetFlags(int flags) {
  // Hooks run only for a bit that changes and before m_Flags is stored, so during them the widget
  // still reports its old flags.
  if ((flags ^ m_Flags) & FlagHidden) OnHiddenChanged((flags & FlagHidden) != 0);
  if ((flags ^ m_Flags) & FlagDisabled) OnDisabledChanged((flags & FlagDisabled) != 0);
  m_Flags = flags;
}

misc::Poly4 CBaseWidget::GetPoly() const {
  // The local rectangle is rotated and then shifted by the offset, which gives the outline in the
  // parent's coordinates.
  return misc::Poly4FromRect({0.0f, 0.0f, m_Size.X, m_Size.Y}) * m_Rotation + m_Offset;
}

misc::IntVector CBaseWidget::AdaptPos(const misc::IntVector& point) const {
  // The inverse of GetPoly's mapping: with offset (10,20) and no rotation, parent point (15,25)
  // becomes (5,5); ToParentPos maps back.
  return RoundVector((misc::FloatVector(point) - m_Offset) * misc::MatrixInvert(m_Rotation));
}

misc::IntVector CBaseWidget::ToParentPos(const misc::IntVector& point) const {
  return RoundVector(misc::FloatVector(point) * m_Rotation + m_Offset);
}

bool CBaseWidget::SubtreeHolds(const CBaseWidget* widget) const {
  // An iterative depth-first search that counts this widget itself as part of its subtree.
  std::vector<const CBaseWidget*> pending{this};
  // A widget under two parents is reached twice; it is searched once.
  std::unordered_set<const CBaseWidget*> seen{this};
  while (!pending.empty()) {
    const CBaseWidget* at = pending.back();
    pending.pop_back();
    if (at == widget) return true;
    for (const WidgetPtrT& child : at->m_Children) {
      if (seen.insert(child.get()).second) pending.push_back(child.get());
    }
  }
  return false;
}

void CBaseWidget::AddWidget(const WidgetPtrT& child) {
  // Null and already listed children are ignored; refusing a widget whose subtree holds this one
  // keeps the tree free of cycles.
  if (!child || std::find(m_Children.begin(), m_Children.end(), child) != m_Children.end()) return;
  if (child->SubtreeHolds(this)) {
    GetLog().LogFormat(core::Error, L"Widget \"%s\" cannot become a child of its own subtree",
                       child->GetId());
    return;
  }
  if (child->GetLayer() == CWidget::LayerTop) {
    // A LayerTop child takes the layer of the first sibling not always on top, which is the
    // highest ordinary layer in the descending list, or 1 when there is none.
    std::uint32_t layer = 1;
    for (const WidgetPtrT& sibling : m_Children) {
      if (sibling->GetLayer() != CWidget::LayerAlwaysOnTop) {
        layer = sibling->GetLayer();
        break;
      }
    }
    child->SetLayer(layer);
  }
  // A widget removed before (and erased by its old parent) still carries the dead mark; adding
  // it again brings it back rather than having it erased at the next update.
  if (!child->GetParentWidget()) child->RemFlags(FlagDead);
  // Inserting before the first child whose layer is not higher keeps the descending order and puts
  // the newcomer in front of its equals.
  const auto place = std::find_if(m_Children.begin(), m_Children.end(), [&](const WidgetPtrT& w) {
    return w->GetLayer() <= child->GetLayer();
  });
  m_Children.insert(place, child);
  child->SetParent(this);
}

bool CBaseWidget::RemoveWidget(const CWidget* child) {
  // Only marks the child; RemoveDeadChildren erases it at this widget's next Update, so the list
  // does not change under a running walk.
  if (!child || child->GetParentWidget() != this) return false;
  const_cast<CWidget*>(child)->AddFlags(FlagDead);
  return true;
}

void CBaseWidget::RemoveAllWidgets() {
  ChildrenT children;
  // Swapping empties the list before any parent is reset.
  children.swap(m_Children);
  for (const WidgetPtrT& child : children) {
    if (IsChildOf(*child, this)) child->ResetParent();
  }
  // The children's boxes go with them; the box itself stays in the parent's tree.
  if (m_LayoutBox) m_LayoutBox->RemoveChildBoxes();
  ReplaceLayoutBox(nullptr);
}

WidgetPtrT CBaseWidget::GetWidget(const std::wstring& id, bool recursive) const {
  // Direct children are checked before any grandchild; deeper levels are then searched child by
  // child, front to back.
  for (const WidgetPtrT& child : m_Children) {
    if (child->GetId() == id) return child;
  }
  if (!recursive) return nullptr;
  for (const WidgetPtrT& child : m_Children) {
    if (WidgetPtrT found = child->GetWidget(id, true)) return found;
  }
  return nullptr;
}

void CBaseWidget::LayChildWidgetInFront(CWidget* a, CWidget* b) {
  if (!a || !b || a == b) return;
  const auto isA = [&](const WidgetPtrT& w) { return w.get() == a; };
  const auto isB = [&](const WidgetPtrT& w) { return w.get() == b; };
  if (std::none_of(m_Children.begin(), m_Children.end(), isA) ||
      std::none_of(m_Children.begin(), m_Children.end(), isB))
    return;
  // keep holds a while it is erased and reinserted. Placed just before b with b's layer, a is
  // drawn after b and so over it, and the stable sort keeps that order.
  const WidgetPtrT keep(a);
  a->SetLayer(b->GetLayer());
  m_Children.erase(std::find_if(m_Children.begin(), m_Children.end(), isA));
  m_Children.insert(std::find_if(m_Children.begin(), m_Children.end(), isB), keep);
}

void CBaseWidget::AddEffect(const EffectPtrT& effect) {
  if (!effect) return;
  m_Effects.push_back(effect);
  effect->InitWidget(*this);
}

void CBaseWidget::Draw(graphics::CRenderer& renderer) {
  const CKeepAlive self(*this);
  graphics::CRenderer::CStateGuard guard(renderer);
  misc::FloatVector offset = m_Offset;
  // Unless FlagDrawFloatRect is set, the offset is truncated to whole pixels; rotation applies
  // first, then translation, as in GetPoly.
  if ((m_Flags & FlagDrawFloatRect) == 0) offset = {std::trunc(offset.X), std::trunc(offset.Y)};
  renderer.ApplyMatrix(m_Rotation * misc::MatrixTranslation(offset.X, offset.Y));
  // The widget's color multiplies the color its parents set; the state guard restores the
  // renderer's state on return.
  renderer.SetColor(renderer.GetColor() * m_Color);
  if (m_Flags & FlagClipDraw)
    renderer.SetClipPoly(misc::Poly4FromRect({0.0f, 0.0f, m_Size.X, m_Size.Y}));
  // Effects run from a copy, BeginDraw and EndDraw in the same order, around this widget's drawing
  // and its children's.
  const EffectsT effects = m_Effects;
  for (const EffectPtrT& effect : effects) effect->BeginDraw(*this, renderer);
  DoDraw(renderer);
  for (const EffectPtrT& effect : effects) effect->EndDraw(*this, renderer);
}

void CBaseWidget::RemoveDeadChildren() {
  const auto isAlive = [](const WidgetPtrT& w) { return (w->GetFlags() & FlagDead) == 0; };
  // Runs every frame for every widget: a partition would allocate even with nothing to remove.
  if (std::all_of(m_Children.begin(), m_Children.end(), isAlive)) return;
  ChildrenT dead;
  // stable_partition keeps living children in layer order; the dead move to a local list so they
  // live until their parent is reset and their boxes leave this widget's box.
  auto alive = std::stable_partition(m_Children.begin(), m_Children.end(), isAlive);
  dead.assign(std::make_move_iterator(alive), std::make_move_iterator(m_Children.end()));
  m_Children.erase(alive, m_Children.end());
  for (const WidgetPtrT& child : dead) {
    if (IsChildOf(*child, this)) child->ResetParent();
    if (m_LayoutBox) static_cast<const CBaseWidget&>(*child).RemoveBoxesFrom(*m_LayoutBox);
  }
}

void CBaseWidget::Update() {
  const CKeepAlive self(*this);
  // Dead children go first, then effects, then children still parented here, then DoUpdate, which
  // a disabled widget skips while its children still update, and last the layer sort.
  RemoveDeadChildren();
  UpdateEffects();
  const ChildrenT children = m_Children;
  for (const WidgetPtrT& child : children) {
    if (IsChildOf(*child, this)) child->Update();
  }
  if ((m_Flags & FlagDisabled) == 0) DoUpdate();
  SortChildren(false);
}

void CBaseWidget::UpdateEffects() {
  // Dead effects are dropped before the rest update from a copy, so UpdateWidget may add effects.
  m_Effects.erase(std::remove_if(m_Effects.begin(), m_Effects.end(),
                                 [](const EffectPtrT& e) { return e->IsDead(); }),
                  m_Effects.end());
  const EffectsT effects = m_Effects;
  for (const EffectPtrT& effect : effects) effect->UpdateWidget(*this);
}

void CBaseWidget::SortChildren(bool force) {
  if (!force && !m_ChildrenUnsorted) return;
  // Sorts by descending layer and is stable, so equal layers keep their order and the front-most
  // child stays first.
  std::stable_sort(
      m_Children.begin(), m_Children.end(),
      [](const WidgetPtrT& a, const WidgetPtrT& b) { return a->GetLayer() > b->GetLayer(); });
  m_ChildrenUnsorted = false;
}

void CBaseWidget::UpdateLayout() {
  // The local copy keeps the box alive if fitting or placing replaces it; Fit runs before Place,
  // while UpdateLayoutOffsets only places.
  if (const std::shared_ptr<CLayoutBox> box = m_LayoutBox) {
    box->Fit();
    box->Place(0, 0, true);
  }
}

void CBaseWidget::UpdateLayoutOffsets() {
  if (const std::shared_ptr<CLayoutBox> box = m_LayoutBox) box->Place(0, 0, true);
}

}  // namespace tarn::gui
