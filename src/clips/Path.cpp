/*
 * Implements CPath. Points live in a list, and each segment caches 15 inner samples and the
 * cumulative lengths up to them, so lookups by coefficient or position walk the cache instead of
 * evaluating the curves again. Samples are stored in local coordinates, while lengths are measured
 * in absolute ones at the time of measuring. Edits re-measure the affected segments and recompute
 * the total, and most of them then refit the location to the bounding box so that the point
 * anchors fall in [0, 1]. A closed path always keeps its closing segment last.
 */
#include "clips/Path.h"

#include <algorithm>
#include <cmath>

#include "graphics/Renderer.h"
#include "misc/Geometry.h"

namespace tarn::misc::anim {
namespace {

// Box extents below this count as zero in Refit, and GetPosByCoef allows this much slack past a
// chord's end.
constexpr float kTolerance = 0.001f;

float Distance(const FloatVector& a, const FloatVector& b) { return std::sqrt((a - b).ModSqr()); }

bool InUnitRange(float v) { return v >= 0.0f && v <= 1.0f; }

// Cumulative length of a segment at chord boundary i (0 ... 16).
float ChordEnd(const CPath::Segment& segment, int i) {
  if (i <= 0) return 0.0f;
  // Boundary 16 is the whole segment length. For example, i = 3 gives lengths[2], the length up to
  // t = 3/16.
  return i > CPath::kSamples ? segment.length : segment.lengths[i - 1];
}

}  // namespace

CPath::CPath() : m_Location(FloatVector(), Poly4FromRect(FloatRect(0, 0, 1, 1)), 0.0f) {}

// Delegates to the default constructor so that the assignment starts from an empty path.
CPath::CPath(const CPath& other) : CPath() { *this = other; }

// The copy's segments must point at its own points, so points are added one by one. Points
// are taken as they are, also those outside [0, 1] that a collapsed path keeps. The segments
// are measured in the copied location, and the total length is theirs.
CPath& CPath::operator=(const CPath& other) {
  if (this == &other) return *this;
  m_Points.clear();
  m_Segments.clear();
  m_Closed = other.m_Closed;
  m_Location = other.m_Location;
  for (const Point& point : other.m_Points) {
    m_Points.push_back(point);
    // When the path is closed, each call replaces the previous closing segment with a new one to
    // the current first point.
    AppendSegments();
  }
  RecalcLength();
  return *this;
}

FloatVector CPath::CurvePos(const Segment& segment, float t) const {
  return GetBezierPos(Abs(segment.from->Pos), Abs(segment.to->Pos), Abs(segment.from->ControlPoints[0]),
                      Abs(segment.to->ControlPoints[1]), t);
}

void CPath::BuildSegment(Segment& segment) const {
  float length = 0.0f;
  // The length sums 16 straight chords through the start, the samples at t = 1/16 to 15/16, and
  // the end. A straight segment 16 long gives lengths[i] = i + 1 and a total length of 16.
  FloatVector previous = Abs(segment.from->Pos);
  for (int i = 0; i < kSamples; ++i) {
    const FloatVector sample = CurvePos(segment, static_cast<float>(i + 1) / 16.0f);
    length += Distance(sample, previous);
    segment.samples[i] = Local(sample);
    segment.lengths[i] = length;
    previous = sample;
  }
  segment.length = length + Distance(Abs(segment.to->Pos), previous);
}

CPath::Segment CPath::MakeSegment(const Point& from, const Point& to) const {
  Segment segment;
  segment.from = &from;
  segment.to = &to;
  BuildSegment(segment);
  return segment;
}

void CPath::AppendSegments() {
  if (m_Points.size() < 2) {
    RecalcLength();
    return;
  }
  // The closing segment is dropped, the new incoming segment is added, and a closing segment from
  // the new last point to the first point follows.
  if (m_Closed && !m_Segments.empty()) m_Segments.pop_back();
  m_Segments.push_back(MakeSegment(*std::prev(m_Points.end(), 2), m_Points.back()));
  if (m_Closed) m_Segments.push_back(MakeSegment(m_Points.back(), m_Points.front()));
  RecalcLength();
}

void CPath::RecalcLength() {
  m_Length = 0.0f;
  for (const Segment& segment : m_Segments) m_Length += segment.length;
}

FloatRect CPath::GetBoundRect() const {
  if (m_Points.empty()) return FloatRect();
  FloatVector low = Abs(m_Points.front().Pos);
  FloatVector high = low;
  auto take = [&](const FloatVector& local) {
    const FloatVector p = Abs(local);
    low = {std::min(low.X, p.X), std::min(low.Y, p.Y)};
    high = {std::max(high.X, p.X), std::max(high.Y, p.Y)};
  };
  for (const Segment& segment : m_Segments) {
    take(segment.from->Pos);
    take(segment.to->Pos);
    for (const FloatVector& sample : segment.samples) take(sample);
  }
  return FloatRect(low.X, low.Y, high.X - low.X, high.Y - low.Y);
}

// A path along one line, or at one place, has a box without width or height: the box gets a
// unit extent there, so that its points too lie in [0, 1], where a definition reads them back.
void CPath::Refit() {
  if (m_Points.empty()) return;
  FloatRect box = GetBoundRect();
  // Example: anchors all at x = 3 give a width of 0. X becomes 3 + 0 - 0.5 = 2.5 and the width 1,
  // so they normalise to u = 0.5.
  if (std::fabs(box.Width) < kTolerance) {
    box.X += box.Width / 2 - 0.5f;
    box.Width = 1.0f;
  }
  if (std::fabs(box.Height) < kTolerance) {
    box.Y += box.Height / 2 - 0.5f;
    box.Height = 1.0f;
  }
  // Control points use the same box, which is built from anchors and samples only, so control
  // points outside the curve's bounds get coordinates outside [0, 1].
  auto normalise = [&](FloatVector& local) {
    const FloatVector p = Abs(local);
    local = {(p.X - box.X) / box.Width, (p.Y - box.Y) / box.Height};
  };
  for (Point& point : m_Points) {
    normalise(point.Pos);
    normalise(point.ControlPoints[0]);
    normalise(point.ControlPoints[1]);
  }
  const FloatVector centre(box.X + box.Width / 2, box.Y + box.Height / 2);
  // The new location has no angle, so any rotation of the old one is moved into the point
  // coordinates.
  m_Location = Location(centre, Poly4FromRect(box) - centre, 0.0f);
  // The samples are rebuilt because their local coordinates referred to the old location.
  for (Segment& segment : m_Segments) BuildSegment(segment);
  RecalcLength();
}

void CPath::SetClosed(bool closed) {
  if (m_Closed && !closed && !m_Segments.empty()) {
    m_Segments.pop_back();
    RecalcLength();
    Refit();
  } else if (!m_Closed && closed && m_Points.size() >= 2) {
    m_Segments.push_back(MakeSegment(m_Points.back(), m_Points.front()));
    RecalcLength();
    Refit();
  }
  m_Closed = closed;
}

const CPath::Point& CPath::AddAbsPoint(const FloatVector& pos, const FloatVector& control0,
                                       const FloatVector& control1) {
  // Converted with the current location; Refit then normalises the points into the new box.
  m_Points.emplace_back(Local(pos), Local(control0), Local(control1));
  AppendSegments();
  Refit();
  return m_Points.back();
}

const CPath::Point* CPath::AddLocalPoint(const Point& point) {
  if (!InUnitRange(point.Pos.X) || !InUnitRange(point.Pos.Y)) return nullptr;
  m_Points.push_back(point);
  AppendSegments();
  return &m_Points.back();
}

CPath::PointsT::iterator CPath::Find(const Point* point) {
  return std::find_if(m_Points.begin(), m_Points.end(), [point](const Point& p) { return &p == point; });
}

const CPath::Point& CPath::NextPoint(PointsT::const_iterator at) const {
  ++at;
  return at == m_Points.end() ? m_Points.front() : *at;
}

const CPath::Point* CPath::InsertPoint(float coef) {
  if (m_Points.empty()) return nullptr;
  const FloatVector pos = GetPosByCoef(coef);
  // The arc length coef × total picks the segment, as in GetSegmentByCoef.
  const float target = coef * m_Length;
  float acc = 0.0f;
  auto segment = m_Segments.begin();
  for (; segment != m_Segments.end() && !(target <= acc + segment->length); ++segment) acc += segment->length;
  // A coefficient past the end, such as one above 1 or NaN, inserts nothing and returns the first
  // point.
  if (segment == m_Segments.end()) return &m_Points.front();
  const auto a = Find(segment->from);
  Point& from = *a;
  // NextPoint wraps around to the first point, which is the end of a closing segment.
  Point& to = const_cast<Point&>(NextPoint(a));
  // The fraction of the segment's length at the insertion point: 30 into a segment 120 long gives
  // 0.25.
  const float k = segment->length > 0.0f ? (target - acc) / segment->length : 0.0f;
  const FloatVector fromPos = Abs(from.Pos);
  const FloatVector toPos = Abs(to.Pos);
  // The outgoing handle of from shrinks to k of its length, and the incoming handle of to shrinks
  // to 1 - k.
  from.ControlPoints[0] = Local(fromPos + (Abs(from.ControlPoints[0]) - fromPos) * k);
  to.ControlPoints[1] = Local(toPos + (Abs(to.ControlPoints[1]) - toPos) * (1.0f - k));
  const FloatVector local = Local(pos);
  // The new point has zero-length handles. Inserting into a list keeps every other point's
  // address, so the other segments still point at valid points.
  const Point& inserted = *m_Points.insert(std::next(a), Point(local, local, local));
  const std::size_t index = static_cast<std::size_t>(segment - m_Segments.begin());
  // The split segment becomes from→inserted, and inserted→to follows right after it, which keeps
  // the segments in point order.
  m_Segments[index] = MakeSegment(from, inserted);
  m_Segments.insert(m_Segments.begin() + static_cast<std::ptrdiff_t>(index) + 1, MakeSegment(inserted, to));
  RecalcLength();
  Refit();
  return &inserted;
}

void CPath::DeletePoint(const Point* point) {
  const auto at = Find(point);
  if (at == m_Points.end()) return;
  m_Points.erase(at);
  // The segments follow the points in order, the closing one last (as adding a point expects):
  // the point's two segments become one from its neighbours, which closes the path when the
  // point was the first or the last.
  m_Segments.clear();
  for (auto from = m_Points.begin(); from != m_Points.end() && std::next(from) != m_Points.end(); ++from)
    m_Segments.push_back(MakeSegment(*from, *std::next(from)));
  if (m_Closed && m_Points.size() >= 2) m_Segments.push_back(MakeSegment(m_Points.back(), m_Points.front()));
  RecalcLength();
  Refit();
}

void CPath::SetPoint(const Point* point, const Point& value) {
  const auto at = Find(point);
  if (at == m_Points.end()) return;
  *at = value;
  for (Segment& segment : m_Segments)
    if (segment.from == point || segment.to == point) BuildSegment(segment);
  RecalcLength();
  Refit();
}

FloatVector CPath::GetPosByCoef(float coef) const {
  // Clamps to [0, 1]; for NaN both comparisons fail, which gives 0.
  const float c = coef >= 0.0f ? std::min(coef, 1.0f) : 0.0f;  // NaN gives 0
  float target = c * m_Length;
  float acc = 0.0f;
  for (const Segment& segment : m_Segments) {
    if (target <= acc + segment.length) {
      target -= acc;
      int i = 0;
      while (i < kSamples && !(target <= ChordEnd(segment, i + 1) + kTolerance)) ++i;
      const float chord = ChordEnd(segment, i + 1) - ChordEnd(segment, i);
      const float part = chord > 0.0f ? (target - ChordEnd(segment, i)) / chord : 0.0f;
      // t is linear within a chord: a target halfway through chord 3 gives t = 3.5/16.
      const float t = std::clamp((static_cast<float>(i) + part) / 16.0f, 0.0f, 1.0f);
      return CurvePos(segment, t);
    }
    acc += segment.length;
  }
  // Reached when no segment contains the target, as happens in a path with no segments.
  return FloatVector(-1.0f, -1.0f);
}

float CPath::GetCoefByPos(const FloatVector& pos, FloatVector& offset) const {
  if (m_Segments.empty()) return 0.0f;
  // The search starts from the path's start, so 0 is returned unless some chord is strictly
  // closer.
  offset = Abs(m_Segments.front().from->Pos) - pos;
  float best = std::sqrt(offset.ModSqr());
  float result = 0.0f;
  float acc = 0.0f;
  for (const Segment& segment : m_Segments) {
    for (int j = 0; j <= kSamples; ++j) {
      const FloatVector a = Abs(j == 0 ? segment.from->Pos : segment.samples[j - 1]);
      const FloatVector b = Abs(j == kSamples ? segment.to->Pos : segment.samples[j]);
      const FloatVector nearest = GetNearestSegmentPos(a, b, pos);
      const float distance = Distance(nearest, pos);
      if (distance < best) {
        best = distance;
        offset = nearest - pos;
        // The arc length to the start of chord j plus the distance along the chord, divided by the
        // total length.
        result = m_Length > 0.0f ? (acc + ChordEnd(segment, j) + Distance(nearest, a)) / m_Length : 0.0f;
      }
    }
    acc += segment.length;
  }
  return result;
}

const CPath::Segment* CPath::GetSegmentByCoef(float coef) const {
  // There is no clamping: a negative coef gives the first segment, and a coef above 1 or NaN gives
  // null.
  const float target = coef * m_Length;
  float acc = 0.0f;
  for (const Segment& segment : m_Segments) {
    if (target <= acc + segment.length) return &segment;
    acc += segment.length;
  }
  return nullptr;
}

const CPath::Segment* CPath::GetSegmentByPos(const FloatVector& pos, FloatVector& offset) const {
  return GetSegmentByCoef(GetCoefByPos(pos, offset));
}

const CPath::Point* CPath::GetPointByPos(const FloatVector& pos, FloatVector& offset) const {
  const Segment* segment = GetSegmentByPos(pos, offset);
  // With no segment found, the first point is returned, or null if there are no points.
  if (!segment) return m_Points.empty() ? nullptr : &m_Points.front();
  const FloatVector from = Abs(segment->from->Pos);
  const FloatVector to = Abs(segment->to->Pos);
  const bool nearFrom = (from - pos).ModSqr() < (to - pos).ModSqr();
  // This offset is pos minus the point, the opposite sign to GetCoefByPos's nearest minus pos; on
  // a tie, the segment's end point is chosen.
  offset = pos - (nearFrom ? from : to);
  return nearFrom ? segment->from : segment->to;
}

const CPath::Point* CPath::GetPoint(int index) const {
  if (index < 0 || index >= static_cast<int>(m_Points.size())) return nullptr;
  // Walks the list, so the cost grows with the index.
  return &*std::next(m_Points.begin(), index);
}

const CPath::Segment* CPath::GetSegment(int index) const {
  if (index < 0 || index >= static_cast<int>(m_Segments.size())) return nullptr;
  return &m_Segments[static_cast<std::size_t>(index)];
}

int CPath::GetPointNum(const Point* point) const {
  int index = 0;
  for (const Point& p : m_Points) {
    if (&p == point) return index;
    ++index;
  }
  return -1;
}

int CPath::GetSegmentNum(const Segment* segment) const {
  for (std::size_t i = 0; i < m_Segments.size(); ++i)
    if (&m_Segments[i] == segment) return static_cast<int>(i);
  return -1;
}

void CPath::Draw(graphics::CRenderer& renderer, const graphics::Color& color) const {
  for (const Segment& segment : m_Segments) {
    FloatVector previous = Abs(segment.from->Pos);
    for (const FloatVector& sample : segment.samples) {
      const FloatVector p = Abs(sample);
      renderer.RenderLine(previous, p, color);
      previous = p;
    }
    renderer.RenderLine(previous, Abs(segment.to->Pos), color);
  }
  for (const Point& point : m_Points) {
    const FloatVector p = Abs(point.Pos);
    // Each anchor gets a 4×4 marker centred on it.
    graphics::RenderRect(renderer, FloatRect(p.X - 2, p.Y - 2, 4, 4), color);
  }
}

}  // namespace tarn::misc::anim
