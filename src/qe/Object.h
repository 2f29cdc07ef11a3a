/*
 * Stores a placed object's geometry in plain fields behind the base class's virtual accessors, so
 * reading and setting position, size and angle touches nothing else. The source size and colour
 * are not written by Save, and only derived classes may set them.
 */
#pragma once
// A placed scene object: source size, position, angle, drawn size and colour; the
// common base of pictures and clips.
#include "qe/SceneObject.h"

namespace qe {

class CObject : public CSceneObject {
 public:
  CObject() = default;
  CObject(const CObject&) = default;

  tarn::misc::FloatVector GetPos() const override { return m_Pos; }
  tarn::misc::FloatVector GetSize() const override { return m_Size; }
  float GetAngle() const override { return m_Angle; }
  void SetPos(const tarn::misc::FloatVector& pos) override { m_Pos = pos; }
  void SetSize(const tarn::misc::FloatVector& size) override { m_Size = size; }
  void SetAngle(float angle) override { m_Angle = angle; }
  void Save(tarn::misc::CXmlElement& element, bool lite) const override;
  void Load(const tarn::core::CSettingsGroup* element, bool lite) override;
  CBaseSceneObject* Clone() const override { return nullptr; }

  const tarn::misc::FloatVector& GetSourceSize() const { return m_SourceSize; }

 protected:
  void SetSourceSize(const tarn::misc::FloatVector& size) { m_SourceSize = size; }
  const tarn::graphics::Color& GetOwnColor() const { return m_Color; }
  void SetOwnColor(const tarn::graphics::Color& color) { m_Color = color; }

 private:
  // Every vector starts at zero and the angle at 0, so a fresh object has no size until it is
  // loaded or set.
  tarn::misc::FloatVector m_SourceSize{0.0f, 0.0f};
  tarn::misc::FloatVector m_Pos{0.0f, 0.0f};
  float m_Angle = 0.0f;
  tarn::misc::FloatVector m_Size{0.0f, 0.0f};
  tarn::graphics::Color m_Color;
};

}  // namespace qe
