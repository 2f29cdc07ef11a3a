#pragma once
// The editor's tree view: a scrollable, indented list of nodes, each with an icon, a text,
// user data and user type and flags. It expands and collapses groups, selects single
// nodes, toggled nodes and sibling ranges, moves nodes by drag and drop, and reports node
// additions, moves, removals, parent checks, icon clicks, text double clicks and
// selections to an event handler that may veto them. A mouse action that changed the
// selection tells the parent "selection_changed".
#include <boost/intrusive_ptr.hpp>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "graphics/Texture.h"
#include "gui/ImageWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/Widget.h"
#include "misc/RefCountedObj.h"

namespace tarn::graphics {
class CFont;
}
namespace tarn::lua {
class CLua;
}

namespace tarn::gui {

class CTreeWidget : public CWidget {
 public:
  class CNode;
  using NodePtrT = boost::intrusive_ptr<CNode>;
  using SelectedNodesT = std::deque<CNode*>;

  enum Events : int {
    EventNodeAdded = 0,
    EventNodeMoved = 1,
    EventNodeRemoved = 2,
    EventCheckNodeParent = 3,
    EventIconClicked = 4,
    EventTextDoubleClick = 5,
    EventOnNodeSelection = 6
  };
  // The handler gets (tree, event, node, other node or null); its answer may refuse.
  using EventHandlerT = std::function<bool(CTreeWidget*, int, CNode*, CNode*)>;

  class CNode : public misc::CRefCountedObj {
   public:
    static constexpr int FlagSelected = 1;
    static constexpr int FlagExpanded = 2;
    static constexpr int FlagGroup = 4;

    CNode(const graphics::CImage& icon, std::wstring text, int userType, int userData);
    ~CNode() override;

    const graphics::CImage& GetIcon() const { return m_Icon; }
    const std::wstring& GetText() const { return m_Text; }
    void SetText(const std::wstring& text) { m_Text = text; }
    int GetUserData() const { return m_UserData; }
    void SetUserData(int value) { m_UserData = value; }
    int GetUserType() const { return m_UserType; }
    void SetUserType(int value) { m_UserType = value; }
    CNode* GetParent() const { return m_Parent; }
    CNode* GetFirstChild() const { return m_FirstChild.get(); }
    CNode* GetNextSibling() const { return m_NextSibling.get(); }
    CNode* GetPrevSibling() const { return m_PrevSibling; }
    bool ReadFlag(int mask) const { return (m_Flags & mask) != 0; }
    void RaiseFlag(int mask) { m_Flags |= mask; }
    void ClearFlag(int mask) { m_Flags &= ~mask; }
    // Whether this node is the given one or one of its ancestors.
    bool IsAncestorOrSelfOf(const CNode* node) const;

   private:
    friend class CTreeWidget;
    CNode* LastChild() const;
    void Unlink();
    // Links this (detached) node under parent, after `after` or first when null.
    void LinkAfter(CNode* parent, CNode* after);

    graphics::CImage m_Icon;
    std::wstring m_Text;
    int m_UserData;
    int m_UserType;
    CNode* m_Parent = nullptr;
    NodePtrT m_FirstChild;
    CNode* m_PrevSibling = nullptr;
    NodePtrT m_NextSibling;
    int m_Flags = 0;
  };

  CTreeWidget();
  ~CTreeWidget() override;

  void SetSize(float width, float height) override;
  misc::FloatVector GetPreferredSize() const override;
  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  bool OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                    bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  void DoDraw(graphics::CRenderer& renderer) override;

