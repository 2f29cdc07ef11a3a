#pragma once
// The pictures, fonts and sounds that the templates of properties/guitemplates.xml name, looked
// up once loading has ended: a misspelt id gives a control without that part and no other sign.
namespace tarn::core {
class CResourceManager;
class CSettingsGroup;
}  // namespace tarn::core
namespace tarn::sound {
class CAudioManager;
}

namespace game {

// Logs every picture, font and sound key of the templates whose id nothing loaded, with the
// template that names it.
void CheckTemplateSources(const tarn::core::CSettingsGroup& templates, tarn::core::CResourceManager& resources,
                          const tarn::sound::CAudioManager* audio);

}  // namespace game
