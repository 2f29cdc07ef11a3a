/*
 * CPathObject keeps its whole placement inside the wrapped CPath: the position, contour and angle
 * setters read the path's location, change one field and write it back. Hit tests ask the path for
 * a point's offset from its lines. Load and Save carry the closed flag and each point's anchor and
 * two control points under a "path" child.
 */
#include "clips/PathObject.h"

#include "clips/DefinitionValues.h"
#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "misc/XmlElement.h"

namespace tarn::misc::anim {
namespace {

// Squared, so IsContains can compare it with ModSqr and needs no square root: 9 is 3 squared.
constexpr float kHitDistanceSqr = 9.0f;  // within 3 units of the drawn lines

}  // namespace

const char* CPathObject::GetClassType() {
  static const char* const type = "path";
  return type;
}

void CPathObject::Draw(graphics::CRenderer& renderer) {
  if (IsVisible()) m_Path.Draw(renderer, graphics::Color(255, 255, 255, 0));
}

void CPathObject::DoSetPos(const FloatVector& pos) {
  // Copying the whole location and writing it back keeps its contour and angle; SetPoly and
  // SetAngle do the same for their own field.
  Location location = m_Path.GetLocation();
  location.Pos = pos;
  m_Path.SetLocation(location);
}

void CPathObject::SetPoly(const Poly4& poly) {
  Location location = m_Path.GetLocation();
  location.Contour = poly;
  m_Path.SetLocation(location);
}

void CPathObject::SetAngle(float angle) {
  Location location = m_Path.GetLocation();
  location.Angle = angle;
  m_Path.SetLocation(location);
}

bool CPathObject::IsContains(const FloatVector& point) const {
  // A path without a segment has no line to be near.
  if (m_Path.EnumSegments() == 0) return false;
  FloatVector offset;
  m_Path.GetCoefByPos(point, offset);
  return offset.ModSqr() <= kHitDistanceSqr;
}

void CPathObject::Load(const core::CSettingsGroup& element, const LoadPathHelper& paths) {
  // Cleared first, so a reload never keeps points from before; with no "path" child the path stays
  // empty and IsContains returns false.
  m_Path = CPath();
  CClipObject::Load(element, paths);
  const core::CSettingsGroup* data = element.GetChildRef(L"path");
  if (!data) return;
  m_Path.SetClosed(GetInt(*data, L"closed") != 0);
  // Every child counts as a point, whatever its name.
  for (const core::CSettingsGroup* point = data->GetFirstChildRef(); point; point = point->GetNextSiblingRef())
    m_Path.AddLocalPoint(CPath::Point(GetVector(*point, L"a"), GetVector(*point, L"p1"), GetVector(*point, L"p2")));
}

void CPathObject::Save(CXmlElement& parent) const {
  CXmlElement element(parent, GetType());
  SaveProperties(element);
  SaveKeyStates(element);
  CXmlElement data(element, "path");
  data.Attr("closed", m_Path.IsClosed() ? 1 : 0);
  for (const CPath::Point& point : m_Path.GetPointList()) {
    CXmlElement p(data, "p");
    p.WriteAttribute("a", point.Pos);
    p.WriteAttribute("p1", point.ControlPoints[0]);
    p.WriteAttribute("p2", point.ControlPoints[1]);
  }
}

}  // namespace tarn::misc::anim
