#pragma once
// Resource lists: settings groups whose "image", "font" and "sound" entries become animated
// textures and fonts of the resource manager and sound types of the audio manager.
namespace tarn::sound {
class CAudioManager;
}
namespace tarn::graphics {
class CFont;
}

namespace tarn::core {

class CResourceManager;
class CSettingsGroup;

// Loads every entry of the group's tree, the children of an element before the element.
// Each entry with an id counts as loaded, whether or not it loads. Without an audio manager
// every sound entry fails.
void LoadResources(CResourceManager& resources, sound::CAudioManager* audio,
                   const CSettingsGroup& group);
// Loads one element when it is an entry.
void LoadResource(CResourceManager& resources, sound::CAudioManager* audio,
                  const CSettingsGroup& element);
// Builds a font from a "font" entry (its properties file and texture) without registering
// it; false (logged) when the file, the texture or a glyph's part is missing.
bool LoadFont(CResourceManager& resources, const CSettingsGroup& entry, graphics::CFont& font);

}  // namespace tarn::core
