/*
 * A gizmo for moving, resizing, distorting and rotating a shape. Resize handles sit on the corners
 * and edge middles, invisible rotation handles surround the corners, and a pivot handle sits on
 * the pivot. A press on a handle starts a drag, and each broadcast move recomputes the location
 * from the drag state. Resizes are worked out in the shape's unrotated frame by DragEdge or
 * DragCorner, and a result is kept only when Acceptable passes it. The parent hears "changed",
 * "pivot_moved" and "transform_ended". Member locations can be stored relative to the shape and
 * read back after it has changed.
 */
#include "gui/TransformationWidget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/Cursor.h"
#include "gui/KeepAlive.h"
#include "gui/WidgetFactory.h"
#include "misc/Matrix.h"

namespace tarn::gui {
namespace {

using misc::FloatVector;
using misc::Location;

// While the member index holds this value, GetNextTransformingLocation returns false until
// GetFirstTransformingLocation has run.
constexpr std::size_t kNotStarted = std::numeric_limits<std::size_t>::max();
// Added to every angle UpdateCursor computes for a rotated cursor.
constexpr float kCursorAngleBias = 0.785375f;
// Hit-test order of the handles: corners, edges, then rotation handles 0 to 3 (8 to 11),
// then the pivot (12).
constexpr int kPivotIndex = 12;
// The first handle containing the point wins, so corners beat edges. Rotation handles are centred
// on the same corners at twice the size, so a press on the corner's middle resizes and a press on
// the rim around it rotates.
constexpr std::array<int, 13> kHitOrder = {0, 2, 4, 6, 1, 3, 5, 7, 8, 9, 10, 11, kPivotIndex};

float Length(const FloatVector& v) { return misc::CalculateFloatVectorModule(v); }

FloatVector Rotate(const FloatVector& p, float angle, const FloatVector& about) {
  return p * misc::MatrixRotation(angle, about.X, about.Y);
}

FloatVector Foot(const FloatVector& a, const FloatVector& b, const FloatVector& p) {
  return misc::GetOrthogonalPos(a, b, p);
}

FloatVector Centre(const CImageWidget& handle) { return handle.GetOffset() + handle.GetSize() / 2.0f; }

bool IsActive(const CImageWidget& handle) {
  return (handle.GetFlags() & (CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled)) == 0;
}

// Half-open box: the right and bottom edges fall outside.
bool Contains(const CImageWidget& handle, const FloatVector& point) {
  const FloatVector& o = handle.GetOffset();
  const FloatVector& s = handle.GetSize();
  return point.X >= o.X && point.Y >= o.Y && point.X < o.X + s.X && point.Y < o.Y + s.Y;
}

void CentreOn(CImageWidget& handle, const FloatVector& point) {
  const FloatVector at = point - handle.GetSize() / 2.0f;
  handle.SetOffset(at.X, at.Y);
}

// Both flags are set or cleared together, matching the test in IsActive.
void Activate(CImageWidget& handle, bool active) {
  if (active) {
    handle.RemFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
  } else {
    handle.AddFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
  }
}

// A handle image widget, sized to its picture.
boost::intrusive_ptr<CImageWidget> MakeHandle(const std::wstring& textureId) {
  return boost::intrusive_ptr<CImageWidget>(new CImageWidget(textureId, L"", 0, 0));
}

bool IsFinite(const FloatVector& v) { return std::isfinite(v.X) && std::isfinite(v.Y); }

// The eight resize handles' points of a shape: corner k at 2k, the middle of the edge
// from corner k to corner k + 1 at 2k + 1.
using HandlePoints = std::array<FloatVector, 8>;

// An index into HandlePoints, taken round the shape.
int Around(int index) { return ((index % 8) + 8) % 8; }

// For the square (0,0), (10,0), (10,10), (0,10), this gives P[1] = (5,0), P[3] = (10,5), P[5] =
// (5,10) and P[7] = (0,5).
HandlePoints HandlePointsOf(const misc::Poly4& contour) {
  HandlePoints P;
  for (int k = 0; k < 4; ++k) {
    P[2 * k] = contour.Points[k];
    P[2 * k + 1] = (contour.Points[k] + contour.Points[(k + 1) % 4]) / 2.0f;
  }
  return P;
}

// The keys held during a resize drag, and the gizmo's flags that change what they do.
struct ResizeKeys {
  // The first three come from the pointer's modifier keys; distort and ratio come from
  // FlagCanDistort and FlagMaintainRatio.
  bool shift, ctrl, alt, distort, ratio;
};

// Edge handle i of the shape P dragged to target: the edge moves along the line through
// its middle and the opposite edge's (with Ctrl and distortion, freely, or with Shift too,
// along its own line), and with Alt the opposite edge moves the other way.
HandlePoints DragEdge(const HandlePoints& P, int i, const FloatVector& target, const ResizeKeys& keys) {
  HandlePoints Q = P;
  // The opposite handle, four steps round.
  const int o = Around(i + 4);
  if (keys.ctrl && keys.distort) {
    Q[i] = keys.shift ? Foot(P[Around(i - 1)], P[Around(i + 1)], target) : target;
  } else {
    // Projects the target onto the line through both edge middles. On the square, edge 3 at (10,5)
    // dragged to (14,8) becomes (14,5).
    Q[i] = Foot(P[o], P[i], target);
  }
  // The two corners of the edge keep their offsets from its middle. In the example, Q[2] = (14,0)
  // and Q[4] = (14,10). Only the corner entries of the result are read later, so the other edge
  // middles may stay stale.
  Q[Around(i - 1)] = Q[i] - (P[i] - P[Around(i - 1)]);
  Q[Around(i + 1)] = Q[i] + (P[Around(i + 1)] - P[i]);
  if (keys.alt) {
    // Mirrors the move: in the example, the opposite edge goes to x = -4, so the shape spans -4 to
    // 14 around its old middle.
    Q[o] = P[o] - (Q[i] - P[i]);
    Q[Around(o - 1)] = Q[o] - (P[o] - P[Around(o - 1)]);
    Q[Around(o + 1)] = Q[o] + (P[Around(o + 1)] - P[o]);
  }
  return Q;
}

// Corner handle i of the shape P dragged to target: with Shift or a kept ratio it moves
// along the diagonal (with Ctrl and no kept ratio, along the nearer of its two edges),
// otherwise freely; its neighbours follow unless it distorts the shape alone, and with
// Alt the opposite corner moves the other way.
HandlePoints DragCorner(const HandlePoints& P, int i, const FloatVector& target, const ResizeKeys& keys) {
  HandlePoints Q = P;
  const int o = Around(i + 4);
  // With Ctrl and distortion but no kept ratio, the corner moves on its own.
  const bool freeCorner = keys.ctrl && keys.distort && !keys.ratio;
  if (keys.shift || keys.ratio) {
    // Projects the target onto the diagonal through the opposite corner.
    Q[i] = Foot(P[o], P[i], target);
    if (keys.ctrl && !keys.ratio) {
      const FloatVector m = Foot(P[Around(i - 2)], P[i], target);
      const FloatVector n = Foot(P[Around(i + 2)], P[i], target);
      // m lies on one edge through the corner and n on the other; the foot nearer the target wins.
      const bool chooseM = Length(n - target) > Length(m - target);
      Q[i] = chooseM ? m : n;
      if (keys.alt) {
        const int s = chooseM ? -1 : 1;
        // Mirrors the chosen edge's far corner through that edge's middle, so the middle stays
        // put.
        Q[Around(i + 2 * s)] = 2.0f * P[Around(i + s)] - Q[i];
      }
    }
  } else {
    Q[i] = target;
  }
  if (!freeCorner) {
    for (int a : {Around(i - 2), Around(i + 2)}) {
      // Each neighbour a is scaled by the ratio of the corner's new to old distance from the edge
      // joining o and a. For the square with corner 4 dragged freely from (10,10) to (20,20), k =
      // 20 / 10 = 2 for both neighbours, giving Q[2] = (20,0) and Q[6] = (0,20). A corner lying on
      // that edge makes k non-finite, and Acceptable then refuses the result.
      const FloatVector oa = Foot(P[o], P[a], P[i]);
      const FloatVector ua = Foot(P[o], P[a], Q[i]);
      const float k = Length(Q[i] - ua) / Length(P[i] - oa);
      Q[a] = ua + k * (P[a] - oa);
    }
  }
  if (keys.alt) {
    // In the example, Alt moves the opposite corner to (-10,-10).
    Q[o] = P[o] - (Q[i] - P[i]);
    if (!(freeCorner && !keys.shift)) {
      for (int a : {Around(i - 2), Around(i + 2)}) {
        // The neighbours are scaled again against the lines from the new corner: for a = 2, k = 30
        // / 20 = 1.5, giving Q[2] = (20,-10). The result is the square from -10 to 20, around the
        // same middle as before.
        const FloatVector va = Foot(Q[i], Q[a], P[o]);
        const FloatVector wa = Foot(Q[i], Q[a], Q[o]);
        const float k = Length(Q[o] - wa) / Length(P[o] - va);
        Q[a] = wa + k * (Q[a] - va);
      }
    }
  }
  return Q;
}

// A degenerate start shape gives no usable ratios; a non-convex result is refused.
bool Acceptable(const HandlePoints& Q) {
  for (const FloatVector& q : Q) {
    // Non-finite points come from degenerate ratios and are refused.
    if (!IsFinite(q)) return false;
  }
  for (int c = 0; c < 8; c += 2) {
    FloatVector crossing;
    // Because c and c + 4 both come round, each diagonal is checked from both ends. The check
    // keeps the crossing of the two diagonals within both, and a quadrilateral meets that only
    // when it is convex.
    misc::GetLinesIntersect(Q[c], Q[Around(c + 4)], Q[Around(c + 2)], Q[Around(c - 2)], crossing);
    if (Length(Q[c] - Q[Around(c + 4)]) < Length(Q[Around(c + 4)] - crossing)) return false;
  }
  return true;
}

// The angle that turns s onto the positive x axis, signed so that turning s back by it
// lands nearer to (|s|, 0).
float AngleToXAxis(const FloatVector& s) {
  const float length = Length(s);
  // Vectors too short to give a direction yield 0.
  if (length < misc::kGeometryTolerance) return 0;
  // acos gives only the size of the angle; the sign is chosen by trying both rotations and keeping
  // the one that lands nearer the axis.
  const float angle = std::acos(std::clamp(s.X / length, -1.0f, 1.0f));
  const FloatVector axis(length, 0);
  const float back = Length(s * misc::MatrixRotation(-angle) - axis);
  const float forth = Length(s * misc::MatrixRotation(angle) - axis);
  return forth < back ? -angle : angle;
}

}  // namespace

CTransformationWidget::CTransformationWidget(std::wstring id)
    : CWidget(std::move(id), 0, BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_NextMember(kNotStarted) {
  // Placeholder handles without pictures, so every handle pointer is set before Load. Hit tests,
  // placing and drawing all dereference them.
  for (auto& handle : m_ResizeHandles) handle = MakeHandle(L"");
  for (auto& handle : m_RotationHandles) handle = MakeHandle(L"");
  m_PivotHandle = MakeHandle(L"");
  UpdateHandleVisibility();
}

CTransformationWidget::~CTransformationWidget() = default;

void CTransformationWidget::Load(const core::CSettingsGroup& node,
                                 const core::CSettingsGroup& templates) {
  // The base Load runs first. The handles are then rebuilt from the template, which is why they
  // must be placed again and their visibility reapplied: fresh handles carry no flags.
  CWidget::Load(node, templates);
  const core::CSettingsGroup& look = GetTemplate(node, templates, L"transformation_template");
  for (auto& handle : m_ResizeHandles) handle = MakeHandle(look.GetString(L"resize_point_image"));
  // Rotation handles have no picture and twice the size of a resize handle.
  const FloatVector rotationSize = m_ResizeHandles[0]->GetSize() * 2.0f;
  for (auto& handle : m_RotationHandles) {
    handle = MakeHandle(L"");
    handle->SetSize(rotationSize.X, rotationSize.Y);
  }
  m_PivotHandle = MakeHandle(look.GetString(L"pivot_point_image"));
  m_CursorImages[CursorImageResize] = graphics::CImage(look.GetString(L"resize_cursor_image"));
  m_CursorImages[CursorImageRotate] = graphics::CImage(look.GetString(L"rotate_cursor_image"));
  m_CursorImages[CursorImageDistort] = graphics::CImage(look.GetString(L"distort_cursor_image"));
  graphics::ReadColor(look, L"color_lines", m_LineColor);
  PlaceHandles();
  UpdateHandleVisibility();
}

void CTransformationWidget::SetLocation(const Location& location) {
  m_Location = location;
  PlaceHandles();
}

void CTransformationWidget::SetPivot(const FloatVector& pivot) {
  m_Pivot = pivot;
  PlaceHandles();
}

void CTransformationWidget::PivotToCenter() { SetPivot(m_Location.GetAbsPos({0.5f, 0.5f})); }

void CTransformationWidget::SetTransformFlags(int flags) {
  m_TransformFlags = flags;
  UpdateHandleVisibility();
}

void CTransformationWidget::BeginMoving(const FloatVector& point) {
  // Pointer positions arrive as whole numbers, so truncating the start keeps MoveStep's deltas
  // whole.
  StartDrag(DragAll, 0, FloatVector(std::trunc(point.X), std::trunc(point.Y)));
  // The keys held now are the ones the move starts with, so the first pointer move does
  // not re-base it.
  m_Drag.startModifiers = m_Drag.modifiers;
}

// Moves the shape and the pivot together and leaves any drag state untouched.
void CTransformationWidget::Move(const FloatVector& delta) {
  m_Location.Pos += delta;
  m_Pivot += delta;
  PlaceHandles();
  Notify(L"changed");
}

// Snapshots the location and pivot that later steps compute from. The modifiers are not touched
// here.
void CTransformationWidget::StartDrag(int type, int handle, const FloatVector& point) {
  m_Drag.type = type;
  m_Drag.handle = handle;
  m_Drag.press = point;
  m_Drag.startLocation = m_Location;
  m_Drag.startPivot = m_Pivot;
}

void CTransformationWidget::PlaceHandles() {
  const misc::Poly4 poly = m_Location.GetPoly();
  for (int k = 0; k < 4; ++k) {
    const FloatVector& corner = poly.Points[k];
    CentreOn(*m_ResizeHandles[2 * k], corner);
    CentreOn(*m_RotationHandles[k], corner);
    CentreOn(*m_ResizeHandles[2 * k + 1], (corner + poly.Points[(k + 1) % 4]) / 2.0f);
  }
  CentreOn(*m_PivotHandle, m_Pivot);
}

void CTransformationWidget::UpdateHandleVisibility() {
  const bool resize = (m_TransformFlags & FlagCanResize) != 0;
  // Edge handles are active only when resizing is allowed without a kept ratio; corner handles
  // need only resizing.
  const bool edges = resize && (m_TransformFlags & FlagMaintainRatio) == 0;
  for (int i = 0; i < 8; ++i) Activate(*m_ResizeHandles[i], i % 2 == 0 ? resize : edges);
  const bool rotate = (m_TransformFlags & FlagCanRotate) != 0;
  for (auto& handle : m_RotationHandles) Activate(*handle, rotate);
  // The pivot handle is shown only with rotation.
  Activate(*m_PivotHandle, rotate);
}

// Returns an index in the handle numbering of kHitOrder, or -1 when no active handle contains the
// point.
int CTransformationWidget::HitHandle(const FloatVector& point) const {
  for (int index : kHitOrder) {
    const CImageWidget& handle = index < 8    ? *m_ResizeHandles[index]
                                 : index < 12 ? *m_RotationHandles[index - 8]
                                              : *m_PivotHandle;
    if (IsActive(handle) && Contains(handle, point)) return index;
  }
  return -1;
}

bool CTransformationWidget::OnMouseDown(const misc::IntVector& point, MouseButtons, int modifiers,
                                        bool) {
  const FloatVector at(point);
  const int hit = HitHandle(at);
  // Returning false lets a press that misses every handle reach other widgets.
  if (hit < 0) return false;
  if (hit < 8) {
    StartDrag(DragResizePoint, hit, at);
  } else if (hit < kPivotIndex) {
    StartDrag(DragRotatePoint, hit - 8, at);
  } else {
    StartDrag(DragPivotPoint, 0, at);
  }
  m_Drag.pointer = at;
  // Matching start keys keep the first move from re-basing the drag.
  m_Drag.startModifiers = m_Drag.modifiers = modifiers;
  return true;
}

bool CTransformationWidget::OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) {
  return OnMouseDown(point, LeftButton, modifiers, broadcast);
}

bool CTransformationWidget::OnMouseMove(const misc::IntVector& point, int modifiers,
                                        bool broadcast) {
  // Only broadcast moves are acted on, so a drag keeps going after the pointer leaves the gizmo.
  if (!broadcast) return false;
  const CKeepAlive keep(*this);
  m_Drag.pointer = FloatVector(point);
  m_Drag.modifiers = modifiers;
  // When the keys change mid-drag, the drag is re-based at the current pointer and shape. The new
  // key behaviour then starts from where the shape now is instead of jumping.
  if (m_Drag.type != NoDrag && modifiers != m_Drag.startModifiers) {
    StartDrag(m_Drag.type, m_Drag.handle, m_Drag.pointer);
    m_Drag.startModifiers = modifiers;
  }
  bool overHandle = false;
  switch (m_Drag.type) {
    case DragResizePoint:
      ResizeStep();
      m_ShownCursor = (modifiers & ControlPressed) ? CursorImageDistort : CursorImageResize;
      break;
    case DragRotatePoint:
      RotationStep();
      m_ShownCursor = CursorImageRotate;
      break;
    case DragPivotPoint:
      PivotStep();
      m_ShownCursor = CursorImageNone;
      break;
    case DragAll:
      MoveStep();
      m_ShownCursor = CursorImageNone;
      break;
    default:
      // With no drag, the hover test picks the cursor and the handle that UpdateCursor uses.
      HoverTest(m_Drag.pointer);
      overHandle = m_ShownCursor != CursorImageNone;
      break;
  }
  UpdateCursor();
  return m_Drag.type != NoDrag || overHandle;
}

bool CTransformationWidget::OnMouseUp(const misc::IntVector&, MouseButtons, int, bool broadcast) {
  if (!broadcast || m_Drag.type == NoDrag) return false;
  const int ended = m_Drag.type;
  m_Drag.type = NoDrag;
  // A pivot drag changes only the pivot, which "pivot_moved" already reported.
  if (ended != DragPivotPoint) Notify(L"transform_ended");
  return true;
}

void CTransformationWidget::HoverTest(const FloatVector& point) {
  m_ShownCursor = CursorImageNone;
  const int resizeCursor =
      (m_Drag.modifiers & ControlPressed) ? CursorImageDistort : CursorImageResize;
  // There is no break, so the last handle in this order that contains the point wins.
  for (int i : {0, 2, 4, 6, 1, 3, 5, 7}) {
    if (IsActive(*m_ResizeHandles[i]) && Contains(*m_ResizeHandles[i], point)) {
      m_ShownCursor = resizeCursor;
      m_Drag.handle = i;
    }
  }
  // Resize handles take precedence over rotation handles.
  if (m_ShownCursor != CursorImageNone) return;
  for (int k = 0; k < 4; ++k) {
    if (IsActive(*m_RotationHandles[k]) && Contains(*m_RotationHandles[k], point)) {
      m_ShownCursor = CursorImageRotate;
      m_Drag.handle = k;
    }
  }
}

void CTransformationWidget::ResizeStep() {
  const Location& start = m_Drag.startLocation;
  const HandlePoints P = HandlePointsOf(start.Contour);
  const int mods = m_Drag.modifiers;
  const ResizeKeys keys{(mods & ShiftPressed) != 0, (mods & ControlPressed) != 0, (mods & AltPressed) != 0,
                        (m_TransformFlags & FlagCanDistort) != 0, (m_TransformFlags & FlagMaintainRatio) != 0};
  const int i = m_Drag.handle;
  // The pointer's displacement since the press is turned into the shape's unrotated frame and
  // added to the handle's start point. At angle 0, a press at (100,100) and a pointer at (104,103)
  // move P[i] = (10,10) to (14,13).
  const FloatVector target = P[i] + (m_Drag.pointer - m_Drag.press) * misc::MatrixRotation(-start.Angle);
  const HandlePoints Q = i % 2 == 1 ? DragEdge(P, i, target, keys) : DragCorner(P, i, target, keys);
  // A refused result leaves the shape as it was after the last accepted step.
  if (!Acceptable(Q)) return;
  m_Location.Contour = misc::Poly4FromPoints(Q[0], Q[2], Q[4], Q[6]);
  m_Location.Pos = start.Pos;
  m_Location.Angle = start.Angle;
  // The pivot is carried from the start shape's coordinates into the new shape's, so it keeps its
  // place relative to the shape.
  m_Pivot = m_Location.GetAbsPos(start.GetPolyPos(m_Drag.startPivot));
  PlaceHandles();
  Notify(L"changed");
}

void CTransformationWidget::RotationStep() {
  const FloatVector c = m_Drag.pointer;
  const FloatVector q = m_Pivot;
  const FloatVector a = c - q;
  // b extends the pointer by its displacement since the last step, and is then scaled to the
  // length of a. By the law of cosines, alpha is the angle between a and b: roughly how far the
  // pointer turned about the pivot during this step.
  FloatVector b = c + (c - m_Drag.press) - q;
  const float la = Length(a);
  const float lb = Length(b);
  // With the pointer on the pivot there is no angle; the step is skipped and the drag is not
  // re-based.
  if (la < misc::kGeometryTolerance || lb < misc::kGeometryTolerance) return;
  b = b * (la / lb);
  const float cosine = (la * la + la * la - (b - a).ModSqr()) / (2 * la * la);
  float alpha = std::acos(std::clamp(cosine, -1.0f, 1.0f));
  // The sign is kept that makes the pointer's rotation land nearer the extrapolated point.
  if (Length(Rotate(c, alpha, q) - (q + b)) > Length(Rotate(c, -alpha, q) - (q + b))) alpha = -alpha;
  m_Location.Angle = m_Drag.startLocation.Angle + alpha;
  m_Location.Pos = Rotate(m_Drag.startLocation.Pos, alpha, q);
  // Rotation accumulates step by step, so each step re-bases at the current pointer.
  StartDrag(DragRotatePoint, m_Drag.handle, c);
  PlaceHandles();
  Notify(L"changed");
}

void CTransformationWidget::PivotStep() {
  m_Pivot = m_Drag.startPivot + (m_Drag.pointer - m_Drag.press);
  CentreOn(*m_PivotHandle, m_Pivot);
  Notify(L"pivot_moved");
}

void CTransformationWidget::MoveStep() {
  const FloatVector delta = m_Drag.pointer - m_Drag.press;
  m_Location.Pos = m_Drag.startLocation.Pos + delta;
  m_Pivot = m_Drag.startPivot + delta;
  PlaceHandles();
  Notify(L"changed");
}

void CTransformationWidget::UpdateCursor() {
  if (m_ShownCursor == CursorImageNone) return;
  CCursor& cursor = CCursor::Instance();
  // The system cursor is hidden while the gizmo draws its own cursor image.
  if (cursor.GetCursor() != CCursor::CursorNone) cursor.SetCursor(CCursor::CursorNone);
  m_CursorAngle = 0;
  FloatVector s;
  if (m_ShownCursor == CursorImageResize) {
    // The direction runs from the opposite handle to the pointer; halving does not change its
    // angle. The distort cursor falls to the else branch and stays unrotated at angle 0.
    s = (m_Drag.pointer - Centre(*m_ResizeHandles[(m_Drag.handle + 4) % 8])) / 2.0f;
  } else if (m_ShownCursor == CursorImageRotate) {
    s = m_Drag.pointer - Centre(*m_PivotHandle);
  } else {
    return;
  }
  m_CursorAngle = AngleToXAxis(s) + kCursorAngleBias;
}

void CTransformationWidget::DoDraw(graphics::CRenderer& renderer) {
  CWidget::DoDraw(renderer);
  for (int k = 0; k < 4; ++k) {
    // The outline joins the corner handles' centres.
    renderer.RenderLine(Centre(*m_ResizeHandles[2 * k]), Centre(*m_ResizeHandles[(2 * k + 2) % 8]),
                        m_LineColor);
  }
  const auto draw = [&](CImageWidget& handle) {
    if (IsActive(handle)) handle.Draw(renderer);
  };
  for (int k = 3; k >= 0; --k) draw(*m_RotationHandles[k]);
  draw(*m_PivotHandle);
  // Edge handles are drawn last, after the corners, and so end up on top.
  for (int i : {6, 4, 2, 0, 7, 5, 3, 1}) draw(*m_ResizeHandles[i]);
  if (m_ShownCursor == CursorImageNone) return;
  const graphics::CImage& image = m_CursorImages[m_ShownCursor];
  const misc::Vector<int> size = image.GetTextureSize();
  const FloatVector& p = m_Drag.pointer;
  // The cursor image is centred on the pointer and rotated about it.
  const misc::Rect<float> rect(p.X - size.X / 2.0f, p.Y - size.Y / 2.0f, static_cast<float>(size.X),
                               static_cast<float>(size.Y));
  image.DrawTransformed(renderer, rect, misc::MatrixRotation(m_CursorAngle, p.X, p.Y));
}

void CTransformationWidget::ResetTransformingLocations() {
  m_Members.clear();
  m_NextMember = kNotStarted;
}

void CTransformationWidget::AddTransformingLocation(const Location& location) {
  m_Members.push_back(location);
}

void CTransformationWidget::FitLocation(bool force) {
  // A single member without force gives its exact location, angle included. Otherwise the result
  // is an unrotated bounding box of every member's corners: members spanning (0,0) to (10,10) and
  // (20,5) to (30,15) give the box at (0,0) sized 30 by 15. With no members the location stays the
  // same, but the pivot and reference angle are still reset.
  if (m_Members.size() == 1 && !force) {
    SetLocation(m_Members.front());
  } else if (!m_Members.empty()) {
    // Starting at the float extremes lets the first corner set both bounds.
    FloatVector low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    FloatVector high(-low.X, -low.Y);
    for (const Location& member : m_Members) {
      for (const FloatVector& corner : member.GetPoly().Points) {
        low = FloatVector(std::min(low.X, corner.X), std::min(low.Y, corner.Y));
        high = FloatVector(std::max(high.X, corner.X), std::max(high.Y, corner.Y));
      }
    }
    SetLocation(Location(misc::Poly4FromRect({low.X, low.Y, high.X - low.X, high.Y - low.Y})));
  }
  // Must follow SetLocation, so members are stored against the fitted shape.
  AdaptTransformingLocations();
  PivotToCenter();
  // Later reads add only the rotation made since this fit.
  m_ReferenceAngle = m_Location.Angle;
}

void CTransformationWidget::AdaptTransformingLocations() {
  for (Location& member : m_Members) {
    const misc::Poly4 corners = member.GetPoly();
    // Corners and Pos are stored in the shape's coordinates, so they follow whatever the shape
    // goes through. The member's angle is kept as it was.
    for (int k = 0; k < 4; ++k) member.Contour.Points[k] = m_Location.GetPolyPos(corners.Points[k]);
    member.Pos = m_Location.GetPolyPos(member.Pos);
  }
}

bool CTransformationWidget::GetFirstTransformingLocation(Location& out) {
  m_NextMember = 0;
  return GetNextTransformingLocation(out);
}

bool CTransformationWidget::GetNextTransformingLocation(Location& out) {
  // Returns false before a first call and once past the last member.
  if (m_NextMember == kNotStarted || !ReadMember(m_NextMember, out)) return false;
  ++m_NextMember;
  return true;
}

bool CTransformationWidget::ReadMember(std::size_t index, Location& out) const {
  if (index >= m_Members.size()) return false;
  const Location& member = m_Members[index];
  out.Angle = member.Angle + (m_Location.Angle - m_ReferenceAngle);
  out.Pos = m_Location.GetAbsPos(member.Pos);
  for (int k = 0; k < 4; ++k) {
    // Corners are taken to absolute positions through the current shape, then turned back by the
    // member's angle about its Pos and made relative to it. This gives the same unrotated,
    // Pos-relative frame that ResizeStep treats Contour as.
    out.Contour.Points[k] =
        Rotate(m_Location.GetAbsPos(member.Contour.Points[k]), -out.Angle, out.Pos) - out.Pos;
  }
  return true;
}

void CTransformationWidget::Notify(const wchar_t* action) {
  // Without a parent, notifications are dropped.
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(action, this);
}

// The factory's creator, with an empty id.
CWidget* CreateTransformationWidget() { return new CTransformationWidget(std::wstring()); }

}  // namespace tarn::gui
