/*
 * Shows a tree of nodes as rows, each with an expand mark, an icon and a text. Selection works
 * with click, shift-click and control-click, and nodes can be moved by dragging. Nodes are
 * reference-counted and linked by parent, first-child and sibling pointers under a hidden root
 * group. WalkRows visits the visible rows in order, and layout, hit-testing, drawing and scrolling
 * all place row i at i times RowHeight and indent it by depth. A handler function is asked before
 * selections and reparenting and told of additions, moves and removals; it may change the tree, so
 * callers hold node references and recheck Owns after each call. The parent widget gets
 * "selection_changed".
 */
#include "gui/TreeWidget.h"

#include <algorithm>

#include "app/ResourceManager.h"
#include "core/SettingsGroup.h"
#include "graphics/Font.h"
#include "graphics/Renderer.h"
#include "graphics/TextRender.h"
#include "gui/ControlServices.h"
#include "gui/KeepAlive.h"
#include "gui/LuaTreeEventHandler.h"
#include "gui/SettingsRead.h"
#include "gui/WidgetFactory.h"
#include "log/SubSystemLogClient.h"

namespace tarn::gui {
namespace {

using CNode = CTreeWidget::CNode;

// Lets the background stretch with the widget on every side.
constexpr int kAllAnchors =
    CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;

// Half-open test: the left and top edges are inside, the right and bottom edges are not; with X 0
// and Width 10, X 10 misses.
bool Holds(const misc::FloatRect& r, const misc::FloatVector& p) {
  return p.X >= r.X && p.X < r.X + r.Width && p.Y >= r.Y && p.Y < r.Y + r.Height;
}

// The hidden root is never drawn as a row; its group flag lets AddNode accept a null parent, since
// AddNode only adds under groups.
CNode* NewRoot() {
  CNode* root = new CNode(graphics::CImage(), std::wstring(), 0, 0);
  root->RaiseFlag(CNode::FlagGroup);
  return root;
}

// Placeholder bars with empty images, so the geometry code always has bars to query before Load
// replaces them.
ScrollPtrT NewScroll() {
  const graphics::CImage none;
  return new CScrollWidget(none, none, none, none, true, std::wstring(), 0, 0);
}

}  // namespace

// ---- nodes ----

CNode::CNode(const graphics::CImage& icon, std::wstring text, int userType, int userData)
    : m_Icon(icon), m_Text(std::move(text)), m_UserData(userData), m_UserType(userType) {}

// Clears the parent pointer of every child, because children held elsewhere would otherwise point
// into a freed node.
CNode::~CNode() {
  // Nodes that a caller still holds must not point back into freed ones.
  for (CNode* child = m_FirstChild.get(); child; child = child->m_NextSibling.get())
    child->m_Parent = nullptr;
  // The next sibling loses its back pointer to this node, which is going.
  if (m_NextSibling) m_NextSibling->m_PrevSibling = nullptr;
  // A sibling list is released one node at a time, so a long list cannot exhaust the stack.
  NodePtrT next = std::move(m_NextSibling);
  // Each node whose only owner is this loop gives up its own next link first and is then freed by
  // the reassignment, so its destructor finds no sibling to recurse into; the loop stops at the
  // first node someone else holds, and that node lives on.
  while (next && next->GetRefCount() == 1) {
    NodePtrT after = std::move(next->m_NextSibling);
    if (after) after->m_PrevSibling = nullptr;  // `next` goes now, and a caller may hold `after`
    next = std::move(after);
  }
}

// Climbs the parent chain of node; a null node gives false, which ForgetRemoved relies on for
// unset drag and anchor pointers.
bool CNode::IsAncestorOrSelfOf(const CNode* node) const {
  for (; node; node = node->m_Parent)
    if (node == this) return true;
  return false;
}

// Linear in the number of children; null for a node without children, which makes LinkAfter insert
// at the front.
CNode* CNode::LastChild() const {
  CNode* child = m_FirstChild.get();
  while (child && child->m_NextSibling) child = child->m_NextSibling.get();
  return child;
}

// The local reference keeps this node alive while the owning slot (the previous sibling's link or
// the parent's first child) is overwritten, since that slot may hold the last reference. The
// subtree below stays attached.
void CNode::Unlink() {
  const NodePtrT self(this);
  if (m_NextSibling) m_NextSibling->m_PrevSibling = m_PrevSibling;
  if (m_PrevSibling)
    m_PrevSibling->m_NextSibling = m_NextSibling;
  else if (m_Parent)
    m_Parent->m_FirstChild = m_NextSibling;
  // Dropping the next link releases this node's share of the rest of the sibling list.
  m_NextSibling = nullptr;
  m_PrevSibling = nullptr;
  m_Parent = nullptr;
}

// Expects an unlinked node; after must be a child of parent, or null to insert as first child.
// Example: children A, B and after A make the order A, this, B.
void CNode::LinkAfter(CNode* parent, CNode* after) {
  m_Parent = parent;
  m_PrevSibling = after;
  // A reference to the owning pointer itself, so the assignment below rewires the tree.
  NodePtrT& slot = after ? after->m_NextSibling : parent->m_FirstChild;
  m_NextSibling = slot;
  if (m_NextSibling) m_NextSibling->m_PrevSibling = this;
  slot = this;
}

// ---- walks ----

template <class Visitor>
void CTreeWidget::WalkRows(Visitor visitor) const {
  // Index counts visible rows from 0 and fixes each row's y; depth is 0 for the root's children.
  int index = 0, depth = 0;
  const CNode* root = m_Root.get();
  CNode* node = root->GetFirstChild();
  while (node) {
    // A visitor returning false stops the walk at once.
    if (!visitor(Row{node, index++, depth})) return;
    // Descends only into expanded nodes, so children of collapsed nodes get no row.
    if (node->m_FirstChild && node->ReadFlag(CNode::FlagExpanded)) {
      node = node->m_FirstChild.get();
      ++depth;
      continue;
    }
    // Climbs to the nearest ancestor that has a next sibling; reaching the root ends the walk, and
    // each climb undoes one level of depth.
    while (node != root && !node->m_NextSibling) {
      node = node->m_Parent;
      --depth;
    }
    node = node == root ? nullptr : node->m_NextSibling.get();
  }
}

// Preorder over first, its later siblings and all their descendants, expanded or not; the climb
// stops below first's parent. Called with a node's first child, it covers that node's whole
// subtree but not the node.
template <class Visitor>
void CTreeWidget::WalkAll(CNode* first, Visitor visitor) {
  if (!first) return;
  const CNode* top = first->m_Parent;
  CNode* node = first;
  while (node) {
    // A visitor returning false ends the walk.
    if (!visitor(*node)) return;
    if (node->m_FirstChild) {
      node = node->m_FirstChild.get();
      continue;
    }
    while (node->m_Parent != top && !node->m_NextSibling) node = node->m_Parent;
    node = node->m_NextSibling.get();
  }
}

// ---- construction and geometry ----

CTreeWidget::CTreeWidget()
    : CWidget(std::wstring(), 0, BroadcastOnMouseUp),
      m_Root(NewRoot()),
      m_HorzScroll(NewScroll()),
      m_VertScroll(NewScroll()) {}

CTreeWidget::~CTreeWidget() = default;

// Without a font every row has height 0, and DoDraw draws no rows.
float CTreeWidget::RowHeight() const { return m_Font ? static_cast<float>(m_Font->PixHeight) : 0.0f; }

float CTreeWidget::IconWidth(const CNode& node) const {
  return static_cast<float>(node.m_Icon.GetTextureSize().X);
}

float CTreeWidget::IconHeight(const CNode& node) const {
  return static_cast<float>(node.m_Icon.GetTextureSize().Y);
}

float CTreeWidget::TextWidth(const CNode& node) const {
  return m_Font ? static_cast<float>(m_Font->GetStringWidth(node.m_Text)) : 0.0f;
}

// Where content point (0, 0) lies in widget coordinates. Example: left inset 4 and horizontal
// value 30 give X -26.
misc::FloatVector CTreeWidget::ScrollOrigin() const {
  return {GetInsets().Left - m_HorzScroll->GetValue(), GetInsets().Top - m_VertScroll->GetValue()};
}

// Inverse of ScrollOrigin: widget coordinates to content coordinates.
misc::FloatVector CTreeWidget::ToContent(const misc::IntVector& point) const {
  const misc::FloatVector origin = ScrollOrigin();
  return {static_cast<float>(point.X) - origin.X, static_cast<float>(point.Y) - origin.Y};
}

// Indexes as Load fills them: 0 normal text, 1 selected text, 2 selection fill, 3 drop target.
// Unknown indexes give transparent; the static keeps the returned reference valid.
const graphics::Color& CTreeWidget::GetTreeColor(int index) const {
  static const graphics::Color none(0, 0, 0, 0);
  const auto it = m_Colors.find(index);
  return it == m_Colors.end() ? none : it->second;
}

// Room for two indents beside both bars, and at least one row in height.
misc::FloatVector CTreeWidget::GetPreferredSize() const {
  const misc::FloatVector h = m_HorzScroll->GetPreferredSize();
  const misc::FloatVector v = m_VertScroll->GetPreferredSize();
  return {2.0f * m_Indent + h.X + v.X, std::max(h.Y + v.Y, RowHeight())};
}

void CTreeWidget::SetSize(float width, float height) {
  CWidget::SetSize(width, height);
  UpdateTreeLayout();
}

// Recomputes content extent and bar ranges; every change to rows or expansion must pass here. A
// row ends at depth times indent, plus one indent for the mark column, plus icon and text width.
// Example: 10 rows of height 16 give a vertical maximum of 161.
void CTreeWidget::UpdateTreeLayout() {
  float width = 0.0f;
  int rows = 0;
  WalkRows([&](const Row& row) {
    const float end = static_cast<float>(row.depth) * m_Indent + m_Indent + IconWidth(*row.node) +
                      TextWidth(*row.node);
    width = std::max(width, end);
    ++rows;
    return true;
  });
  const FloatInsets& insets = GetInsets();
  const misc::FloatVector& size = GetSize();
  m_VertScroll->SetMaxValue(static_cast<float>(rows) * RowHeight() + 1.0f);
  // A page is the visible span, without the other bar and the insets.
  m_VertScroll->SetPageSize(size.Y - m_HorzScroll->GetSize().Y - insets.Top - insets.Bottom);
  m_HorzScroll->SetMaxValue(width + m_Indent);
  const float page = size.X - m_VertScroll->GetSize().X - insets.Left - insets.Right;
  m_HorzScroll->SetPageSize(page);
  // The horizontal buttons step half a page.
  m_HorzScroll->SetButtonValue(page / 2.0f);
  // A collapse can leave a bar past its new end, which would scroll every row out of sight.
  for (CScrollWidget* scroll : {m_VertScroll.get(), m_HorzScroll.get()}) {
    if (scroll->GetValue() > scroll->GetMaxValue() - scroll->GetPageSize()) scroll->SetValue(scroll->GetValue());
  }
  // Rows may have moved under the pointer, so a running drag re-picks its target.
  UpdateDropTarget();
}

// Scans rows in order and stops at the first row whose top is not above the point. The hit box
// covers mark column, icon and text and is one pixel taller than a row, so at height 16 a point at
// y 16 lies in row 0 and the earlier row wins; points right of the text or in the indentation
// miss.
bool CTreeWidget::RowAt(const misc::FloatVector& content, Row& row, misc::FloatRect& rect) const {
  const float height = RowHeight();
  bool found = false;
  WalkRows([&](const Row& r) {
    const float top = static_cast<float>(r.index) * height;
    if (!(content.Y > top)) return false;
    const misc::FloatRect hit(static_cast<float>(r.depth) * m_Indent, top,
                              m_Indent + IconWidth(*r.node) + TextWidth(*r.node), height + 1.0f);
    if (!Holds(hit, content)) return true;
    row = r;
    rect = hit;
    found = true;
    return false;
  });
  return found;
}

// Same lookup from widget coordinates; the found rect is moved back to widget coordinates, and a
// miss yields a null node and an empty rect.
bool CTreeWidget::FindNodeByPos(const misc::FloatVector& point, CNode*& node,
                                misc::FloatRect& rect) const {
  const misc::FloatVector origin = ScrollOrigin();
  Row row{};
  node = nullptr;
  rect = misc::FloatRect();
  if (!RowAt({point.X - origin.X, point.Y - origin.Y}, row, rect)) {
    rect = misc::FloatRect();
    return false;
  }
  node = row.node;
  rect.X += origin.X;
  rect.Y += origin.Y;
  return true;
}

// ---- events for the handler and the parent ----

bool CTreeWidget::Ask(int event, CNode* node, CNode* other) {
  if (!m_Handler) return false;
  const CKeepAlive self(*this);
  const EventHandlerT handler = m_Handler;  // the handler may replace itself
  return handler(this, event, node, other);
}

void CTreeWidget::Notify(int event, CNode* node, CNode* other) { Ask(event, node, other); }

// Without a handler every node may be selected; otherwise the handler's answer to
// EventOnNodeSelection decides.
bool CTreeWidget::Allows(CNode* node) { return !m_Handler || Ask(EventOnNodeSelection, node, nullptr); }

void CTreeWidget::SelectionChanged() {
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"selection_changed", this);
}

