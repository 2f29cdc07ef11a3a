/*
 * Keeps options per profile GUID plus one common full-screen flag in "options.xml" under the saves
 * folder, so SetSavesFolder must come before Load or Save. Load fills the map, filling absent
 * fields from the constants' "default_options". SelectProfile copies one entry into the working
 * copy m_Options and applies it through the target. RestoreOptions returns to the snapshot of the
 * last select or save. Save writes the map, so UpdateLocalSettings must run first to keep edits.
 */
#include "game/GameOptions.h"

#include <algorithm>
#include <cstdint>

#include "app/SystemUtils.h"
#include "core/Settings.h"
#include "game/ApplicationOptionsTarget.h"
#include "game/GameFunctions.h"
#include "game/Persistence.h"
#include "misc/FileUtils.h"
#include "misc/XmlElement.h"
#include "misc/XmlWriter.h"

namespace game {
namespace {

using tarn::core::CSettingsGroup;

const CSettingsGroup& Option(const CSettingsGroup& group, const wchar_t* id) {
  return group.GetChildByAttribute(L"option", L"id", id);
}

void ReadFloatOption(const CSettingsGroup& group, const wchar_t* id, float& target) {
  ReadFloatValue(Option(group, id), L"value", target);
}

// Each field changes only when its option has a value.
void ReadProfileOptions(const CSettingsGroup& group, ProfileOptions& options) {
  ReadFloatOption(group, L"sound_volume", options.SoundVolume);
  ReadFloatOption(group, L"music_volume", options.MusicVolume);
  ReadFloatOption(group, L"voice_volume", options.VoiceVolume);
  ReadFloatOption(group, L"brightness", options.Brightness);
  Option(group, L"custom_cursors").ReadBool(L"value", options.CustomCursors);
  // Read and written under this same spelling; changing only one side would lose the stored level.
  ReadIntValue(Option(group, L"dificulty_level"), L"value", options.DificultyLevel);
}

template <class T>
void WriteOption(tarn::misc::CXmlElement& parent, const char* id, T value) {
  tarn::misc::CXmlElement option(parent, "option");
  option.Attr("id", id);
  option.Attr("value", value);
}

// The first UTF-16 unit of a character: characters beyond the basic plane begin with
// a lead surrogate, which sorts before U+E000 ... U+FFFF.
unsigned FirstUtf16Unit(wchar_t c) {
  const auto code = static_cast<std::uint32_t>(c);
  // Example: U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D, below U+E000 but above U+D7FF, as in
  // UTF-16 order.
  return code >= 0x10000 ? 0xD800 + ((code - 0x10000) >> 10) : code;
}

}  // namespace

bool Utf16Less::operator()(const std::wstring& a, const std::wstring& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    const unsigned ux = FirstUtf16Unit(x);
    const unsigned uy = FirstUtf16Unit(y);
    // Equal lead units fall back to the full code point, keeping order within one surrogate block.
    return ux != uy ? ux < uy : static_cast<std::uint32_t>(x) < static_cast<std::uint32_t>(y);
  });
}

// Declaration order matters: m_Constants is set before DefaultOptions reads it, and m_Options and
// m_ScreenMode before the restore copies read them.
CGameOptions::CGameOptions(const CSettingsGroup* constants)
    : m_Constants(constants),
      m_Target(std::make_unique<CApplicationOptionsTarget>()),
      m_Options(DefaultOptions()),
      m_ScreenMode(DefaultScreenMode()),
      m_RestoreOptions(m_Options),
      m_RestoreScreenMode(m_ScreenMode) {}

CGameOptions::~CGameOptions() = default;

void CGameOptions::SetTarget(std::unique_ptr<IOptionsTarget> target) { m_Target = std::move(target); }

const CSettingsGroup& CGameOptions::Constants() const { return m_Constants ? *m_Constants : GetConstantsGroup(); }

ProfileOptions CGameOptions::DefaultOptions() const {
  ProfileOptions options;
  const ReadingFile reading(L"properties/constants.xml");
  // Fields that default_options leaves out keep the struct's initialisers (volumes 0, cursors on).
  ReadProfileOptions(Constants().GetChild(L"default_options"), options);
  return options;
}

ScreenModeInfo CGameOptions::DefaultScreenMode() const {
  ScreenModeInfo mode;
  Option(Constants().GetChild(L"default_options"), L"full_screen").ReadBool(L"value", mode.FullScreen);
  return mode;
}

void CGameOptions::SetSavesFolder(const std::wstring& folder) {
  m_SavesFolder = folder;
  EnsureFolder(folder);
}

std::wstring CGameOptions::GetFilePath() const { return tarn::misc::AppendPath(m_SavesFolder, L"options.xml"); }

