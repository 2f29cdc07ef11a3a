#pragma once
// Sizes a widget from its settings node and arranges its child widgets in rows and
// columns. The boxes form a tree that mirrors the node: boxes of child widgets and pure
// grouping boxes ("vbox", "hbox", "spacer"). Layout runs in two passes: Fit sizes every box
// to its content bottom-up, Place positions the children top-down, and flexible children
// share the free length of their row or column.
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/BaseWidget.h"

namespace tarn::gui {

class CBaseWidget::CLayoutBox {
 public:
  using BoxPtrT = std::shared_ptr<CLayoutBox>;

  enum Pack : int { PackStart = 0, PackCenter = 1, PackEnd = 2 };
  enum Align : int { AlignStretch = 0, AlignStart = 1, AlignCenter = 2, AlignEnd = 3 };

  explicit CLayoutBox(CBaseWidget* owner);

  // Reads the node's size and layout keys and builds the child boxes and widgets; the
  // widgets are added to widget, whose Load started the load.
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates,
            CBaseWidget& widget);

  misc::FloatVector GetSize();
  FloatInsets GetInsets() const;
  void SetInsets(const FloatInsets& insets);
  const misc::FloatVector& GetMinSize() const { return m_MinSize; }
  // Raises the minimum size (it never decreases) and grows the box to it.
  void SetMinSize(float width, float height);
  void Resize(float width, float height);
  void ResizeChildren();
  void Place(float x, float y, bool root);
  void Fit();
  misc::FloatVector CalcMinSize();
  void RemoveBox(const CLayoutBox* box);
  void SetOrient(bool horizontal) { m_Horizontal = horizontal; }

  bool IsHorizontal() const { return m_Horizontal; }
  bool IsAbsolute() const { return m_Absolute; }
  void SetAbsolute(bool absolute) { m_Absolute = absolute; }
  int GetPack() const { return m_Pack; }
  void SetPack(int pack) { m_Pack = pack; }
  int GetAlign() const { return m_Align; }
  void SetAlign(int align) { m_Align = align; }
  std::uint32_t GetFlex() const { return m_Flex; }
  void SetFlex(std::uint32_t flex) { m_Flex = flex; }
  CBaseWidget* GetOwner() const { return m_Owner; }
  const std::vector<BoxPtrT>& GetChildren() const { return m_Children; }
  void AddChild(BoxPtrT box) { m_Children.push_back(std::move(box)); }
  void RemoveChildBoxes() { m_Children.clear(); }

  // The owner is destroyed: the box stops reaching it and no longer takes part in its
  // parent's layout.
  void DetachOwner();

 private:
  struct Totals {
    float flexTotal = 0;
    float fixedLength = 0;
    float mainSum = 0;
    float crossMax = 0;
    float flexibleLength = 0;
    bool anyCounts = false;
  };

  // The node's elements, unless the node is being loaded already (a template used inside itself).
  void LoadChildren(const core::CSettingsGroup& node, const core::CSettingsGroup& templates, CBaseWidget& widget);
  void LoadChildElement(const core::CSettingsGroup& element, const core::CSettingsGroup& templates,
                        CBaseWidget& widget);
  float Main(const misc::FloatVector& v) const { return m_Horizontal ? v.X : v.Y; }
  float Cross(const misc::FloatVector& v) const { return m_Horizontal ? v.Y : v.X; }
  misc::FloatVector FromMainCross(float main, float cross) const;
  misc::FloatVector Available();
  // Sums over the counting children, with sizeOf giving each child's size.
  template <class SizeOf>
  Totals Sum(SizeOf sizeOf) const;
  misc::FloatVector ContentSize(const Totals& totals) const;
  misc::FloatVector RaisedToPreferred(misc::FloatVector size) const;

  CBaseWidget* m_Owner;
  std::vector<BoxPtrT> m_Children;
  misc::FloatVector m_Size;
  misc::FloatVector m_MinSize;
  bool m_Horizontal = true;
  bool m_Absolute = false;
  int m_Pack = PackStart;
  int m_Align = AlignStretch;
  std::uint32_t m_Flex = 0;
  FloatInsets m_Insets;
};

}  // namespace tarn::gui