// Returns whether anything was selected, so callers notify the parent only on a real change; a
// null first returns false.
bool CTreeWidget::DeselectAll(CNode* first) {
  bool any = false;
  WalkAll(first, [&](CNode& node) {
    any = any || node.ReadFlag(CNode::FlagSelected);
    node.ClearFlag(CNode::FlagSelected);
    return true;
  });
  return any;
}

// ---- tree operations ----

bool CTreeWidget::Owns(const CNode* node) const {
  while (node && node->m_Parent) node = node->m_Parent;
  return node == m_Root.get();
}

// A null parent means top level; the parent must be a group in this tree. The node goes last among
// its siblings, and null is returned when it is rejected.
CNode* CTreeWidget::AddNode(const graphics::CImage& icon, const std::wstring& text, CNode* parent,
                            int userType, int userData) {
  if (!parent) parent = m_Root.get();
  if (!parent->ReadFlag(CNode::FlagGroup) || !Owns(parent)) return nullptr;
  // The local reference keeps the node alive through the handler's call.
  const NodePtrT node(new CNode(icon, text, userType, userData));
  node->LinkAfter(parent, parent->LastChild());
  UpdateTreeLayout();
  Notify(EventNodeAdded, node.get(), nullptr);
  // The handler may have removed the node again (or cleared the tree).
  return Owns(node.get()) ? node.get() : nullptr;
}

