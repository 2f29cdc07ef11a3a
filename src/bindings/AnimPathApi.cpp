// The Bezier path of the table "anim" with its points, segments and their iterators.
#include "bindings/AnimApi.h"
#include "bindings/Registration.h"
#include "clips/Path.h"
#include "corvane/Containers.h"
#include "graphics/Renderer.h"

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
  // Function-local static, built once on the first out-of-range call. Because it is handed out as
  // a mutable reference, a script write through an index of 2 or more lands in this one vector and
  // shows in every later out-of-range read through this overload. The test is against
  // ControlPoints.size(), so on a point with two entries index 2 gives 2 < 2, false, and falls
  // back here.
  static FloatVector outOfRange;
  return index < point.ControlPoints.size() ? point.ControlPoints[index] : outOfRange;
}
// The const overload keeps a const static of its own, so reads past the range always see a
// default-constructed vector, whatever was written through the mutable overload.
const FloatVector& ConstControlPoint(const Point& point, unsigned index) {
  static const FloatVector outOfRange;
  return index < point.ControlPoints.size() ? point.ControlPoints[index] : outOfRange;
}
// Builds a point from its place and both control points through Point's three-argument
// constructor; Factory publishes it as the second way to make a point, beside the copy
// constructor.
Point* MakePoint(const FloatVector& pos, const FloatVector& control0, const FloatVector& control1) {
  return new Point(pos, control0, control1);
}

// Each entry pairs a script name with its text; the empty name stands for the class itself and
// "()" for its ways of construction.
const corvane::Doc kPointDocs[] = {
    {"", "a point of a path with its two control points, in the path's local (u, v) coordinates"},
    {"()", "(other): a copy; (pos, control 0, control 1): a new point"},
    {"Pos", "the point's place"},
    {"ControlPoints",
     "control point 0 (of the curve that starts here) or 1 (of the curve that ends here), changeable in place; "
     "another index gives a zero vector shared by all points"},
};

// Builds the namespace "CPath" for the path's helper classes: Point with its members, Segment, and
// the iterator classes over the point and segment containers.
corvane::LuaNamespace* PathScope() {
  auto* point = new ScriptClass<Point>("Point");
  point->Document(corvane::Docs(kPointDocs));
  point->Constructor<const Point&>();
  point->Factory(&MakePoint);
  point->Member("Pos", &Point::Pos);
  // Both overloads share the script name "ControlPoints", one for a const point and one for a
  // mutable point. Each gets KeepAlive, since its result is a reference into the point's
  // ControlPoints or into a function-local static.
  point->Method("ControlPoints", &ConstControlPoint, KeepAlive()).Method("ControlPoints", &ControlPoint, KeepAlive());
  auto* scope = corvane::MakeNamespace("CPath");
  scope->AddClass(point);
  // No methods are added to Segment here; its description sits in kPathDocs under "Segment".
  scope->AddClass(new CustomClass<CPath::Segment>("Segment"));
  // The iterator classes are made from the const generic iterator over CPath::PointsT and
  // CPath::SegmentsT, the containers of points and segments.
  scope->AddClass(corvane::impl::BindGenericIterator<misc::CConstGenericIterator<CPath::PointsT>>("ConstPointIteratorT"));
  scope->AddClass(
      corvane::impl::BindGenericIterator<misc::CConstGenericIterator<CPath::SegmentsT>>("ConstSegmentIteratorT"));
  return scope;
}

// A nil renderer from a script is stopped here with RaiseError before path.Draw would dereference
// it.
void DrawPath(const CPath& path, graphics::CRenderer* renderer, const graphics::Color& color) {
  if (!renderer) corvane::RaiseError("Draw: no renderer");
  path.Draw(*renderer, color);
}
// CPath::SetPoint takes the point to change by address, so the script's reference is passed on as
// a pointer, and value supplies the new place and control points.
void SetPoint(CPath& path, const Point& point, const Point& value) { path.SetPoint(&point, value); }
// Gives the script the location by value, a copy of what CPath::GetLocation returns; SetLocation
// is the way to give the path a new one.
misc::Location GetLocation(const CPath& path) { return path.GetLocation(); }

