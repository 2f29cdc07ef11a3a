/*
 * Persists a placed object's position, angle and size on top of the scene-object attributes; lite
 * mode skips these.
 */
#include "qe/Object.h"

#include "core/SettingsGroup.h"
#include "misc/XmlElement.h"
#include "qe/QuestXml.h"

namespace qe {

void CObject::Save(tarn::misc::CXmlElement& element, bool lite) const {
  CSceneObject::Save(element, lite);
  if (lite) return;
  element.WriteAttribute("offset", GetPos());
  element.Attr("angle", GetAngle());
  element.WriteAttribute("size", GetSize());
}

void CObject::Load(const tarn::core::CSettingsGroup* element, bool lite) {
  if (!element) return;
  CSceneObject::Load(element, lite);
  if (lite) return;
  // The current value is passed as the fallback, so an attribute missing from the element leaves
  // the field unchanged.
  SetPos(ReadVectorAttribute(*element, L"offset", GetPos()));
  SetAngle(ReadFloatAttribute(*element, L"angle", GetAngle()));
  SetSize(ReadVectorAttribute(*element, L"size", GetSize()));
}

}  // namespace qe