// Moves without layout or notification, which MoveNode and Drop add. After must be a child of the
// target parent, null meaning first. A move to where the node already is returns false.
bool CTreeWidget::Relink(CNode* node, CNode* newParent, CNode* after) {
  CNode* parent = newParent ? newParent : m_Root.get();
  if (!node || node == m_Root.get() || !Owns(node) || !Owns(parent)) return false;
  if (after && after->m_Parent != parent) return false;
  if (!parent->ReadFlag(CNode::FlagGroup)) return false;
  if (node->m_Parent == parent && node->m_PrevSibling == after) return false;
  // A node cannot go into its own subtree, nor after itself.
  if (node->IsAncestorOrSelfOf(parent) || after == node) return false;
  // Between Unlink and LinkAfter the tree holds no reference, so this one keeps the node alive.
  const NodePtrT keep(node);
  node->Unlink();
  node->LinkAfter(parent, after);
  return true;
}

// Asks the handler with a null parent when the target is the root, then relinks, lays out and
// reports EventNodeMoved with the old parent.
bool CTreeWidget::MoveNode(CNode* node, CNode* newParent, CNode* after) {
  if (!node) return false;
  // Both references survive tree changes the handler makes during Ask.
  const NodePtrT keep(node);
  const NodePtrT parent(newParent ? newParent : m_Root.get());
  if (m_Handler &&
      !Ask(EventCheckNodeParent, node, parent == m_Root ? nullptr : parent.get()))
    return false;
  // Read before the relink, which overwrites it.
  CNode* oldParent = node->m_Parent;
  if (!Relink(node, newParent, after)) return false;
  UpdateTreeLayout();
  Notify(EventNodeMoved, node, oldParent);
  return true;
}