const corvane::Doc kPathDocs[] = {
    {"",
     "a chain of cubic Bezier curves inside a location; a coefficient (0 to 1 of its length) maps to a point and "
     "back"},
    {"()", "(): no points, closed (its last point will join its first: SetClosed(false) opens it); (other): a copy"},
    {"Segment", "one curve of a path, between two points"},
    {"ConstPointIteratorT", "walks the points of a path"},
    {"ConstSegmentIteratorT", "walks the segments of a path"},
    {"Draw", "(renderer, colour): draws the path as lines"},
    {"SetClosed IsClosed", "whether the last point joins the first"},
    {"SetPoint", "(point, value): gives a point of the path the place and control points of value"},
    {"AddAbsPoint", "(pos, control 0, control 1): appends a point given in absolute coordinates"},
    {"AddLocalPoint", "appends a point given in local (u, v) coordinates; nil (nothing added) unless it lies in 0..1"},
    {"InsertPoint",
     "inserts a point at a coefficient, on the curve; where the coefficient lies on no segment (a path of one point, "
     "a coefficient beyond 0..1 or not a number) inserts nothing and gives the first point; nil for a path without "
     "points"},
    {"DeletePoint", "removes a point"},
    {"GetPosByCoef", "the absolute point at a coefficient"},
    {"GetCoefByPos", "(point, out): the coefficient of the path's place nearest the point; out gets the offset to it"},
    {"GetSegmentByCoef", "the segment at a coefficient"},
    {"GetSegmentByPos", "(point, out): the segment nearest the point; out gets the offset"},
    {"GetPointByPos",
     "(point, out): the end nearer the point of the segment nearest it, however far (the first point for a path "
     "without segments), nil for a path without points; out gets the offset"},
    {"SetLocation GetLocation", "the location the path lies in: moving, turning or stretching it moves the path"},
    {"GetBoundRect", "the rectangle that bounds the path"},
    {"EnumPoints EnumSegments", "the number of points or segments"},
    {"GetPointNum GetSegmentNum", "the 0-based index of a point or segment, -1 when it is none of this path's"},
    {"GetPoint GetSegment", "the point or segment at a 0-based index, nil out of range"},
    {"GetPoints GetSegments", "an iterator over the points or segments"},
};

GenericClass* PathClass() {
  auto* cls = new CustomClass<CPath>("CPath");
  cls->Document(corvane::Docs(kPathDocs));
  // Two constructors: the empty one and the copy from another path.
  cls->Constructor<>().Constructor<const CPath&>();
  cls->Method("Draw", &DrawPath);
  cls->Method("SetClosed", &CPath::SetClosed).Method("IsClosed", &CPath::IsClosed);
  cls->Method("SetPoint", &SetPoint);
  // Calls that hand back points, segments or iterators of the path carry KeepAlive; others such as
  // GetPosByCoef, GetCoefByPos and GetBoundRect do not.
  cls->Method("AddAbsPoint", &CPath::AddAbsPoint, KeepAlive());
  cls->Method("AddLocalPoint", &CPath::AddLocalPoint, KeepAlive());
  cls->Method("InsertPoint", &CPath::InsertPoint, KeepAlive());
  cls->Method("DeletePoint", &CPath::DeletePoint);
  cls->Method("GetPosByCoef", &CPath::GetPosByCoef).Method("GetCoefByPos", &CPath::GetCoefByPos);
  cls->Method("GetSegmentByCoef", &CPath::GetSegmentByCoef, KeepAlive());
  cls->Method("GetSegmentByPos", &CPath::GetSegmentByPos, KeepAlive());
  cls->Method("GetPointByPos", &CPath::GetPointByPos, KeepAlive());
  // GetLocation goes through the by-value wrapper, while SetLocation binds CPath's member
  // directly.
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

// Adds the "CPath" namespace of helper classes first, then the CPath class itself, both under the
// anim namespace the caller passes in.
void AddPathClasses(corvane::LuaNamespace& anim) {
  anim.AddNamespace(PathScope());
  anim.AddClass(PathClass());
}

}  // namespace tarn::bindings
