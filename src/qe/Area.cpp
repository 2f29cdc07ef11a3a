/*
 * Keeps a click area's outline as a ring of shared points: point i joins point i+1, and the last
 * joins the first. Hit testing casts a horizontal ray through the tested point and counts the
 * outline crossings on each side of it. The editor helpers find a corner or an edge near the
 * pointer, insert and remove corners, and draw the ring. Load reads the run of <point> children
 * with their offsets and Save writes them back. Clone gives the copy fresh points.
 */
#include "qe/Area.h"

#include <cmath>

#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "misc/Geometry.h"
#include "misc/Rect.h"
#include "misc/XmlElement.h"
#include "qe/QuestXml.h"

namespace qe {

using tarn::misc::FloatVector;

namespace {

// The ray reaches this far on each side of the tested point, so only outline within this
// horizontal distance is counted.
constexpr float kRayReach = 10000.0f;

float Distance(const FloatVector& a, const FloatVector& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

bool IsChildOf(const tarn::core::CSettingsGroup& parent, const tarn::core::CSettingsGroup* child) {
  for (const tarn::core::CSettingsGroup* at = parent.GetFirstChildRef(); at; at = at->GetNextSiblingRef())
    if (at == child) return true;
  return false;
}

}  // namespace

FloatVector CArea::GetPos() const {
  if (m_Points.empty()) return {0.0f, 0.0f};
  FloatVector sum(0.0f, 0.0f);
  for (const auto& point : m_Points) sum += point->GetPos();
  // This is the mean of the corners, not the centroid of the enclosed area. An area with no points
  // sits at the origin.
  return sum * (1.0f / static_cast<float>(m_Points.size()));
}

// The outline at a point at height y comes from one side of y and goes on to the other: it
// crosses there. Coming back to the side it came from (the tip of a notch, a peak, a flat top),
// it only touches y, and that point is no crossing.
bool CArea::CrossesAt(std::size_t index, float y) const {
  const std::size_t count = m_Points.size();
  const float next = m_Points[(index + 1) % count]->GetPos().Y;
  // Steps back past corners lying at height y, so a flat run along y is judged by the corner
  // before it.
  std::size_t before = (index + count - 1) % count;
  while (m_Points[before]->GetPos().Y == y) before = (before + count - 1) % count;
  // For example, with y 10, a corner before at Y 5 and a next corner at Y 15 give 5<10 and 15<10,
  // which differ, so the outline crosses. With both at Y 5 the outline only touches y.
  return (m_Points[before]->GetPos().Y < y) != (next < y);
}

bool CArea::IsContains(const FloatVector& point) const {
  const FloatVector rayStart(point.X - kRayReach, point.Y), rayEnd(point.X + kRayReach, point.Y);
  int left = 0, right = 0;
  const std::size_t count = m_Points.size();
  for (std::size_t i = 0; i < count; ++i) {
    const FloatVector p = m_Points[i]->GetPos();
    const FloatVector q = m_Points[(i + 1) % count]->GetPos();
    // Edges lying along the ray are skipped; the neighbouring edges account for their ends.
    if (p.Y == point.Y && q.Y == point.Y) continue;
    FloatVector crossing;
    // An edge starting on the ray is counted at its start corner, which CrossesAt then checks for
    // a real crossing.
    if (p.Y == point.Y)
      crossing = p;
    else if (!tarn::misc::GetSegmentsIntersect(p, q, rayStart, rayEnd, crossing))
      continue;
    // A point lying exactly on the outline counts as inside.
    if (point.X == crossing.X) return true;
    if (p.Y == point.Y && !CrossesAt(i, point.Y)) continue;
    if (point.X > crossing.X)
      ++left;
    else
      ++right;
  }
  // Inside needs an odd count on both sides. In a square, the middle point has one crossing on its
  // left and one on its right.
  return left % 2 == 1 && right % 2 == 1;
}

std::pair<bool, CAreaPoint*> CArea::GetNearestPoint(const FloatVector& pos) const {
  CAreaPoint* candidate = nullptr;
  const std::size_t count = m_Points.size();
  for (std::size_t i = 0; i < count; ++i) {
    CAreaPoint* p = m_Points[i].get();
    // A near corner wins over an edge. An edge found at step i is returned only at step i+1, after
    // its end corner was checked.
    if (Distance(p->GetPos(), pos) < kNearDistance) return {false, p};
    if (candidate) return {true, candidate};
    const FloatVector q = m_Points[(i + 1) % count]->GetPos();
    const FloatVector foot = tarn::misc::GetOrthogonalPos(p->GetPos(), q, pos);
    const float edge = Distance(p->GetPos(), q);
    // The foot lies between p and q when it is nearer than the edge length to both ends. For
    // example, edge (0,0)-(10,0) and pos (4,3) give foot (4,0); 4 and 6 are below 10 and the
    // distance 3 is below 6, so the edge counts.
    if (Distance(foot, p->GetPos()) < edge && Distance(foot, q) < edge && Distance(pos, foot) < kNearDistance)
      candidate = p;
  }
  return {false, nullptr};
}

// Checks corners only, not edges.
bool CArea::PointIsNearToContour(const FloatVector& pos) const {
  for (const auto& point : m_Points)
    if (Distance(point->GetPos(), pos) < kNearDistance) return true;
  return false;
}

void CArea::InsertPoint(boost::intrusive_ptr<CAreaPoint> point, CAreaPoint* after) {
  if (point) InsertAfter(m_Points, std::move(point), after);
}

void CArea::RemovePoint(CAreaPoint* point) {
  if (point) RemoveAll(m_Points, *point);
}

void CArea::Draw(tarn::graphics::CRenderer* renderer) const {
  if (!renderer) return;
  const tarn::graphics::Color yellow(0xFFFFFF00u);
  const tarn::graphics::Color white;
  const std::size_t count = m_Points.size();
  for (std::size_t i = 0; i < count; ++i) {
    const FloatVector p = m_Points[i]->GetPos();
    renderer->RenderLine(p, m_Points[(i + 1) % count]->GetPos(), yellow);
    // A white 6-by-6 square centred on each corner marks it.
    renderer->RenderFilledPoly4(tarn::misc::Poly4FromRect(tarn::misc::FloatRect(p.X - 3, p.Y - 3, 6, 6)), white);
  }
}

void CArea::Save(tarn::misc::CXmlElement& parent, bool lite) const {
  tarn::misc::CXmlElement element(parent, "area");
  CSceneObject::Save(element, lite);
  // A lite save stops after the base attributes and leaves out the points.
  if (lite) return;
  for (const auto& point : m_Points) {
    tarn::misc::CXmlElement child(element, "point");
    child.WriteAttribute("offset", point->GetPos());
  }
}

void CArea::Load(const tarn::core::CSettingsGroup* element, bool lite) {
  if (!element) return;
  CSceneObject::Load(element, lite);
  if (lite) return;
  m_Points.clear();
  // The points are the first <point> and the points beside it after it. What else lies among
  // them (a misspelt <point>, which would change the outline) is said.
  const tarn::core::CSettingsGroup* first = element->GetChildRef(L"point", true);
  // When the <point> found is not a direct child, the scan starts at it and walks its siblings.
  // Otherwise the scan starts at the first child, so every element beside the points is checked.
  const tarn::core::CSettingsGroup* listed = first && !IsChildOf(*element, first) ? first : element->GetFirstChildRef();
  bool reading = false;
  for (const tarn::core::CSettingsGroup* child = listed; child; child = child->GetNextSiblingRef()) {
    // Reading turns on at the first <point> and stays on. Elements other than <point> are warned
    // about and skipped wherever they stand.
    reading = reading || child == first;
    if (child->GetId() != L"point")
      tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                     L"%S: area \"%s\": <%s> among its points is no <point>; it is left out",
                                     QuestFileName(), GetIdRef(), child->GetId());
    else if (reading)
      m_Points.push_back(new CAreaPoint(ReadVectorAttribute(*child, L"offset", FloatVector(0.0f, 0.0f))));
  }
  if (first) LogElementsLeftOut(*element, *first, L"point", L"offset", L"area \"" + GetIdRef() + L"\"");
}

CBaseSceneObject* CArea::Clone() const {
  // The copy constructor shares the point objects. The list is therefore cleared and refilled with
  // new points at the same positions, so moving a clone's corner leaves the original unchanged.
  auto* area = new CArea(*this);
  area->m_Points.clear();
  for (const auto& point : m_Points) area->m_Points.push_back(new CAreaPoint(point->GetPos()));
  return area;
}

}  // namespace qe