// A drag or anchor inside the removed subtree would point at a node no longer shown, so the drag
// ends and the anchor is cleared.
void CTreeWidget::ForgetRemoved(const CNode& removed) {
  if (removed.IsAncestorOrSelfOf(m_DragNode) || removed.IsAncestorOrSelfOf(m_DropTarget))
    EndDrag();
  if (removed.IsAncestorOrSelfOf(m_Anchor)) m_Anchor = nullptr;
}

void CTreeWidget::EndDrag() {
  m_Dragging = false;
  m_DragNode = nullptr;
  m_DropTarget = nullptr;
}

// Detaches the node with its subtree; the local reference keeps it alive through the
// EventNodeRemoved call, after which the last owner may release it.
void CTreeWidget::RemoveNode(CNode* node) {
  if (!node || node == m_Root.get() || !Owns(node)) return;
  const NodePtrT keep(node);
  ForgetRemoved(*node);
  node->Unlink();
  UpdateTreeLayout();
  Notify(EventNodeRemoved, node, nullptr);
}

// Expands every ancestor of each selected node, hidden ones included, so every selection ends up
// on a visible row.
void CTreeWidget::UpdateNodes() {
  WalkAll(m_Root->GetFirstChild(), [](CNode& node) {
    if (node.ReadFlag(CNode::FlagSelected))
      for (CNode* up = node.m_Parent; up; up = up->m_Parent) up->RaiseFlag(CNode::FlagExpanded);
    return true;
  });
  UpdateTreeLayout();
}

// Drag and anchor point into the old tree, so they are cleared before the new root releases it;
// nodes callers still hold survive but no longer pass Owns.
void CTreeWidget::Clear() {
  EndDrag();
  m_Anchor = nullptr;
  m_Root = NewRoot();
}

// Sums the heights of rows before the node and takes its depth as x; if the node has no visible
// row, the walk ends with the last row. Three rows stay above it: row 5 at height 16 gives a
// vertical value of 32.
void CTreeWidget::ScrollToNode(const CNode* node) {
  float x = 0.0f, y = 0.0f;
  const float height = RowHeight();
  WalkRows([&](const Row& row) {
    x = static_cast<float>(row.depth) * m_Indent;
    if (row.node == node) return false;
    y += height;
    return true;
  });
  m_HorzScroll->SetValue(x);
  m_VertScroll->SetValue(std::max(0.0f, y - 3.0f * height));
}

// The first match in preorder, hidden nodes included, or null.
CNode* CTreeWidget::FindNodeByUserData(int value) const {
  CNode* found = nullptr;
  WalkAll(m_Root->GetFirstChild(), [&](CNode& node) {
    if (node.m_UserData == value) found = &node;
    return !found;
  });
  return found;
}

// Preorder, including selected nodes under collapsed groups.
void CTreeWidget::GetSelectedNodes(SelectedNodesT& nodes) const {
  nodes.clear();
  WalkAll(m_Root->GetFirstChild(), [&](CNode& node) {
    if (node.ReadFlag(CNode::FlagSelected)) nodes.push_back(&node);
    return true;
  });
}

