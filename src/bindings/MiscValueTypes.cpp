// The geometry value types of the table "misc": vectors, rectangles, matrices,
// polygons and locations, with their operators.
#include <string>

#include "bindings/Registration.h"
#include "corvane/Containers.h"
#include "misc/Geometry.h"
#include "misc/Location.h"
#include "misc/Matrix.h"
#include "misc/Poly.h"
#include "misc/ProxySettings.h"
#include "misc/Rect.h"
#include "misc/Vector.h"

namespace tarn::bindings {
namespace {

using namespace corvane::impl;
using misc::FloatRect;
using misc::FloatVector;
using misc::IntRect;
using misc::IntVector;
using misc::Location;
using Matrix = misc::Matrix<float>;
using Poly4 = misc::Poly<4>;

// Other<T> gives the other element type: int when T is float, float for any other T. VectorClass
// uses it so that FloatVector's operators also take an IntVector, and IntVector's take a
// FloatVector.
template <class T>
using Other = std::conditional_t<std::is_same_v<T, float>, int, float>;

// The entry with an empty name describes the class itself and "()" describes its constructors. A
// name of several words, such as "X Y" or "__add __sub", shares one text among those members.
const corvane::Doc kVectorDocs[] = {
    {"", "a 2-D vector or point (FloatVector: numbers with fractions, IntVector: whole numbers)"},
    {"()", "(x, y); (vector): a copy of a FloatVector or IntVector (an IntVector truncates)"},
    {"X Y", "a component"},
    {"ModSqr", "x * x + y * y, the squared length"},
    {"Dot", "the dot product with another vector"},
    {"__unm", "the vector turned round"},
    {"__add __sub", "the component-wise sum or difference with another vector"},
    {"__mul", "vector * number: scaled; vector * FloatMatrix: the point transformed as a row vector"},
    {"__div", "every component divided by a number (an IntVector divided by 0 gives 0)"},
    {"__eq", "true when both components are equal"},
};

// Builds the script class for misc::Vector<T> under the given name. AddMiscValueTypes instantiates
// it twice, with float as FloatVector and int as IntVector. The class object is created with new
// and returned for the caller to add to a table.
template <class T>
GenericClass* VectorClass(const std::string& name) {
  using V = misc::Vector<T>;
  using W = misc::Vector<Other<T>>;
  auto* cls = new CustomClass<V>(name);
  cls->Document(corvane::Docs(kVectorDocs));
  // Besides the two components of type T, each vector type can be built from either vector type,
  // so scripts convert between FloatVector and IntVector by constructing one from the other.
  cls->template Constructor<T, T>().template Constructor<const FloatVector&>().template Constructor<const IntVector&>();
  cls->Member("X", &V::X).Member("Y", &V::Y);
  cls->Method("ModSqr", &V::ModSqr);
  // Dot is registered once per Dot instantiation, int and float, so the argument may be a vector
  // of either element type.
  cls->Method("Dot", &V::template Dot<int>).Method("Dot", &V::template Dot<float>);
  // Unary minus goes through BinaryOperator with no operand type.
  cls->template BinaryOperator<OperatorUnm>();
  cls->template BinaryOperator<OperatorAdd, const V&>().template BinaryOperator<OperatorSub, const V&>();
  // W is the vector of the other element type, so FloatVector + IntVector and IntVector -
  // FloatVector are accepted alongside same-type arithmetic.
  cls->template BinaryOperator<OperatorAdd, const W&>().template BinaryOperator<OperatorSub, const W&>();
  // The matrix is always float (Matrix is misc::Matrix<float>), even for IntVector.
  cls->template BinaryOperator<OperatorMul, const Matrix&>();
  // Scaling and division take a number of the vector's own element type T, so IntVector * 2 takes
  // an int.
  cls->template BinaryOperator<OperatorMul, T>().template BinaryOperator<OperatorDiv, T>();
  // Equality is registered against both vector types, like add and subtract.
  cls->template BinaryOperator<OperatorEq, const V&>().template BinaryOperator<OperatorEq, const W&>();
  return cls;
}

const corvane::Doc kRectDocs[] = {
    {"",
     "a rectangle {X, Y, Width, Height} covering X <= x < X + Width and Y <= y < Y + Height (FloatRect: numbers "
     "with fractions, IntRect: whole numbers)"},
    {"()",
     "(x, y, width, height); (rect): a copy of a FloatRect or IntRect; (corner, corner): spanned by two opposite "
     "corners"},
    {"X Y", "the top-left corner"},
    {"Width Height", "the size"},
    {"IsIntersects", "true when the two rectangles overlap (touching edges do not)"},
    {"GetIntersection", "the common part, all zero when there is none"},
    {"GetUnion", "the rectangle that bounds both"},
    {"IsContains",
     "(rect): true when it lies within this one (edges may touch); (x, y): true when the point is inside"},
    {"__eq", "true when all four fields are equal"},
};

// Builds the script class for misc::Rect<T>; AddMiscValueTypes uses float for FloatRect and int
// for IntRect.
template <class T>
GenericClass* RectClass(const std::string& name) {
  using R = misc::Rect<T>;
  using V = misc::Vector<T>;
  auto* cls = new CustomClass<R>(name);
  cls->Document(corvane::Docs(kRectDocs));
  // Four T values (x, y, width, height), or a copy of either rectangle type.
  cls->template Constructor<T, T, T, T>().template Constructor<const FloatRect&>();
  // The two-corner constructor takes vectors of the rectangle's own element type only.
  cls->template Constructor<const IntRect&>().template Constructor<const V&, const V&>();
  cls->Member("X", &R::X).Member("Y", &R::Y).Member("Width", &R::Width).Member("Height", &R::Height);
  cls->Method("IsIntersects", &R::IsIntersects).Method("GetIntersection", &R::GetIntersection);
  cls->Method("GetUnion", &R::GetUnion);
  // Rect has two IsContains overloads, so each static_cast selects one by its exact signature;
  // without it the member address would be ambiguous. Both are registered under the one script
  // name.
  cls->Method("IsContains", static_cast<bool (R::*)(const R&) const>(&R::IsContains));
  cls->Method("IsContains", static_cast<bool (R::*)(T, T) const>(&R::IsContains));
  // Only == against the same rectangle type is registered; unlike the vectors there is no mixed
  // FloatRect/IntRect operator.
  cls->template BinaryOperator<OperatorEq>();
  return cls;
}

// Rows and columns run from 0 to 2; larger indices read the last row or column.
float Elem(const Matrix& m, unsigned row, unsigned column) { return m.Elem(row, column); }

const corvane::Doc kMatrixDocs[] = {
    {"", "a 3 x 3 transformation matrix, row by row; points are row vectors (see tarn.misc.Matrix* functions)"},
    {"()", "(): (0,0), (0,1), (1,0) and (1,1) zero, the rest unset; (nine numbers): row by row; (other): a copy"},
    {"Elem", "(row, column): the element, each index 0 to 2"},
    {"__unm", "every element negated"},
    {"__add __sub", "the element-wise sum or difference"},
    {"__mul", "matrix * matrix: the product (first this one, then the other); matrix * number: every element scaled"},
    {"__div", "every element divided by a number"},
    {"__eq", "true when all nine elements are equal"},
};

// Builds the one script class for misc::Matrix<float>, named FloatMatrix.
GenericClass* MatrixClass() {
  auto* cls = new CustomClass<Matrix>("FloatMatrix");
  cls->Document(corvane::Docs(kMatrixDocs));
  // The three constructors take nothing, nine floats row by row, or another matrix.
  cls->Constructor<>();
  cls->Constructor<float, float, float, float, float, float, float, float, float>();
  cls->Constructor<const Matrix&>();
  // Elem is bound through the free function Elem, which takes the matrix as its first parameter in
  // place of this.
  cls->Method("Elem", &Elem);
  cls->BinaryOperator<OperatorUnm>().BinaryOperator<OperatorAdd>().BinaryOperator<OperatorSub>();
  // Multiplication is registered twice, with no operand type and with float, giving both matrix *
  // matrix and matrix * number.
  cls->BinaryOperator<OperatorMul>().BinaryOperator<OperatorMul, float>().BinaryOperator<OperatorDiv, float>();
  cls->BinaryOperator<OperatorEq>();
  return cls;
}

// Corners 0 to 3; a larger index names corner 3.
FloatVector& Point(Poly4& poly, unsigned index) { return poly.Point(index); }
// The const counterpart of Point, so the method is also available on a const polygon.
const FloatVector& PointConst(const Poly4& poly, unsigned index) { return poly.Point(index); }
const corvane::Doc kPolyDocs[] = {
    {"", "a polygon of four corners, numbered 0 to 3: the outline of widgets and objects"},
    {"()", "(): four corners at (0, 0); (other): a copy"},
    {"IsContains", "(x, y): true when the point is inside (a convex polygon; points on an edge are outside)"},
    {"Point", "the corner at an index 0 to 3, changeable in place (a larger index names corner 3)"},
    {"GetBoundingRect", "the rectangle that bounds the four corners"},
    {"IsIntersects", "true when one polygon lies inside the other or two edges cross"},
    {"Scale", "(sx, sy): multiplies every corner's x by sx and y by sy"},
    {"__add __sub", "the polygon moved by a vector"},
    {"__mul", "polygon * FloatMatrix: every corner transformed; polygon * number: every corner scaled"},
    {"__eq", "true when the corners are equal within a small tolerance"},
};

// Wraps Poly4::IsContains in a free function that takes the polygon as its first parameter.
bool PolyContains(const Poly4& poly, float x, float y) { return poly.IsContains(x, y); }

// Builds the script class for misc::Poly<4>, named Poly4.
GenericClass* PolyClass() {
  auto* cls = new CustomClass<Poly4>("Poly4");
  cls->Document(corvane::Docs(kPolyDocs));
  cls->Constructor<>().Constructor<const Poly4&>();
  cls->Method("IsContains", &PolyContains);
  // Both Point overloads return a reference into the polygon rather than a copy, which is what
  // makes a corner changeable in place. Each is registered with the KeepAlive() policy because the
  // result refers into the polygon's storage.
  cls->Method("Point", &Point, KeepAlive()).Method("Point", &PointConst, KeepAlive());
  cls->Method("GetBoundingRect", &Poly4::GetBoundingRect).Method("IsIntersects", &Poly4::IsIntersects);
  cls->Method("Scale", &Poly4::Scale);
  // Moving accepts both vector types, for add and subtract alike.
  cls->BinaryOperator<OperatorAdd, const FloatVector&>().BinaryOperator<OperatorAdd, const IntVector&>();
  cls->BinaryOperator<OperatorSub, const FloatVector&>().BinaryOperator<OperatorSub, const IntVector&>();
  // Multiplication takes a float matrix or a float number.
  cls->BinaryOperator<OperatorMul, const Matrix&>().BinaryOperator<OperatorMul, float>();
  cls->BinaryOperator<OperatorEq>();
  return cls;
}

const corvane::Doc kLocationDocs[] = {
    {"", "a placed shape: a four-corner contour relative to Pos, turned by Angle"},
    {"()",
     "(): all zero; (pos, contour, angle); (other): a copy; (polygon): Pos at the crossing of its diagonals, the "
     "contour around it"},
    {"Pos", "the position the contour is relative to"},
    {"Contour", "the four corners relative to Pos"},
    {"Angle", "the turn in radians"},
    {"IsContains", "true when an absolute point lies inside the outline"},
    {"Scale", "(sx, sy): scales the contour (Pos and Angle stay)"},
    {"GetPolyPos", "the (u, v) of an absolute point within the outline, corners at (0, 0), (1, 0), (1, 1), (0, 1)"},
    {"GetAbsPos", "the absolute point of a (u, v) within the outline"},
    {"GetPoly", "the absolute outline: the contour turned by Angle, then moved by Pos"},
};

// Builds the script class for misc::Location, with constructors, its three data members as fields
// and its geometry methods.
GenericClass* LocationClass() {
  auto* cls = new CustomClass<Location>("Location");
  cls->Document(corvane::Docs(kLocationDocs));
  cls->Constructor<>().Constructor<const FloatVector&, const Poly4&, float>();
  // Unlike the other constructors, the polygon constructor is given explicit arguments: no policy
  // (nullptr) and true.
  cls->Constructor<const Location&>().Constructor<const Poly4&>(nullptr, true);
  // Pos, Contour and Angle are exposed as fields, so scripts read and assign them directly.
  cls->Member("Pos", &Location::Pos).Member("Contour", &Location::Contour).Member("Angle", &Location::Angle);
  cls->Method("IsContains", &Location::IsContains).Method("Scale", &Location::Scale);
  cls->Method("GetPolyPos", &Location::GetPolyPos).Method("GetAbsPos", &Location::GetAbsPos);
  cls->Method("GetPoly", &Location::GetPoly);
  return cls;
}

const corvane::Doc kProxySettingsDocs[] = {
    {"", "the user's HTTP proxy, as GetProxySettings reads it"},
    {"()", "(): not enabled, no host, port 80"},
    {"Enable", "true when a proxy is set"},
    {"Host", "the proxy's host name"},
    {"Port", "the proxy's port"},
};

// Builds the ProxySettings script class with only a default constructor. Scripts fill it through
// its three fields.
GenericClass* ProxySettingsClass() {
  using misc::ProxySettings;
  auto* cls = new CustomClass<ProxySettings>("ProxySettings");
  cls->Document(corvane::Docs(kProxySettingsDocs));
  cls->Constructor<>();
  cls->Member("Enable", &ProxySettings::Enable).Member("Host", &ProxySettings::Host);
  cls->Member("Port", &ProxySettings::Port);
  return cls;
}

}  // namespace

// Adds each geometry class and the proxy settings to the given table, one builder call per class.
// Each builder allocates a new class object that is handed straight to AddClass.
void AddMiscValueTypes(corvane::LuaNamespace& table) {
  table.AddClass(VectorClass<float>("FloatVector"));
  table.AddClass(VectorClass<int>("IntVector"));
  table.AddClass(RectClass<float>("FloatRect"));
  table.AddClass(RectClass<int>("IntRect"));
  table.AddClass(MatrixClass());
  table.AddClass(PolyClass());
  table.AddClass(LocationClass());
  // BoolFloatPair comes from the BindPair helper instead of a builder in this file.
  table.AddClass(BindPair<bool, float>("BoolFloatPair"));
  table.AddClass(ProxySettingsClass());
}

}  // namespace tarn::bindings
