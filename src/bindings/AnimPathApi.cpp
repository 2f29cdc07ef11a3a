// The Bezier path of the table "anim" with its points, segments and their iterators.
#include "bindings/AnimApi.h"
#include "bindings/Registration.h"
#include "corvane/Containers.h"
#include "graphics/Renderer.h"
#include "misc/animation/Path.h"

namespace tarn::bindings {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using corvane::impl::KeepAlive;
using misc::FloatVector;
using misc::anim::CPath;
using Point = CPath::Point;

// Index 0 or 1 is that control point, changeable in place; any other index gives a zero
// vector shared by all points (one per form), made on first use.
FloatVector& ControlPoint(Point& point, unsigned index) {
  static FloatVector outOfRange;
  return index < point.ControlPoints.size() ? point.ControlPoints[index] : outOfRange;
}
const FloatVector& ConstControlPoint(const Point& point, unsigned index) {
  static const FloatVector outOfRange;
  return index < point.ControlPoints.size() ? point.ControlPoints[index] : outOfRange;
}
Point* MakePoint(const FloatVector& pos, const FloatVector& control0, const FloatVector& control1) {
  return new Point(pos, control0, control1);
}

corvane::LuaNamespace* PathScope() {
  auto* point = new ScriptClass<Point>("Point");
  point->Constructor<const Point&>();
  point->Factory(&MakePoint);
  point->Member("Pos", &Point::Pos);
  point->Method("ControlPoints", &ConstControlPoint, KeepAlive()).Method("ControlPoints", &ControlPoint, KeepAlive());
  auto* scope = corvane::MakeNamespace("CPath");
  scope->AddClass(point);
  scope->AddClass(new CustomClass<CPath::Segment>("Segment"));
  scope->AddClass(corvane::impl::BindGenericIterator<misc::CConstGenericIterator<CPath::PointsT>>("ConstPointIteratorT"));
  scope->AddClass(
      corvane::impl::BindGenericIterator<misc::CConstGenericIterator<CPath::SegmentsT>>("ConstSegmentIteratorT"));
  return scope;
}

void DrawPath(const CPath& path, graphics::CRenderer* renderer, const graphics::Color& color) {
  if (!renderer) corvane::RaiseError("Draw: no renderer");
  path.Draw(*renderer, color);
}
void SetPoint(CPath& path, const Point& point, const Point& value) { path.SetPoint(&point, value); }
misc::Location GetLocation(const CPath& path) { return path.GetLocation(); }

GenericClass* PathClass() {
  auto* cls = new CustomClass<CPath>("CPath");
  cls->Constructor<>().Constructor<const CPath&>();
  cls->Method("Draw", &DrawPath);
  cls->Method("SetClosed", &CPath::SetClosed).Method("IsClosed", &CPath::IsClosed);
  cls->Method("SetPoint", &SetPoint);
  cls->Method("AddAbsPoint", &CPath::AddAbsPoint, KeepAlive());
  cls->Method("AddLocalPoint", &CPath::AddLocalPoint, KeepAlive());
  cls->Method("InsertPoint", &CPath::InsertPoint, KeepAlive());
  cls->Method("DeletePoint", &CPath::DeletePoint);
  cls->Method("GetPosByCoef", &CPath::GetPosByCoef).Method("GetCoefByPos", &CPath::GetCoefByPos);
  cls->Method("GetSegmentByCoef", &CPath::GetSegmentByCoef, KeepAlive());
  cls->Method("GetSegmentByPos", &CPath::GetSegmentByPos, KeepAlive());
  cls->Method("GetPointByPos", &CPath::GetPointByPos, KeepAlive());
  cls->Method("SetLocation", &CPath::SetLocation).Method("GetLocation", &GetLocation);
  cls->Method("GetBoundRect", &CPath::GetBoundRect);
  cls->Method("EnumPoints", &CPath::EnumPoints).Method("GetPointNum", &CPath::GetPointNum);
  cls->Method("GetPoint", &CPath::GetPoint, KeepAlive()).Method("GetPoints", &CPath::GetPoints, KeepAlive());
  cls->Method("EnumSegments", &CPath::EnumSegments).Method("GetSegmentNum", &CPath::GetSegmentNum);
  cls->Method("GetSegment", &CPath::GetSegment, KeepAlive());
  cls->Method("GetSegments", &CPath::GetSegments, KeepAlive());
  return cls;
}

}  // namespace

void AddPathClasses(corvane::LuaNamespace& anim) {
  anim.AddNamespace(PathScope());
  anim.AddClass(PathClass());
}

}  // namespace tarn::bindings