void CTreeWidget::ClearSelection() { DeselectAll(m_Root->GetFirstChild()); }

// A null host removes the handler.
void CTreeWidget::SetEventHandler(lua::CLua* host, const std::string& function) {
  if (host)
    m_Handler = LuaTreeEventHandler(host->GetRef(), function);
  else
    m_Handler = nullptr;
}

float CTreeWidget::GetScrollValue(bool vertical) const {
  return (vertical ? m_VertScroll : m_HorzScroll)->GetValue();
}

void CTreeWidget::SetScrollValue(bool vertical, float value) {
  (vertical ? m_VertScroll : m_HorzScroll)->SetValue(value);
}

// ---- dragging ----

bool CTreeWidget::DropsInto(const CNode& target, int mode) const {
  return (target.ReadFlag(CNode::FlagGroup) && mode == 1) ||
         (mode == 2 && target.ReadFlag(CNode::FlagExpanded) && target.m_FirstChild);
}

// Re-picks the drop target from m_DragPosition. Remembering the parent the old target implied
// means the handler is asked only when the candidate parent changes.
void CTreeWidget::UpdateDropTarget() {
  if (!m_Dragging || !m_DragNode) return;
  const CNode* remembered = nullptr;
  if (m_DropTarget)
    remembered = DropsInto(*m_DropTarget, m_DropMode) ? m_DropTarget : m_DropTarget->m_Parent;
  m_DropTarget = nullptr;
  const misc::FloatVector origin = ScrollOrigin();
  const misc::FloatVector content(m_DragPosition.X - origin.X, m_DragPosition.Y - origin.Y);
  Row row{};
  misc::FloatRect rect;
  if (!RowAt(content, row, rect)) return;
  CNode* target = row.node;
  const NodePtrT keep(target);
  const float t = content.Y - rect.Y, h = rect.Height;
  int mode = 0;
  // Groups split the row box in thirds, leaves in halves. With a box height of 17, a point 7 below
  // a group's top lies between 5.67 and 11.33, giving mode 1.
  if (target->ReadFlag(CNode::FlagGroup))
    mode = t < h / 3.0f ? 0 : (t < 2.0f * h / 3.0f ? 1 : 2);
  else
    mode = t < h / 2.0f ? 0 : 2;
  CNode* parent = DropsInto(*target, mode) ? target : target->m_Parent;
  // A node cannot go into its own subtree.
  if (m_DragNode->IsAncestorOrSelfOf(parent)) return;
  // These drops would leave the node where it is.
  if (target == m_DragNode || (mode == 0 && target == m_DragNode->GetNextSibling()) ||
      (mode == 2 && target == m_DragNode->m_PrevSibling))
    return;
  if (parent != remembered && m_Handler &&
      !Ask(EventCheckNodeParent, m_DragNode, parent == m_Root.get() ? nullptr : parent))
    return;
  // The handler may have ended the drag or removed the target.
  if (!m_Dragging || !Owns(target)) return;  // the handler changed the tree
  m_DropTarget = target;
  m_DropMode = mode;
}

// Inside drops append as last child and expand a childless group so the new child shows; beside
// drops go after the target for mode 2 or after its previous sibling, which is before it, for mode
// 0. The dragged subtree is then deselected and the moved node reported.
bool CTreeWidget::Drop(CNode* target, int mode) {
  const NodePtrT drag(m_DragNode);
  if (!drag) return false;
  CNode* oldParent = drag->m_Parent;
  bool moved = false;
  if (DropsInto(*target, mode)) {
    CNode* last = target->LastChild();
    if (last != drag) {
      if (!last) target->RaiseFlag(CNode::FlagExpanded);
      moved = Relink(drag.get(), target, last);
    }
  } else {
    moved = Relink(drag.get(), target->m_Parent, mode == 2 ? target : target->m_PrevSibling);
  }
  if (!moved) return false;
  drag->ClearFlag(CNode::FlagSelected);
  DeselectAll(drag->GetFirstChild());
  UpdateTreeLayout();
  Notify(EventNodeMoved, drag.get(), oldParent);
  SelectionChanged();
  return true;
}

// ---- mouse ----

void CTreeWidget::ToggleExpanded(CNode& node) {
  if (node.ReadFlag(CNode::FlagExpanded)) {
    node.ClearFlag(CNode::FlagExpanded);
    if (DeselectAll(node.GetFirstChild())) SelectionChanged();
  } else {
    node.RaiseFlag(CNode::FlagExpanded);
  }
  UpdateTreeLayout();
}

