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

template <class T>
using Other = std::conditional_t<std::is_same_v<T, float>, int, float>;

template <class T>
GenericClass* VectorClass(const std::string& name) {
  using V = misc::Vector<T>;
  using W = misc::Vector<Other<T>>;
  auto* cls = new CustomClass<V>(name);
  cls->template Constructor<T, T>().template Constructor<const FloatVector&>().template Constructor<const IntVector&>();
  cls->Member("X", &V::X).Member("Y", &V::Y);
  cls->Method("ModSqr", &V::ModSqr);
  cls->Method("Dot", &V::template Dot<int>).Method("Dot", &V::template Dot<float>);
  cls->template BinaryOperator<OperatorUnm>();
  cls->template BinaryOperator<OperatorAdd, const V&>().template BinaryOperator<OperatorSub, const V&>();
  cls->template BinaryOperator<OperatorAdd, const W&>().template BinaryOperator<OperatorSub, const W&>();
  cls->template BinaryOperator<OperatorMul, const Matrix&>();
  cls->template BinaryOperator<OperatorMul, T>().template BinaryOperator<OperatorDiv, T>();
  cls->template BinaryOperator<OperatorEq, const V&>().template BinaryOperator<OperatorEq, const W&>();
  return cls;
}

template <class T>
GenericClass* RectClass(const std::string& name) {
  using R = misc::Rect<T>;
  using V = misc::Vector<T>;
  auto* cls = new CustomClass<R>(name);
  cls->template Constructor<T, T, T, T>().template Constructor<const FloatRect&>();
  cls->template Constructor<const IntRect&>().template Constructor<const V&, const V&>();
  cls->Member("X", &R::X).Member("Y", &R::Y).Member("Width", &R::Width).Member("Height", &R::Height);
  cls->Method("IsIntersects", &R::IsIntersects).Method("GetIntersection", &R::GetIntersection);
  cls->Method("GetUnion", &R::GetUnion);
  cls->Method("IsContains", static_cast<bool (R::*)(const R&) const>(&R::IsContains));
  cls->Method("IsContains", static_cast<bool (R::*)(T, T) const>(&R::IsContains));
  cls->template BinaryOperator<OperatorEq>();
  return cls;
}

// Rows and columns run from 0 to 2; larger indices read the last row or column.
float Elem(const Matrix& m, unsigned row, unsigned column) { return m.Elem(row, column); }

GenericClass* MatrixClass() {
  auto* cls = new CustomClass<Matrix>("FloatMatrix");
  cls->Constructor<>();
  cls->Constructor<float, float, float, float, float, float, float, float, float>();
  cls->Constructor<const Matrix&>();
  cls->Method("Elem", &Elem);
  cls->BinaryOperator<OperatorUnm>().BinaryOperator<OperatorAdd>().BinaryOperator<OperatorSub>();
  cls->BinaryOperator<OperatorMul>().BinaryOperator<OperatorMul, float>().BinaryOperator<OperatorDiv, float>();
  cls->BinaryOperator<OperatorEq>();
  return cls;
}

// Corners 0 to 3; a larger index names corner 3.
FloatVector& Point(Poly4& poly, unsigned index) { return poly.Point(index); }
const FloatVector& PointConst(const Poly4& poly, unsigned index) { return poly.Point(index); }
bool PolyContains(const Poly4& poly, float x, float y) { return poly.IsContains(x, y); }

GenericClass* PolyClass() {
  auto* cls = new CustomClass<Poly4>("Poly4");
  cls->Constructor<>().Constructor<const Poly4&>();
  cls->Method("IsContains", &PolyContains);
  cls->Method("Point", &Point, KeepAlive()).Method("Point", &PointConst, KeepAlive());
  cls->Method("GetBoundingRect", &Poly4::GetBoundingRect).Method("IsIntersects", &Poly4::IsIntersects);
  cls->Method("Scale", &Poly4::Scale);
  cls->BinaryOperator<OperatorAdd, const FloatVector&>().BinaryOperator<OperatorAdd, const IntVector&>();
  cls->BinaryOperator<OperatorSub, const FloatVector&>().BinaryOperator<OperatorSub, const IntVector&>();
  cls->BinaryOperator<OperatorMul, const Matrix&>().BinaryOperator<OperatorMul, float>();
  cls->BinaryOperator<OperatorEq>();
  return cls;
}

GenericClass* LocationClass() {
  auto* cls = new CustomClass<Location>("Location");
  cls->Constructor<>().Constructor<const FloatVector&, const Poly4&, float>();
  cls->Constructor<const Location&>().Constructor<const Poly4&>(nullptr, true);
  cls->Member("Pos", &Location::Pos).Member("Contour", &Location::Contour).Member("Angle", &Location::Angle);
  cls->Method("IsContains", &Location::IsContains).Method("Scale", &Location::Scale);
  cls->Method("GetPolyPos", &Location::GetPolyPos).Method("GetAbsPos", &Location::GetAbsPos);
  cls->Method("GetPoly", &Location::GetPoly);
  return cls;
}

GenericClass* ProxySettingsClass() {
  using misc::ProxySettings;
  auto* cls = new CustomClass<ProxySettings>("ProxySettings");
  cls->Constructor<>();
  cls->Member("Enable", &ProxySettings::Enable).Member("Host", &ProxySettings::Host);
  cls->Member("Port", &ProxySettings::Port);
  return cls;
}

}  // namespace

void AddMiscValueTypes(corvane::LuaNamespace& table) {
  table.AddClass(VectorClass<float>("FloatVector"));
  table.AddClass(VectorClass<int>("IntVector"));
  table.AddClass(RectClass<float>("FloatRect"));
  table.AddClass(RectClass<int>("IntRect"));
  table.AddClass(MatrixClass());
  table.AddClass(PolyClass());
  table.AddClass(LocationClass());
  table.AddClass(BindPair<bool, float>("BoolFloatPair"));
  table.AddClass(ProxySettingsClass());
}

}  // namespace tarn::bindings
