#pragma once
// A widget that lives inside a parent: the parent link, the layer that orders it among its
// siblings, the mask of input events broadcast to it, its anchors and a focus flag.
#include <cstdint>

#include "gui/BaseWidget.h"

namespace tarn::gui {

class CWidget : public CBaseWidget {
 public:
  // Layers: 0 joins the top-most ordinary layer when added; the highest is always on top.
  static constexpr std::uint32_t LayerTop = 0;
  static constexpr std::uint32_t LayerAlwaysOnTop = 0xFFFFFFFFu;

  static constexpr int AnchorLeft = 1;
  static constexpr int AnchorRight = 2;
  static constexpr int AnchorTop = 4;
  static constexpr int AnchorBottom = 8;

  // Broadcast mask bits.
  static constexpr int BroadcastOnChar = 1;
  static constexpr int BroadcastOnKeyDown = 2;
  static constexpr int BroadcastOnKeyUp = 4;
  static constexpr int BroadcastOnMouseMove = 8;
  static constexpr int BroadcastOnMouseDrag = 16;
  static constexpr int BroadcastOnMouseDown = 32;
  static constexpr int BroadcastOnMouseUp = 64;
  static constexpr int BroadcastOnDoubleClick = 128;
  static constexpr int BroadcastOnMouseWheel = 256;

  CWidget(std::wstring id, std::uint32_t layer, int broadcastMask);
  ~CWidget() override;

  misc::FloatVector GetAbsPos(bool forWindow) const override;
  void SetChildFocused(CWidget* widget) override;
  void OnChildAction(const std::wstring& action, CWidget* sender) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

  virtual void SetParent(CBaseWidget* parent);
  virtual void ResetParent();
  virtual void SetFocused(bool focused);
  virtual void OnParentResize(float oldWidth, float oldHeight);

  CBaseWidget* GetParentWidget() const { return m_Parent; }
  std::uint32_t GetLayer() const { return m_Layer; }
  void SetLayer(std::uint32_t layer);
  void LayInFront(CWidget* other);
  bool IsFocused() const { return m_Focused; }
  int GetBroadcastMask() const { return m_BroadcastMask; }
  // The own mask OR'ed with those of the whole subtree.
  int GetChildrenBroadcastMask() const;
  int GetAnchors() const { return m_Anchors; }
  void SetAnchors(int anchors) { m_Anchors = anchors; }

 private:
  CBaseWidget* m_Parent = nullptr;
  std::uint32_t m_Layer;
  int m_BroadcastMask;
  int m_Anchors = AnchorLeft | AnchorTop;
  bool m_Focused = false;
};

// Whether the routing of its window reaches the widget: it and every widget above it are
// neither disabled nor dead (a control on a tab page that is not shown is not reached).
bool IsReachable(const CWidget& widget);

}  // namespace tarn::gui
