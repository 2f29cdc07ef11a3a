#pragma once
// Resource lists: settings groups whose "image", "font" and "sound" entries become animated
// textures and fonts of the resource manager and sound types of the audio manager.
namespace tarn::sound {
class CAudioManager;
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

}  // namespace tarn::core
