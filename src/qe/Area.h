#pragma once
// An invisible click area: a polygon of points that the player can point at or click
// like an object; the editor draws and edits its outline.
#include <cstddef>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "misc/GenericIterator.h"
#include "qe/AreaPoint.h"
#include "qe/SceneObject.h"

namespace qe {

class CArea : public CSceneObject {
 public:
  using PointsT = std::vector<boost::intrusive_ptr<CAreaPoint>>;
  // Nearer than this to a point or an edge counts as on it.
  static constexpr float kNearDistance = 6.0f;

  CArea() = default;
  // Shares the points; Clone gives the copy points of its own.
  CArea(const CArea&) = default;

  tarn::misc::FloatVector GetPos() const override;
  tarn::misc::FloatVector GetSize() const override { return {0.0f, 0.0f}; }
  void Draw(tarn::graphics::CRenderer* renderer) const override;
  bool IsContains(const tarn::misc::FloatVector& point) const override;
  void Save(tarn::misc::CXmlElement& parent, bool lite) const override;
  void Load(const tarn::core::CSettingsGroup* element, bool lite) override;
  CBaseSceneObject* Clone() const override;

  unsigned EnumPoints() const { return static_cast<unsigned>(m_Points.size()); }
  tarn::misc::CGenericIterator<PointsT> GetPoints() { return tarn::misc::CGenericIterator<PointsT>(&m_Points); }
  tarn::misc::CConstGenericIterator<PointsT> GetPoints() const {
    return tarn::misc::CConstGenericIterator<PointsT>(&m_Points);
  }
  const PointsT& GetPointList() const { return m_Points; }
  void InsertPoint(boost::intrusive_ptr<CAreaPoint> point, CAreaPoint* after);
  void RemovePoint(CAreaPoint* point);
  bool PointIsNearToContour(const tarn::misc::FloatVector& pos) const;
  // (false, point) on an existing point, (true, p) on the edge that starts at p,
  // (false, null) elsewhere.
  std::pair<bool, CAreaPoint*> GetNearestPoint(const tarn::misc::FloatVector& pos) const;
  void UpdatePosition() {}

 private:
  bool CrossesAt(std::size_t index, float y) const;

  PointsT m_Points;
};

}  // namespace qe
