#pragma once
// The root class of the widget tree: geometry, colour, flags, ordered children, a layout
// box, effects, drawing, the per-frame update, loading and the routing of input.
//
// Children are held by intrusive pointers in descending order of layer (the first is the
// top-most). Every walk over the children or the effects that calls out to other code
// walks a snapshot of intrusive pointers, so a handler may add, remove or drop widgets
// (itself included) without leaving the walk with a dangling position; a child that left
// this widget during the walk is not called any more.
#include <boost/intrusive_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "gui/Effect.h"
#include "gui/Insets.h"
#include "misc/GenericIterator.h"
#include "misc/Matrix.h"
#include "misc/Poly.h"
#include "misc/RefCountedObj.h"
#include "misc/Vector.h"

namespace tarn::core {
class CSettingsGroup;
}

namespace tarn::gui {

class CWidget;
using WidgetPtrT = boost::intrusive_ptr<CWidget>;
using EffectPtrT = boost::intrusive_ptr<CEffect>;

class CBaseWidget : public misc::CRefCountedObj {
 public:
  class CLayoutBox;
  using ChildrenT = std::vector<WidgetPtrT>;
  using EffectsT = std::vector<EffectPtrT>;

  // Flag bits.
  static constexpr int FlagHidden = 1;
  static constexpr int FlagDisabled = 2;
  static constexpr int FlagClipDraw = 4;
  static constexpr int FlagDead = 8;
  static constexpr int FlagDrawFloatRect = 16;

  // Key modifier bits.
  static constexpr int ShiftPressed = 1;
  static constexpr int ControlPressed = 2;
  static constexpr int AltPressed = 4;

  enum MouseButtons : int { LeftButton = 0, RightButton = 1, MiddleButton = 2 };

  explicit CBaseWidget(std::wstring id);
  ~CBaseWidget() override;
  CBaseWidget(const CBaseWidget&) = delete;
  CBaseWidget& operator=(const CBaseWidget&) = delete;

  virtual void SetOffset(float x, float y);
  virtual misc::FloatVector GetAbsPos(bool forWindow) const = 0;
  virtual void SetSize(float width, float height);
  virtual misc::FloatVector GetPreferredSize() const;
  virtual void SetRotation(const misc::Matrix<float>& rotation);
  virtual void SetColor(const graphics::Color& color);
  virtual void SetChildFocused(CWidget* widget);
  virtual void OnChildAction(const std::wstring& action, CWidget* sender);
  virtual void OnChildLayerChanged(CWidget* child);
  virtual void OnHiddenChanged(bool hidden);
  virtual void OnDisabledChanged(bool disabled);

  virtual bool OnChar(wchar_t ch, int modifiers, int keyData, bool broadcast);
  virtual bool OnKeyDown(int key, int modifiers, int keyData, bool broadcast);
  virtual bool OnKeyUp(int key, int modifiers, int keyData, bool broadcast);
  virtual bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast);
  virtual bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                           bool broadcast);
  virtual bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                         bool broadcast);
  virtual bool OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast);
  virtual bool OnMouseWheel(const misc::IntVector& point, int steps, int modifiers, bool broadcast);

  virtual void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates);
  virtual void DoDraw(graphics::CRenderer& renderer);
  virtual void DoUpdate();

  const std::wstring& GetId() const { return m_Id; }
  const misc::FloatVector& GetOffset() const { return m_Offset; }
  const misc::FloatVector& GetSize() const { return m_Size; }
  const graphics::Color& GetColor() const { return m_Color; }
  const misc::Matrix<float>& GetRotation() const { return m_Rotation; }
  const FloatInsets& GetInsets() const { return m_Insets; }
  void SetInsets(const FloatInsets& insets) { m_Insets = insets; }

  int GetFlags() const { return m_Flags; }
  void SetFlags(int flags);
  void AddFlags(int bits) { SetFlags(m_Flags | bits); }
  void RemFlags(int bits) { SetFlags(m_Flags & ~bits); }

  // The rectangle in the parent's coordinates.
  misc::Poly4 GetPoly() const;
  // Parent coordinates to this widget's, and back; each rounded half away from zero.
  misc::IntVector AdaptPos(const misc::IntVector& point) const;
  misc::IntVector ToParentPos(const misc::IntVector& point) const;

  void AddWidget(const WidgetPtrT& child);
  bool RemoveWidget(const CWidget* child);
  bool RemoveWidget(const WidgetPtrT& child) { return RemoveWidget(child.get()); }
  void RemoveAllWidgets();
  WidgetPtrT GetWidget(const std::wstring& id, bool recursive = false) const;
  misc::CGenericIterator<ChildrenT> GetWidgets() {
    return misc::CGenericIterator<ChildrenT>(&m_Children);
  }
  misc::CConstGenericIterator<ChildrenT> GetWidgets() const {
    return misc::CConstGenericIterator<ChildrenT>(&m_Children);
  }
  void LayChildWidgetInFront(CWidget* a, CWidget* b);

  // Erases every child marked dead now, instead of at the next update.
  void RemoveDeadChildren();

  void AddEffect(const EffectPtrT& effect);
  void RemoveAllEffects() { m_Effects.clear(); }
  misc::CConstGenericIterator<EffectsT> GetEffects() const {
    return misc::CConstGenericIterator<EffectsT>(&m_Effects);
  }

  void Draw(graphics::CRenderer& renderer);
  void Update();
  // The effects' part of Update: drops the dead ones and steps the others.
  void UpdateEffects();
  void UpdateLayout();
  void UpdateLayoutOffsets();

  const std::shared_ptr<CLayoutBox>& GetLayoutBox() const { return m_LayoutBox; }

 protected:
  // Sorts by descending layer (stable) when forced or when a child's layer changed.
  void SortChildren(bool force);
  // The base key and mouse routing over the children (overrides bypass these).
  template <class Call>
  void RouteKey(int bit, Call call);
  template <class Call>
  bool RouteMouse(int bit, const misc::IntVector& point, bool broadcast, Call call);
  // Whether the hit pass may hand an event at point (this widget's coordinates) to child, whose
  // outline holds it: a widget that covers some of its children there says no for them.
  virtual bool IsReachableAt(const CWidget& child, const misc::IntVector& point) const;

 private:
  void ReplaceLayoutBox(std::shared_ptr<CLayoutBox> box);
  // Takes this widget's boxes, present and former, out of box's tree.
  void RemoveBoxesFrom(CLayoutBox& box) const;
  // Whether widget is this widget or lies under it, down every child list: a widget added
  // to two parents lies in both lists.
  bool SubtreeHolds(const CBaseWidget* widget) const;

  std::wstring m_Id;
  misc::FloatVector m_Offset;
  misc::FloatVector m_Size;
  misc::Matrix<float> m_Rotation = misc::MatrixIdentity();
  graphics::Color m_Color;
  int m_Flags = 0;
  FloatInsets m_Insets;
  ChildrenT m_Children;
  std::shared_ptr<CLayoutBox> m_LayoutBox;
  // Boxes this widget let go of (RemoveAllWidgets, a new Load) that a parent's box tree still
  // holds: there they go on sizing and placing this widget, until it is destroyed.
  std::vector<std::weak_ptr<CLayoutBox>> m_FormerBoxes;
  bool m_ChildrenUnsorted = false;
  EffectsT m_Effects;

  friend class CWidget;
};

// Whether a widget takes part in input routing: neither disabled nor dead.
inline bool IsRoutable(const CBaseWidget& widget) {
  return (widget.GetFlags() & (CBaseWidget::FlagDisabled | CBaseWidget::FlagDead)) == 0;
}

}  // namespace tarn::gui
