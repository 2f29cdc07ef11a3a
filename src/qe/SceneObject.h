#pragma once
// A scene object with a sound id and the polygon hit test: the base of pictures, clips
// and click areas.
#include <string>

#include "qe/BaseSceneObject.h"

namespace qe {

class CSceneObject : public CBaseSceneObject {
 public:
  CSceneObject() = default;
  CSceneObject(const CSceneObject&) = default;

  bool IsContains(const tarn::misc::FloatVector& point) const override;
  void Save(tarn::misc::CXmlElement& element, bool lite) const override;
  void Load(const tarn::core::CSettingsGroup* element, bool lite) override;
  // Never made alone: no copy.
  CBaseSceneObject* Clone() const override { return nullptr; }

  virtual std::wstring GetSound() const { return m_Sound; }
  virtual void SetSound(std::wstring sound) { m_Sound = std::move(sound); }

 private:
  std::wstring m_Sound;
};

}  // namespace qe
