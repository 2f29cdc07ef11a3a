#pragma once
// A chain of cubic Bezier curves, measured so that a coefficient (a fraction of its length)
// maps to a point and back. Points are kept in the path's local coordinates: the (u, v)
// place inside its location, so moving, turning or stretching the location moves the path.
#include <array>
#include <list>
#include <vector>

#include "corvane/LifeMark.h"
#include "graphics/Color.h"
#include "misc/GenericIterator.h"
#include "misc/Location.h"
#include "misc/Rect.h"
#include "misc/Vector.h"

namespace tarn::graphics {
class CRenderer;
}

namespace tarn::misc::anim {

class CPath {
 public:
  static constexpr int kSamples = 15;  // inner samples per segment, at t = 1/16 ... 15/16

  // DeletePoint and ClearPoints free points that scripts may hold (life-marked).
  struct Point : corvane::CLifeMarked {
    Point() = default;
    Point(const FloatVector& pos, const FloatVector& control0, const FloatVector& control1)
        : ControlPoints{control0, control1}, Pos(pos) {}
    // [0] outgoing (the curve that starts here), [1] incoming (the curve that ends here).
    std::array<FloatVector, 2> ControlPoints{};
    FloatVector Pos;
  };

  struct Segment {
    const Point* from = nullptr;
    const Point* to = nullptr;
    std::array<FloatVector, kSamples> samples{};  // local coordinates
    std::array<float, kSamples> lengths{};        // cumulative, absolute units
    float length = 0.0f;
  };

  // Points live in a list so that segments keep pointing at them while points come and go.
  using PointsT = std::list<Point>;
  using SegmentsT = std::vector<Segment>;

  CPath();
  CPath(const CPath& other);
  CPath& operator=(const CPath& other);

  void Draw(graphics::CRenderer& renderer, const graphics::Color& color) const;
  void SetClosed(bool closed);
  bool IsClosed() const { return m_Closed; }

  const Point& AddAbsPoint(const FloatVector& pos, const FloatVector& control0, const FloatVector& control1);
  // Null (nothing added) unless the anchor lies in [0, 1] in both coordinates.
  const Point* AddLocalPoint(const Point& point);
  const Point* InsertPoint(float coef);
  void DeletePoint(const Point* point);
  void SetPoint(const Point* point, const Point& value);

  FloatVector GetPosByCoef(float coef) const;
  float GetCoefByPos(const FloatVector& pos, FloatVector& offset) const;
  const Segment* GetSegmentByCoef(float coef) const;
  const Segment* GetSegmentByPos(const FloatVector& pos, FloatVector& offset) const;
  const Point* GetPointByPos(const FloatVector& pos, FloatVector& offset) const;

  const Location& GetLocation() const { return m_Location; }
  void SetLocation(const Location& location) { m_Location = location; }
  FloatRect GetBoundRect() const;
  float GetLength() const { return m_Length; }

  unsigned EnumPoints() const { return static_cast<unsigned>(m_Points.size()); }
  unsigned EnumSegments() const { return static_cast<unsigned>(m_Segments.size()); }
  const Point* GetPoint(int index) const;
  const Segment* GetSegment(int index) const;
  int GetPointNum(const Point* point) const;
  int GetSegmentNum(const Segment* segment) const;
  const PointsT& GetPointList() const { return m_Points; }
  CConstGenericIterator<PointsT> GetPoints() const { return CConstGenericIterator<PointsT>(&m_Points); }
  CConstGenericIterator<SegmentsT> GetSegments() const { return CConstGenericIterator<SegmentsT>(&m_Segments); }

 private:
  FloatVector Abs(const FloatVector& local) const { return m_Location.GetAbsPos(local); }
  FloatVector Local(const FloatVector& abs) const { return m_Location.GetPolyPos(abs); }
  FloatVector CurvePos(const Segment& segment, float t) const;
  Segment MakeSegment(const Point& from, const Point& to) const;
  void BuildSegment(Segment& segment) const;
  void AppendSegments();
  void RecalcLength();
  void Refit();
  PointsT::iterator Find(const Point* point);
  const Point& NextPoint(PointsT::const_iterator at) const;

  PointsT m_Points;
  SegmentsT m_Segments;
  bool m_Closed = true;
  float m_Length = 0.0f;
  Location m_Location;
};

}  // namespace tarn::misc::anim
