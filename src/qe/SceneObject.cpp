/*
 * Hit-tests by the object's polygon and adds the sound id to what the base class loads and saves,
 * except in lite mode.
 */
#include "qe/SceneObject.h"

#include "core/SettingsGroup.h"
#include "misc/XmlElement.h"

namespace qe {

bool CSceneObject::IsContains(const tarn::misc::FloatVector& point) const {
  return GetPoly().IsContains(point);
}

void CSceneObject::Save(tarn::misc::CXmlElement& element, bool lite) const {
  CBaseSceneObject::Save(element, lite);
  if (!lite) element.Attr("sound", m_Sound);
}

void CSceneObject::Load(const tarn::core::CSettingsGroup* element, bool lite) {
  if (!element) return;
  CBaseSceneObject::Load(element, lite);
  if (!lite) SetSound(element->GetString(L"sound"));
}

}  // namespace qe
