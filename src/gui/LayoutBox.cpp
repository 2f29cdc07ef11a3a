/*
 * Builds the layout-box tree from settings nodes and runs the layout passes over it. Load reads a
 * node's keys, then LoadChildren and LoadChildElement make an ownerless box for each vbox, hbox or
 * spacer element and a widget for each widget element. Widgets found anywhere in the node, nested
 * boxes included, are added to the widget passed in, while the boxes nest as the elements do. A
 * file-wide stack of the groups being loaded caps the nesting and stops a group from being built
 * inside itself. Sum gathers a row's totals over the non-absolute children for Fit, CalcMinSize,
 * ResizeChildren and Place; an owned box reads its size and insets from its widget, an ownerless
 * one keeps its own.
 */
#include "gui/LayoutBox.h"

#include <algorithm>
#include <vector>

#include "core/SettingsGroup.h"
#include "gui/SettingsRead.h"
#include "gui/WidgetFactory.h"
#include "gui/Window.h"
#include "log/Format.h"
#include "log/SubSystemLogClient.h"

namespace tarn::gui {
namespace {

// Nesting deeper than this is taken for a malformed file and not built.
constexpr int kMaxNesting = 64;

// The groups being loaded now, outermost first, over every box (main thread only). A template
// is loaded as the node of a control's part, so a template whose children use it again would
// build itself without end.
std::vector<const core::CSettingsGroup*> g_Loading;

// Pushes a group on construction and pops it on destruction, so the stack stays balanced on every
// way out of LoadChildren, an exception included; copying is deleted because a copy would pop a
// second time.
class CLoadingGuard {
 public:
  explicit CLoadingGuard(const core::CSettingsGroup& node) { g_Loading.push_back(&node); }
  ~CLoadingGuard() { g_Loading.pop_back(); }
  CLoadingGuard(const CLoadingGuard&) = delete;
  CLoadingGuard& operator=(const CLoadingGuard&) = delete;
};

// Compares addresses, not contents: two groups with equal text at different places in the settings
// count as different nodes.
bool IsLoading(const core::CSettingsGroup& node) {
  return std::find(g_Loading.begin(), g_Loading.end(), &node) != g_Loading.end();
}

// Adapter for Sum that ignores the index and takes each child's present size; GetSize is not const
// because an owned box refreshes its cached size from its widget.
misc::FloatVector CurrentSize(CBaseWidget::CLayoutBox& box, std::size_t) { return box.GetSize(); }

misc::FloatVector MaxPerComponent(const misc::FloatVector& a, const misc::FloatVector& b) {
  return {std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

}  // namespace

using CLayoutBox = CBaseWidget::CLayoutBox;

CLayoutBox::CLayoutBox(CBaseWidget* owner) : m_Owner(owner) {}

// Marking the box absolute makes its parent's Sum, ResizeChildren and Place skip it, so a box
// still in a parent's list after its widget is gone adds nothing to that row.
void CLayoutBox::DetachOwner() {
  m_Owner = nullptr;
  m_Absolute = true;
}

void CLayoutBox::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates,
                      CBaseWidget& widget) {
  // Missing keys leave 0, and SetMinSize only raises the minimum, so an absent width or height
  // keeps the minimum already set.
  float width = 0, height = 0;
  ReadFloatValue(node, L"width", width);
  ReadFloatValue(node, L"height", height);
  SetMinSize(width, height);
  node.ReadBool(L"abs_pos", m_Absolute);
  // Any other orient value leaves the current direction, which for a grouping box was set from its
  // element name.
  const std::wstring& orient = node.GetValue(L"orient");
  if (orient == L"horizontal") m_Horizontal = true;
  if (orient == L"vertical") m_Horizontal = false;
  ReadUnsignedValue(node, L"flex", m_Flex);
  static const wchar_t* const kAligns[] = {L"stretch", L"start", L"center", L"end"};
  static const wchar_t* const kPacks[] = {L"start", L"center", L"end"};
  // The word lists follow the Align and Pack enumerator order, so the matched index is the
  // enumerator value; an unknown word leaves the setting unchanged. Example: align "center"
  // matches index 2, AlignCenter.
  for (int i = 0; i < 4; ++i)
    if (node.GetValue(L"align") == kAligns[i]) m_Align = i;
  for (int i = 0; i < 3; ++i)
    if (node.GetValue(L"pack") == kPacks[i]) m_Pack = i;
  // SetInsets also forwards the margins to the owner, so an owned widget takes them as its own
  // insets.
  if (const core::CSettingsGroup* insets = node.GetNamedChildRef(L"insets")) {
    FloatInsets values;
    ReadFloatValue(*insets, L"left", values.Left);
    ReadFloatValue(*insets, L"top", values.Top);
    ReadFloatValue(*insets, L"right", values.Right);
    ReadFloatValue(*insets, L"bottom", values.Bottom);
    SetInsets(values);
  }
  LoadChildren(node, templates, widget);
}

void CLayoutBox::LoadChildren(const core::CSettingsGroup& node, const core::CSettingsGroup& templates,
                              CBaseWidget& widget) {
  // A node already on the stack means an element leads back to a group still being loaded; its
  // children are skipped there instead of being built again without end.
  if (IsLoading(node)) {
    CWindow::ReportDefinitionMistake(
        core::Error, misc::FormatW(L"<%s id=\"%s\">%s is used inside itself: its children are left out there",
                                   node.GetId(), node.GetValue(L"id"), CWindow::OfLoadingWindow()));
    return;
  }
  const CLoadingGuard loading(node);
  for (const core::CSettingsGroup* element = node.GetFirstChildRef(); element;
       element = element->GetNextSiblingRef())
    LoadChildElement(*element, templates, widget);
}

void CLayoutBox::LoadChildElement(const core::CSettingsGroup& element,
                                  const core::CSettingsGroup& templates, CBaseWidget& widget) {
  const std::wstring& name = element.GetId();
  // The stack holds one group per open LoadChildren, so its size is the present depth; an element
  // met at depth 64 or more is dropped together with its whole subtree.
  if (static_cast<int>(g_Loading.size()) >= kMaxNesting) {
    GetLog().LogFormat(core::Error, L"Layout nested deeper than %d levels at \"%s\"; skipped",
                       kMaxNesting, name);
    return;
  }
  if (name == L"vbox" || name == L"hbox" || name == L"spacer") {
    // Grouping boxes have no owner and keep their size themselves. A "spacer" starts vertical and
    // has no widget, so its width, height and flex only take up space; an orient key in the
    // element can still change its direction.
    auto box = std::make_shared<CLayoutBox>(nullptr);
    box->m_Horizontal = name == L"hbox";
    // The same widget is passed down, so widgets inside nested boxes are still added to the widget
    // that began the load, while their boxes nest under this box.
    box->Load(element, templates, widget);
    m_Children.push_back(std::move(box));
    return;
  }
  if (name == L"insets") return;  // read above as this box's own margins
  const WidgetPtrT child = CreateWidget(name);
  if (!child) {
    // Other elements (templates' parts, lists' lines) are read by the widget itself; a name
    // of the widget form that no type has is a mistake.
    if (name.size() > 7 && name.compare(name.size() - 7, 7, L"_widget") == 0)
      CWindow::ReportDefinitionMistake(core::Error,
                                       misc::FormatW(L"<%s id=\"%s\">%s is no widget type: it is left out", name,
                                                     element.GetValue(L"id"), CWindow::OfLoadingWindow()));
    return;
  }
  // The child's Load reads its own subtree before the child is added; only a child that has a
  // layout box joins this box's row.
  child->Load(element, templates);
  widget.AddWidget(child);
  if (child->GetLayoutBox()) m_Children.push_back(child->GetLayoutBox());
}

misc::FloatVector CLayoutBox::GetSize() {
  // An owned box re-reads its widget every time, so a size the widget set by itself is seen here.
  if (m_Owner) m_Size = m_Owner->GetSize();
  return m_Size;
}

FloatInsets CLayoutBox::GetInsets() const { return m_Owner ? m_Owner->GetInsets() : m_Insets; }

void CLayoutBox::SetInsets(const FloatInsets& insets) {
  m_Insets = insets;
  if (m_Owner) m_Owner->SetInsets(insets);
}

void CLayoutBox::SetMinSize(float width, float height) {
  // Example: minimum (10,0) and SetMinSize(5,20) give minimum (10,20); a size of (30,10) then
  // grows to (30,20), while a size already at or above the minimum is left alone.
  m_MinSize = MaxPerComponent(m_MinSize, {width, height});
  const misc::FloatVector size = GetSize();
  const misc::FloatVector target = MaxPerComponent(size, m_MinSize);
  if (target != size) Resize(target.X, target.Y);
}

void CLayoutBox::Resize(float width, float height) {
  // Any request is clamped up to the minimum. An ownerless box passes its new size straight to its
  // children; an owned box hands it to the widget and reads back what the widget accepted, which
  // can differ from the request.
  m_Size = MaxPerComponent({width, height}, m_MinSize);
  if (!m_Owner) {
    ResizeChildren();
    return;
  }
  m_Owner->SetSize(m_Size.X, m_Size.Y);
  if (m_Owner) m_Size = m_Owner->GetSize();
}

misc::FloatVector CLayoutBox::FromMainCross(float main, float cross) const {
  return m_Horizontal ? misc::FloatVector(main, cross) : misc::FloatVector(cross, main);
}

misc::FloatVector CLayoutBox::Available() {
  const misc::FloatVector size = GetSize();
  const FloatInsets insets = GetInsets();
  // Goes negative when the insets exceed the size; the flex shares and pack shifts computed from
  // it then go negative too.
  return {size.X - insets.Left - insets.Right, size.Y - insets.Top - insets.Bottom};
}

template <class SizeOf>
CLayoutBox::Totals CLayoutBox::Sum(SizeOf sizeOf) const {
  Totals totals;
  std::vector<misc::FloatVector> sizes(m_Children.size());
  for (std::size_t i = 0; i < m_Children.size(); ++i) {
    const CLayoutBox& child = *m_Children[i];
    if (child.m_Absolute) continue;
    const misc::FloatVector size = sizes[i] = sizeOf(*m_Children[i], i);
    totals.anyCounts = true;
    // Absolute children were skipped and keep a zero entry in sizes, and the second loop skips
    // them as well.
    totals.flexTotal += static_cast<float>(child.m_Flex);
    if (child.m_Flex == 0) totals.fixedLength += Main(size);
    totals.mainSum += Main(size);
    totals.crossMax = std::max(totals.crossMax, Cross(size));
  }
  for (std::size_t i = 0; i < m_Children.size(); ++i) {
    const CLayoutBox& child = *m_Children[i];
    if (child.m_Absolute || child.m_Flex == 0) continue;
    // flexibleLength is the total flexible length at which every flex child's proportional share
    // is at least its present length. Example: flex 1 at length 30 and flex 2 at length 40 give
    // flexTotal 3 and candidates 90 and 60, so 90, shared as 30 and 60.
    totals.flexibleLength = std::max(totals.flexibleLength, Main(sizes[i]) * totals.flexTotal /
                                                                static_cast<float>(child.m_Flex));
  }
  return totals;
}

void CLayoutBox::ResizeChildren() {
  // Flex children split what the fixed children leave of the main axis in proportion to flex.
  // Example: available main 200, fixed 50, flexTotal 3: a flex-2 child is asked for 100, before
  // its own minimum clamps it.
  const Totals totals = Sum(CurrentSize);
  const misc::FloatVector available = Available();
  // The loop runs over a copy so that a child's Resize, which can run widget code, cannot
  // invalidate it, and the shared pointers keep each box alive meanwhile.
  const std::vector<BoxPtrT> children = m_Children;
  for (const BoxPtrT& child : children) {
    if (child->m_Absolute) continue;
    const misc::FloatVector size = child->GetSize();
    const float cross = m_Align == AlignStretch ? Cross(available) : Cross(size);
    if (child->m_Flex > 0) {
      const float main = (Main(available) - totals.fixedLength) *
                         static_cast<float>(child->m_Flex) / totals.flexTotal;
      const misc::FloatVector target = FromMainCross(main, cross);
      child->Resize(target.X, target.Y);
    } else if (m_Align == AlignStretch) {
      const misc::FloatVector target = FromMainCross(Main(size), cross);
      child->Resize(target.X, target.Y);
    }
  }
}

void CLayoutBox::Place(float x, float y, bool root) {
  // An owned non-root box moves its widget to (x, y) and lays its children out from the widget's
  // origin; the root leaves its widget where it is and uses (x, y) as that origin. Ownerless boxes
  // pass the running coordinates on, so their children sit in the nearest owner's space.
  if (m_Owner && !root) {
    m_Owner->SetOffset(x, y);
    x = y = 0;
  }
  const Totals totals = Sum(CurrentSize);
  const misc::FloatVector available = Available();
  const FloatInsets insets = GetInsets();
  misc::FloatVector at(x + insets.Left, y + insets.Top);
  // Example: available main 100 and mainSum 60 leave 40, so PackCenter shifts the row by 20 and
  // PackEnd by 40; overflowing content makes the shift negative.
  const float freeMain = Main(available) - totals.mainSum;
  const float packShift = m_Pack == PackCenter ? freeMain * 0.5f : m_Pack == PackEnd ? freeMain : 0;
  at = at + FromMainCross(packShift, 0);
  const std::vector<BoxPtrT> children = m_Children;
  for (const BoxPtrT& child : children) {
    if (child->m_Absolute) continue;
    const misc::FloatVector size = child->GetSize();
    const float freeCross = Cross(available) - Cross(size);
    // Stretch and start both leave the child at the cross start; under stretch ResizeChildren has
    // already given it the full cross length.
    const float crossShift = m_Align == AlignCenter ? freeCross * 0.5f
                             : m_Align == AlignEnd  ? freeCross
                                                    : 0;
    const misc::FloatVector position = at + FromMainCross(0, crossShift);
    child->Place(position.X, position.Y, false);
    // Children are placed end to end with no gap; space between them comes only from spacers and
    // insets.
    at = at + FromMainCross(Main(size), 0);
  }
}

misc::FloatVector CLayoutBox::ContentSize(const Totals& totals) const {
  const FloatInsets insets = GetInsets();
  // Uses flexibleLength instead of the flex children's plain sum, so that after proportional
  // sharing no flex child falls below its present length.
  const float main = totals.flexibleLength + totals.fixedLength;
  return misc::FloatVector(insets.Left + insets.Right, insets.Top + insets.Bottom) +
         FromMainCross(main, totals.crossMax);
}

misc::FloatVector CLayoutBox::RaisedToPreferred(misc::FloatVector size) const {
  return m_Owner ? MaxPerComponent(size, m_Owner->GetPreferredSize()) : size;
}

// Children fit first so this box sums their final sizes. With counting children the box is set to
// its content, which may shrink it down to its minimum; an owned box without them only grows to
// its widget's preferred size; an ownerless empty box is left as is.
void CLayoutBox::Fit() {
  const std::vector<BoxPtrT> children = m_Children;
  for (const BoxPtrT& child : children) child->Fit();
  const Totals totals = Sum(CurrentSize);
  if (totals.anyCounts) {
    const misc::FloatVector target = RaisedToPreferred(ContentSize(totals));
    Resize(target.X, target.Y);
  } else if (m_Owner) {
    const misc::FloatVector size = GetSize();
    const misc::FloatVector target = RaisedToPreferred(size);
    if (target != size) Resize(target.X, target.Y);
  }
}

misc::FloatVector CLayoutBox::CalcMinSize() {
  // Kept in m_Children order so that Sum's index finds each child's minimum; nothing is resized
  // here.
  std::vector<misc::FloatVector> minSizes;
  minSizes.reserve(m_Children.size());
  for (const BoxPtrT& child : m_Children) minSizes.push_back(child->CalcMinSize());
  const Totals totals = Sum([&](CLayoutBox&, std::size_t i) { return minSizes[i]; });
  if (totals.anyCounts) return MaxPerComponent(RaisedToPreferred(ContentSize(totals)), m_MinSize);
  if (m_Owner) return MaxPerComponent(RaisedToPreferred(GetSize()), m_MinSize);
  return {0.0f, 0.0f};
}

void CLayoutBox::RemoveBox(const CLayoutBox* box) {
  // Matches by address and removes every occurrence at this level, then searches the remaining
  // children, so the box is taken out anywhere below this one.
  m_Children.erase(std::remove_if(m_Children.begin(), m_Children.end(),
                                  [&](const BoxPtrT& child) { return child.get() == box; }),
                   m_Children.end());
  for (const BoxPtrT& child : m_Children) child->RemoveBox(box);
}

}  // namespace tarn::gui