// Needs the anchor and node to share a parent. Clears selection among the siblings, finds which of
// the two comes first by scanning forward from the anchor, and selects the span between them where
// the handler allows; selections elsewhere stay.
void CTreeWidget::SelectRange(CNode* node) {
  for (CNode* child = node->m_Parent->GetFirstChild(); child; child = child->GetNextSibling())
    child->ClearFlag(CNode::FlagSelected);
  bool anchorFirst = false;
  for (CNode* c = m_Anchor; c; c = c->GetNextSibling())
    if (c == node) anchorFirst = true;
  CNode* from = anchorFirst ? m_Anchor : node;
  const CNode* to = anchorFirst ? node : m_Anchor;
  // Each node is held while the handler runs, and the loop stops if the handler detaches it.
  for (NodePtrT c(from); c; c = c->GetNextSibling()) {
    if (Allows(c.get())) c->RaiseFlag(CNode::FlagSelected);
    if (c == to || !Owns(c.get())) break;
  }
}

// Shift extends from the anchor without moving it; control toggles one node and moves the anchor;
// a plain click selects only this node and starts a possible drag. The parent is always notified.
void CTreeWidget::Select(CNode* node, const misc::IntVector& point, int modifiers) {
  const NodePtrT keep(node);
  if ((modifiers & ShiftPressed) && m_Anchor && m_Anchor != node &&
      m_Anchor->m_Parent == node->m_Parent) {
    SelectRange(node);
  } else if (modifiers & ControlPressed) {
    m_Anchor = node;
    if (node->ReadFlag(CNode::FlagSelected))
      node->ClearFlag(CNode::FlagSelected);
    else if (Allows(node))
      node->RaiseFlag(CNode::FlagSelected);
  } else {
    m_Anchor = node;
    DeselectAll(m_Root->GetFirstChild());
    if (Allows(node) && Owns(node)) {
      node->RaiseFlag(CNode::FlagSelected);
      m_Dragging = true;
      m_DragPosition = misc::FloatVector(point);
      m_DragNode = node;
      m_DropTarget = nullptr;
      UpdateDropTarget();
    }
  }
  SelectionChanged();
}

// Broadcast presses are ignored. A miss clears the selection; a hit on the mark toggles expansion;
// a hit on the icon goes to the handler, which may consume it; otherwise the row is selected.
bool CTreeWidget::OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                              bool broadcast) {
  if (CWidget::OnMouseDown(point, button, modifiers, broadcast)) return true;
  if (broadcast) return false;
  const CKeepAlive self(*this);
  Row row{};
  misc::FloatRect rect;
  if (!RowAt(ToContent(point), row, rect)) {
    if (DeselectAll(m_Root->GetFirstChild())) SelectionChanged();
    return false;
  }
  const misc::FloatVector content = ToContent(point);
  const NodePtrT keep(row.node);  // the handler or the parent may remove it
  CNode& node = *row.node;
  const float height = RowHeight();
  // The mark is centred in the indent column by the first check image's size.
  const misc::Rect<int> markSize = m_CheckImages[0].GetRect();
  const float markW = static_cast<float>(markSize.Width), markH = static_cast<float>(markSize.Height);
  const misc::FloatRect mark(rect.X + (m_Indent - markW) / 2.0f, rect.Y + (height - markH) / 2.0f,
                             markW, markH);
  if (Holds(mark, content)) {
    ToggleExpanded(node);
    return true;
  }
  const misc::FloatRect icon(rect.X + m_Indent, rect.Y + (height - IconHeight(node)) / 2.0f,
                             IconWidth(node), IconHeight(node));
  if (Holds(icon, content) && Ask(EventIconClicked, &node, nullptr)) return true;
  if (Owns(&node)) Select(&node, point, modifiers);
  return true;
}

// While dragging, a pointer within one row height of the visible area's edge moves that bar by one
// unit per move event, so holding near an edge keeps scrolling.
bool CTreeWidget::OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) {
  if (m_Dragging) {
    m_DragPosition = misc::FloatVector(point);
    const float edge = RowHeight();
    const float width = GetSize().X - m_VertScroll->GetSize().X;
    const float height = GetSize().Y - m_HorzScroll->GetSize().Y;
    const auto nudge = [edge](CScrollWidget& bar, float at, float extent) {
      if (at <= edge)
        bar.SetValue(bar.GetValue() - 1.0f);
      else if (at >= extent - edge)
        bar.SetValue(bar.GetValue() + 1.0f);
    };
    nudge(*m_HorzScroll, m_DragPosition.X, width);
    nudge(*m_VertScroll, m_DragPosition.Y, height);
    UpdateDropTarget();
  }
  return CWidget::OnMouseMove(point, modifiers, broadcast);
}

// The target is picked once more at the release point, and dragging ends even when nothing drops.
bool CTreeWidget::OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                            bool broadcast) {
  if (CWidget::OnMouseUp(point, button, modifiers, broadcast)) return true;
  const CKeepAlive self(*this);
  UpdateDropTarget();
  m_Dragging = false;
  CNode* target = m_DropTarget;
  const int mode = m_DropMode;
  m_DropTarget = nullptr;
  if (broadcast || !target) return false;
  const NodePtrT keep(target);
  Drop(target, mode);
  return true;
}

