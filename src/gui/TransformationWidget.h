#pragma once
// The editor gizmo that moves, resizes, rotates and distorts a placed shape with the mouse:
// eight resize handles on the corners and edge midpoints, four rotation handles around the
// corners, a pivot handle, the outline, and a cursor picture that follows the pointer.
// It can also carry a set of member shapes along, kept in the gizmo's polygon coordinates.
//
// The handles are not children: the gizmo places, hit-tests and draws them itself. All
// positions are in the gizmo's own coordinates. It tells its parent "changed" after every
// resize, rotation or move step, "pivot_moved" after every pivot step, and
// "transform_ended" when the mouse release ends any drag but a pivot drag.
#include <array>
#include <vector>

#include "graphics/Image.h"
#include "gui/ImageWidget.h"
#include "misc/Location.h"

namespace tarn::gui {

class CTransformationWidget : public CWidget {
 public:
  static constexpr int FlagCanResize = 1;
  static constexpr int FlagCanRotate = 2;
  static constexpr int FlagCanDistort = 4;
  static constexpr int FlagMaintainRatio = 8;

  enum DragTypes : int { NoDrag = 0, DragResizePoint = 1, DragRotatePoint = 2, DragPivotPoint = 3, DragAll = 4 };
  enum CursorImages : int { CursorImageNone = 0, CursorImageResize = 1, CursorImageRotate = 2, CursorImageDistort = 3 };

  explicit CTransformationWidget(std::wstring id);
  ~CTransformationWidget() override;

  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  // The second press of a quick double click: it grabs a handle as any press does.
  bool OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  void DoDraw(graphics::CRenderer& renderer) override;

  void SetLocation(const misc::Location& location);
  const misc::Location& GetLocation() const { return m_Location; }
  void SetPivot(const misc::FloatVector& pivot);
  const misc::FloatVector& GetPivot() const { return m_Pivot; }
  void PivotToCenter();
  void SetTransformFlags(int flags);
  int GetTransformFlags() const { return m_TransformFlags; }
  void BeginMoving(const misc::FloatVector& point);
  void EndMoving() { m_Drag.type = NoDrag; }
  void Move(const misc::FloatVector& delta);
  int GetDragType() const { return m_Drag.type; }

  void ResetTransformingLocations();
  void AddTransformingLocation(const misc::Location& location);
  void FitLocation(bool force);
  void AdaptTransformingLocations();
  bool GetFirstTransformingLocation(misc::Location& out);
  bool GetNextTransformingLocation(misc::Location& out);

  // For tests and tools: the handles and the cursor picture shown at the pointer.
  const CImageWidget& GetResizeHandle(int index) const { return *m_ResizeHandles.at(index); }
  const CImageWidget& GetRotationHandle(int index) const { return *m_RotationHandles.at(index); }
  const CImageWidget& GetPivotHandle() const { return *m_PivotHandle; }
  int GetShownCursor() const { return m_ShownCursor; }
  float GetCursorAngle() const { return m_CursorAngle; }

 private:
  using HandlePtrT = boost::intrusive_ptr<CImageWidget>;
  struct DragState {
    int type = NoDrag;
    int handle = 0;
    misc::FloatVector press;
    misc::FloatVector pointer;
    int startModifiers = 0;
    int modifiers = 0;
    misc::Location startLocation;
    misc::FloatVector startPivot;
  };

  void StartDrag(int type, int handle, const misc::FloatVector& point);
  void PlaceHandles();
  void UpdateHandleVisibility();
  int HitHandle(const misc::FloatVector& point) const;
  void HoverTest(const misc::FloatVector& point);
  void ResizeStep();
  void RotationStep();
  void PivotStep();
  void MoveStep();
  void UpdateCursor();
  bool ReadMember(std::size_t index, misc::Location& out) const;
  void Notify(const wchar_t* action);

  int m_TransformFlags = FlagCanResize | FlagCanRotate | FlagCanDistort;
  misc::Location m_Location;
  misc::FloatVector m_Pivot;
  graphics::Color m_LineColor;
  std::array<HandlePtrT, 8> m_ResizeHandles;
  std::array<HandlePtrT, 4> m_RotationHandles;
  HandlePtrT m_PivotHandle;
  DragState m_Drag;
  std::array<graphics::CImage, 4> m_CursorImages;
  int m_ShownCursor = CursorImageNone;
  float m_CursorAngle = 0;
  std::vector<misc::Location> m_Members;
  std::size_t m_NextMember;
  float m_ReferenceAngle = 0;
};

// The widget factory's creator for "transformation_widget" (empty id); scripts construct
// the widget through it too.
CWidget* CreateTransformationWidget();

}  // namespace tarn::gui