  // Null parent: the root. Null when the parent is no group.
  CNode* AddNode(const graphics::CImage& icon, const std::wstring& text, CNode* parent,
                 int userType, int userData);
  // Null parent: the root; null after: the first place.
  bool MoveNode(CNode* node, CNode* newParent, CNode* after);
  void RemoveNode(CNode* node);
  void UpdateNodes();
  void Clear();
  void ScrollToNode(const CNode* node);
  // The row under a point in widget coordinates, with its hit rectangle (also in widget
  // coordinates); false, null and a zero rectangle when none.
  bool FindNodeByPos(const misc::FloatVector& point, CNode*& node, misc::FloatRect& rect) const;
  CNode* FindNodeByUserData(int value) const;
  CNode* GetFirstNode() const { return m_Root->GetFirstChild(); }
  CNode* GetRoot() const { return m_Root.get(); }
  void GetSelectedNodes(SelectedNodesT& nodes) const;
  void ClearSelection();
  float GetScrollValue(bool vertical) const;
  void SetScrollValue(bool vertical, float value);
  void SetEventHandler(EventHandlerT handler) { m_Handler = std::move(handler); }
  // Calls the named global Lua function of the host (see LuaTreeEventHandler); a null
  // host removes the handler.
  void SetEventHandler(lua::CLua* host, const std::string& function);

  void SetFont(const graphics::CFont* font) { m_Font = font; }
  void SetIndent(float indent) { m_Indent = indent; }
  float GetIndent() const { return m_Indent; }
  const graphics::Color& GetTreeColor(int index) const;
  CScrollWidget* GetVerticalScroll() const { return m_VertScroll.get(); }
  CScrollWidget* GetHorizontalScroll() const { return m_HorzScroll.get(); }
  bool IsDragging() const { return m_Dragging; }
  CNode* GetDropTarget() const { return m_DropTarget; }
  int GetDropMode() const { return m_DropMode; }
  CNode* GetAnchor() const { return m_Anchor; }
  // Lays the rows out again and fits the scroll bars to them.
  void UpdateTreeLayout();

 private:
  struct Row {
    CNode* node;
    int index;
    int depth;
  };
  template <class Visitor>
  void WalkRows(Visitor visitor) const;
  template <class Visitor>
  static void WalkAll(CNode* first, Visitor visitor);

  float RowHeight() const;
  float IconWidth(const CNode& node) const;
  float IconHeight(const CNode& node) const;
  float TextWidth(const CNode& node) const;
  misc::FloatVector ScrollOrigin() const;
  misc::FloatVector ToContent(const misc::IntVector& point) const;
  bool RowAt(const misc::FloatVector& content, Row& row, misc::FloatRect& rect) const;
  // The handler's answer; false without a handler.
  bool Ask(int event, CNode* node, CNode* other);
  void Notify(int event, CNode* node, CNode* other);
  // Whether a node may be selected: no handler, or its consent.
  bool Allows(CNode* node);
  void SelectionChanged();
  // Deselects first, its following siblings and all their descendants; true when any was.
  static bool DeselectAll(CNode* first);
  // Whether this node belongs to this tree.
  bool Owns(const CNode* node) const;
  // Moves a node without asking or telling the handler.
  bool Relink(CNode* node, CNode* newParent, CNode* after);
  bool DropsInto(const CNode& target, int mode) const;
  void UpdateDropTarget();
  bool Drop(CNode* target, int mode);
  void ToggleExpanded(CNode& node);
  void SelectRange(CNode* node);
  void Select(CNode* node, const misc::IntVector& point, int modifiers);
  void EndDrag();
  // Drops the drag and anchor pointers that lie in a removed subtree.
  void ForgetRemoved(const CNode& removed);
  void LoadCheckImages(const std::wstring& textureId, const std::wstring& treeId);
  void PlaceScrollBars();
  void DrawRow(graphics::CRenderer& renderer, const Row& row) const;

  NodePtrT m_Root;
  corvane::LifeWatch<const graphics::CFont> m_Font;  // from the resource table: null once removed
  graphics::CTexture m_CheckImages[2];
  float m_Indent = 0.0f;
  std::map<int, graphics::Color> m_Colors;
  float m_DragLineLength = 0.0f;
  bool m_Dragging = false;
  misc::FloatVector m_DragPosition;
  CNode* m_DragNode = nullptr;
  CNode* m_DropTarget = nullptr;
  int m_DropMode = 0;
  CNode* m_Anchor = nullptr;
  EventHandlerT m_Handler;
  ScrollPtrT m_HorzScroll;
  ScrollPtrT m_VertScroll;
};

using CTreeWidgetPtrT = boost::intrusive_ptr<CTreeWidget>;

}  // namespace tarn::gui