// The icon goes to the handler, the text to EventTextDoubleClick; any other spot in the row, or an
// event neither handler consumes, toggles expansion.
bool CTreeWidget::OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) {
  if (CWidget::OnDoubleClick(point, modifiers, broadcast)) return true;
  const CKeepAlive self(*this);
  Row row{};
  misc::FloatRect rect;
  const misc::FloatVector content = ToContent(point);
  if (!RowAt(content, row, rect)) return false;
  const NodePtrT node(row.node);
  const float height = RowHeight();
  const float iconX = rect.X + m_Indent;
  const misc::FloatRect icon(iconX, rect.Y + (height - IconHeight(*node)) / 2.0f,
                             IconWidth(*node), IconHeight(*node));
  if (Holds(icon, content) && Ask(EventIconClicked, node.get(), nullptr)) return true;
  const misc::FloatRect text(iconX + IconWidth(*node), rect.Y, TextWidth(*node), height + 1.0f);
  if (Holds(text, content) && Ask(EventTextDoubleClick, node.get(), nullptr)) return true;
  if (Owns(node.get())) ToggleExpanded(*node);
  return true;
}

// The wheel always scrolls the vertical bar, with the point moved into its coordinates; rows shift
// under a dragging pointer, so the target is re-picked.
bool CTreeWidget::OnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                               bool broadcast) {
  if (CWidget::OnMouseWheel(point, steps, modifiers, broadcast)) return true;
  const bool handled =
      m_VertScroll->OnMouseWheel(m_VertScroll->AdaptPos(point), steps, modifiers, broadcast);
  UpdateDropTarget();
  return handled;
}

// ---- loading and drawing ----

void CTreeWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  // Reads the look from "tree_template": insets, colours, font, indent, drop line length and the
  // check texture. It then rebuilds both bars, places them, and adds the background and bars as
  // children before the base load.
  const core::CSettingsGroup& look = GetTemplate(node, templates, L"tree_template");
  if (const core::CSettingsGroup* insets = look.GetChildRef(L"insets")) {
    FloatInsets read;
    ReadFloatValue(*insets, L"left", read.Left);
    ReadFloatValue(*insets, L"top", read.Top);
    ReadFloatValue(*insets, L"right", read.Right);
    ReadFloatValue(*insets, L"bottom", read.Bottom);
    SetInsets(read);
  }
  const std::pair<const wchar_t*, int> colors[] = {
      {L"color_text_normal", 0}, {L"color_text_selected", 1}, {L"color_drag_target", 3},
      {L"color_selection", 2}};
  for (const auto& [key, index] : colors) {
    // Keys missing from the template leave transparent.
    graphics::Color color(0, 0, 0, 0);
    ReadColorValue(look, key, color);
    m_Colors[index] = color;
  }
  core::CResourceManager* resources = core::GetResourceManager();
  const std::wstring& fontId = look.GetValue(L"font");
  // No resource manager or an empty font id leaves the widget without a font.
  m_Font = resources && !fontId.empty() ? resources->GetFont(fontId) : nullptr;
  ReadFloatValue(look, L"offset", m_Indent);
  ReadFloatValue(look, L"drag_line_length", m_DragLineLength);
  LoadCheckImages(look.GetValue(L"check_texture"), node.GetValue(L"id"));

  // Removes bars a previous Load added before making new ones.
  DropPart(*this, m_VertScroll.get());
  DropPart(*this, m_HorzScroll.get());
  m_VertScroll = NewScroll();
  m_VertScroll->Load(look.GetChild(L"vertical_scroll"), templates);
  m_HorzScroll = NewScroll();
  m_HorzScroll->Load(look.GetChild(L"horizontal_scroll"), templates);
  // Placement uses the new bars' sizes, so it must follow their Load.
  PlaceScrollBars();

  const misc::FloatVector preferred = GetPreferredSize();
  auto background = boost::intrusive_ptr<CImageWidget>(
      new CImageWidget(look.GetValue(L"background"), std::wstring(), 0, 0));
  background->GetImage().SetFlags(background->GetImage().GetFlags() |
                                  graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
  background->SetAnchors(kAllAnchors);
  background->SetSize(preferred.X, preferred.Y);
  // SetSize also runs UpdateTreeLayout.
  SetSize(preferred.X, preferred.Y);
  AddWidget(background);
  AddWidget(m_VertScroll);
  AddWidget(m_HorzScroll);
  CWidget::Load(node, templates);
}

// The texture must have exactly two frames: the first drawn for expanded or childless groups, the
// second for collapsed ones. Otherwise an error is logged and the images stay as they were.
void CTreeWidget::LoadCheckImages(const std::wstring& textureId, const std::wstring& treeId) {
  core::CResourceManager* resources = core::GetResourceManager();
  const graphics::CAnimatedTexture* texture =
      resources && !textureId.empty() ? resources->GetTexture(textureId) : nullptr;
  if (!texture || texture->GetFrames().size() != 2) {
    GetLog().LogFormat(core::Error, L"Check texture (\"%s\") for \"%s\" tree widget is wrong!", textureId,
                       treeId);
    return;
  }
  m_CheckImages[0] = texture->GetFrames()[0].texture;
  m_CheckImages[1] = texture->GetFrames()[1].texture;
}

