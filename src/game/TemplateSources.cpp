#include "game/TemplateSources.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ResourceManager.h"
#include "core/SettingsGroup.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "sound/AudioManager.h"

namespace game {
namespace {

using tarn::core::CSettingsGroup;

// The keys of the templates that name a picture (the GUI reference lists them).
constexpr std::wstring_view kPictureKeys[] = {
    L"background", L"image", L"back_image", L"cursor_image", L"slider_image", L"thumb_image", L"box_image",
    L"check_image", L"gray_box_image", L"gray_check_image", L"top_image", L"bottom_image", L"lines_image",
    L"default_back_image", L"default_selection_back", L"check_texture", L"tool_tip_background", L"resize_point_image",
    L"pivot_point_image", L"resize_cursor_image", L"rotate_cursor_image", L"distort_cursor_image"};

bool IsPictureKey(std::wstring_view key) {
  for (std::wstring_view picture : kPictureKeys)
    if (key == picture) return true;
  return false;
}

// "sound", "sound_on_press" ..., "open_sound", "close_sound".
bool IsSoundKey(std::wstring_view key) {
  return key.substr(0, 5) == L"sound" || (key.size() > 6 && key.substr(key.size() - 6) == L"_sound");
}

struct Sources {
  tarn::core::CResourceManager& resources;
  const tarn::sound::CAudioManager* audio;
};

// What the key's id names when nothing has loaded it: "the image", "the font", "the sound", or
// null when it is loaded or the key names no picture, font or sound.
// An id whose entry failed to load was said by its resource list, and is not named again.
const wchar_t* MissingKind(const Sources& sources, std::wstring_view key, const std::wstring& id) {
  tarn::core::CResourceManager& resources = sources.resources;
  if (IsPictureKey(key)) return resources.GetTexture(id) || resources.IsLeftOut(L"image", id) ? nullptr : L"the image";
  if (key == L"font") return resources.GetFont(id) || resources.IsLeftOut(L"font", id) ? nullptr : L"the font";
  if (IsSoundKey(key) && sources.audio)
    return sources.audio->IsSound(id) || resources.IsLeftOut(L"sound", id) ? nullptr : L"the sound";
  return nullptr;
}

// Each missing id with the templates that name it ("<button_template id=\"ok\">, ..."), in the
// order of the file.
using MissingT = std::vector<std::pair<std::wstring, std::wstring>>;

void Collect(const CSettingsGroup& group, const Sources& sources, MissingT& missing) {
  for (unsigned i = 0; i < group.EnumAttributes(); ++i) {
    const std::wstring& key = group.GetAttribute(i);
    const std::wstring& id = group.GetValue(key);
    const wchar_t* kind = id.empty() ? nullptr : MissingKind(sources, key, id);
    if (!kind) continue;
    const std::wstring what = std::wstring(kind) + L" \"" + id + L"\"";
    const std::wstring user = L"<" + group.GetId() + L" id=\"" + group.GetValue(L"id") + L"\">";
    auto found = std::find_if(missing.begin(), missing.end(), [&](const auto& entry) { return entry.first == what; });
    if (found == missing.end())
      missing.emplace_back(what, user);
    else
      found->second += L", " + user;
  }
  for (const CSettingsGroup* child = group.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
    Collect(*child, sources, missing);
}

}  // namespace

void CheckTemplateSources(const CSettingsGroup& templates, tarn::core::CResourceManager& resources,
                          const tarn::sound::CAudioManager* audio) {
  MissingT missing;
  Collect(templates, Sources{resources, audio}, missing);
  for (const auto& [what, users] : missing)
    tarn::core::GetLog().LogFormat(tarn::core::Error,
                                   L"properties/guitemplates.xml names %s, which nothing loaded, in %s: those controls "
                                   L"show without it",
                                   what, users);
}

}  // namespace game