void CGameOptions::Load() {
  const ReadingFile reading(GetFilePath());
  m_Settings = std::make_unique<tarn::core::CSettings>();
  // Kept for Save, which passes it to SaveDocument; the map is cleared so a failed load leaves no
  // old entries.
  m_FileUnreadable = LoadSettingsFile(*m_Settings, GetFilePath(), L"Options") == LoadResult::Unreadable;
  m_OptionsMap.clear();
  const CSettingsGroup& root = m_Settings->GetChild(L"Options");
  const CSettingsGroup& profiles = root.GetChild(L"Profiles_Options");
  for (auto* element = profiles.GetFirstChildRef(); element; element = element->GetNextSiblingRef()) {
    if (element->GetId() != L"profile_options") continue;
    // A repeated guid updates the same entry, later values winning field by field.
    ProfileOptions& entry = GetProfileOptions(element->GetValue(L"guid"));
    element->ReadString(L"guid", entry.GUID);
    ReadProfileOptions(*element, entry);
  }
  // Without Common_Options the current full-screen flag stays.
  if (auto* common = root.GetChildRef(L"Common_Options")) {
    Option(*common, L"full_screen").ReadBool(L"value", m_ScreenMode.FullScreen);
  }
  // Only the screen-mode snapshot is refreshed; m_RestoreOptions keeps the last selected profile.
  m_RestoreScreenMode = m_ScreenMode;
}

bool CGameOptions::Save() {
  tarn::misc::CXmlWriter writer(true);
  {
    tarn::misc::CXmlElement root(writer, "Options");
    {
      tarn::misc::CXmlElement common(root, "Common_Options");
      WriteOption(common, "full_screen", m_ScreenMode.FullScreen);
    }
    tarn::misc::CXmlElement profiles(root, "Profiles_Options");
    // The Utf16Less order of the map fixes the order of profiles in the file.
    for (const auto& [guid, options] : m_OptionsMap) {
      tarn::misc::CXmlElement element(profiles, "profile_options");
      element.Attr("guid", guid);
      WriteOption(element, "sound_volume", options.SoundVolume);
      WriteOption(element, "music_volume", options.MusicVolume);
      WriteOption(element, "voice_volume", options.VoiceVolume);
      WriteOption(element, "brightness", options.Brightness);
      WriteOption(element, "custom_cursors", options.CustomCursors);
      WriteOption(element, "dificulty_level", options.DificultyLevel);
    }
  }
  const std::wstring path = GetFilePath();
  const bool saved = SaveDocument(writer, path, m_FileUnreadable);
  if (saved) tarn::core::SetNamedFullAccess(path, false);
  // The snapshot moves even when the write failed.
  m_RestoreOptions = m_Options;
  m_RestoreScreenMode = m_ScreenMode;
  return saved;
}

ProfileOptions& CGameOptions::GetProfileOptions(const std::wstring& guid) {
  auto found = m_OptionsMap.find(guid);
  if (found != m_OptionsMap.end()) return found->second;
  ProfileOptions options = DefaultOptions();
  options.GUID = guid;
  // An unknown GUID gets the defaults with its GUID filled in and is saved with the map.
  return m_OptionsMap.emplace(guid, std::move(options)).first->second;
}

void CGameOptions::SelectProfile(const std::wstring& guid) {
  m_Options = GetProfileOptions(guid);
  m_RestoreOptions = m_Options;
  ApplyOptionsChanges();
  ApplyMusicChanges();
}

void CGameOptions::UpdateLocalSettings() {
  // Without a selected profile, or one missing from the map, nothing is stored.
  if (m_Options.GUID.empty()) return;
  auto found = m_OptionsMap.find(m_Options.GUID);
  if (found != m_OptionsMap.end()) found->second = m_Options;
}

void CGameOptions::RestoreOptions() {
  m_Options = m_RestoreOptions;
  m_ScreenMode = m_RestoreScreenMode;
  ApplyOptionsChanges();
}

void CGameOptions::RestoreResolution() {
  m_ScreenMode = m_RestoreScreenMode;
  ApplyOptionsChanges();
}

bool CGameOptions::ApplyOptionsChanges() {
  const bool full = m_ScreenMode.FullScreen;
  // Width and height come from outside; a negative one asks for nothing sensible.
  const unsigned width = full || m_ScreenMode.Width < 0 ? 0u : static_cast<unsigned>(m_ScreenMode.Width);
  const unsigned height = full || m_ScreenMode.Height < 0 ? 0u : static_cast<unsigned>(m_ScreenMode.Height);
  const bool result = m_Target->ChangeScreenMode(full, m_ScreenMode.Bpp32, width, height);
  m_ScreenMode.FullScreen = m_Target->IsFullscreen();
  m_Target->EnableCustomCursors(m_Options.CustomCursors);
  return result;
}

void CGameOptions::ApplyMusicChanges() {
  m_Target->SetGroupVolume(L"music", m_Options.MusicVolume);
  m_Target->SetGroupVolume(L"sound", m_Options.SoundVolume);
  m_Target->SetGroupVolume(L"voice", m_Options.VoiceVolume);
}

bool CGameOptions::SetScreenMode(const ScreenModeInfo& mode) {
  m_ScreenMode = mode;
  // Only stores the mode; ApplyOptionsChanges applies it.
  return true;
}

}  // namespace game