// Fits both bars inside the insets of the preferred-size box: vertical along the right above the
// horizontal, horizontal along the bottom left of the vertical, anchored so they follow resizing.
// Buttons and wheel scroll by one row.
void CTreeWidget::PlaceScrollBars() {
  const misc::FloatVector p = GetPreferredSize();
  const FloatInsets& in = GetInsets();
  const misc::FloatRect r(in.Left, in.Top, p.X - in.Left - in.Right, p.Y - in.Top - in.Bottom);
  const misc::FloatVector v = m_VertScroll->GetSize(), h = m_HorzScroll->GetSize();
  m_VertScroll->SetOffset(r.X + r.Width - v.X, r.Y);
  m_VertScroll->SetSize(v.X, r.Height - h.Y);
  m_VertScroll->SetAnchors(AnchorRight | AnchorTop | AnchorBottom);
  m_VertScroll->SetButtonValue(RowHeight());
  m_VertScroll->SetWheelStep(RowHeight());
  m_HorzScroll->SetOffset(r.X, r.Y + r.Height - h.Y);
  m_HorzScroll->SetSize(r.Width - v.X, h.Y);
  m_HorzScroll->SetAnchors(AnchorLeft | AnchorRight | AnchorBottom);
}

// Clips to the area left of the vertical bar and above the horizontal bar and shifts by the scroll
// origin so rows draw in content coordinates; the guard restores the renderer state when it goes
// out of scope.
void CTreeWidget::DoDraw(graphics::CRenderer& renderer) {
  CWidget::DoDraw(renderer);
  if (!m_Font) return;
  const graphics::CRenderer::CStateGuard guard(renderer);
  const misc::FloatVector& size = GetSize();
  renderer.SetClipPoly(misc::Poly4FromRect(misc::FloatRect(
      0.0f, 0.0f, size.X - m_VertScroll->GetSize().X, size.Y - m_HorzScroll->GetSize().Y)));
  const misc::FloatVector origin = ScrollOrigin();
  renderer.ApplyMatrix(misc::MatrixTranslation(origin.X, origin.Y));
  WalkRows([&](const Row& row) {
    DrawRow(renderer, row);
    return true;
  });
}

// Columns: mark at depth times indent, icon one indent later, text after the icon; depth 2, indent
// 16 and icon width 16 give 32, 48 and 64. An inside drop target is filled with the drop colour
// like a selection; a beside target gets a line of drag_line_length at the row's top for mode 0 or
// bottom for mode 2.
void CTreeWidget::DrawRow(graphics::CRenderer& renderer, const Row& row) const {
  const CNode& node = *row.node;
  const float height = RowHeight();
  const float top = static_cast<float>(row.index) * height;
  const float markX = static_cast<float>(row.depth) * m_Indent;
  const float iconX = markX + m_Indent;
  const float textX = iconX + IconWidth(node);
  const float textW = TextWidth(node);
  bool selected = node.ReadFlag(CNode::FlagSelected);
  bool asTarget = false;
  if (m_Dragging && m_DropTarget == &node) {
    if (DropsInto(node, m_DropMode)) {
      selected = asTarget = true;
    } else {
      const float y = m_DropMode == 0 ? top : top + height;
      renderer.RenderLine({textX, y}, {textX + m_DragLineLength, y}, GetTreeColor(3));
    }
  }
  // Only groups show a mark; the second frame shows when the group has children and is collapsed.
  if (node.ReadFlag(CNode::FlagGroup)) {
    const bool collapsed = node.m_FirstChild && !node.ReadFlag(CNode::FlagExpanded);
    const misc::Rect<int> mark = m_CheckImages[0].GetRect();
    renderer.RenderTexture(&m_CheckImages[collapsed ? 1 : 0],
                           markX + (m_Indent - static_cast<float>(mark.Width)) / 2.0f,
                           top + (height - static_cast<float>(mark.Height)) / 2.0f,
                           graphics::Color());
  }
  node.m_Icon.Draw(renderer, misc::FloatRect(iconX, top + (height - IconHeight(node)) / 2.0f,
                                             IconWidth(node), IconHeight(node)));
  if (selected)
    renderer.RenderFilledPoly4(misc::Poly4FromRect(misc::FloatRect(textX, top, textW, height)),
                               GetTreeColor(asTarget ? 3 : 2));
  const graphics::Color none(0, 0, 0, 0);
  const misc::IntRect textRect(textX, top, textW + 1.0f, height);
  renderer.RenderText(m_Font, node.m_Text, textRect,
                      graphics::CTextRender::TextAlignLeft | graphics::CTextRender::TextAlignTop, 0,
                      GetTreeColor(selected ? 1 : 0), none, none, none, -1, -1);
}

}  // namespace tarn::gui
