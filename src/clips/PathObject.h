/*
 * Geometry lives only in the wrapped CPath, so the object has no separate position, polygon or
 * angle to keep in step with it. Colour, blend, flip and custom flags are fixed: their setters
 * drop the value and their getters return constants.
 */
#pragma once
// The clip object that carries one path, so that it can be moved, scaled and turned like
// any other object; drawn as yellow lines when visible.
#include "clips/ClipObject.h"
#include "clips/Path.h"

namespace tarn::misc::anim {

class CPathObject : public CClipObject {
 public:
  static const char* GetClassType();

  CPathObject() = default;
  CPathObject(const CPathObject& other) = default;

  CPath& GetPathData() { return m_Path; }
  const CPath& GetPathData() const { return m_Path; }
  void SetClosed(bool closed) { m_Path.SetClosed(closed); }
  bool IsClosed() const { return m_Path.IsClosed(); }

  void Draw(graphics::CRenderer& renderer) override;
  FloatVector GetPos() const override { return m_Path.GetLocation().Pos; }
  void DoSetPos(const FloatVector& pos) override;
  void SetPoly(const Poly4& poly) override;
  Poly4 GetPoly() const override { return m_Path.GetLocation().Contour; }
  // The polygon belongs to the path's location, so this reset changes nothing.
  void ResetPoly() override {}
  void SetAngle(float angle) override;
  float GetAngle() const override { return m_Path.GetLocation().Angle; }
  void SetColor(const graphics::Color&) override {}
  graphics::Color GetColor() const override { return graphics::Color(); }
  void SetAdditiveBlend(bool) override {}
  bool IsAdditiveBlend() const override { return false; }
  int GetFlipFlags() const override { return 0; }
  void SetFlipFlags(int) override {}
  int GetCustomFlags() const override { return 0; }
  void SetCustomFlags(int) override {}
  Location GetLocation() const override { return m_Path.GetLocation(); }
  bool IsContains(const FloatVector& point) const override;
  void Load(const core::CSettingsGroup& element, const LoadPathHelper& paths) override;
  void Save(CXmlElement& parent) const override;
  const char* GetType() const override { return GetClassType(); }
  // The defaulted copy constructor copy-constructs m_Path into a heap object made by new.
  CClipObject* Clone() const override { return new CPathObject(*this); }

 private:
  // Carries the points, the closed flag and the location that GetPos, GetPoly, GetAngle and
  // GetLocation read.
  CPath m_Path;
};

}  // namespace tarn::misc::anim
