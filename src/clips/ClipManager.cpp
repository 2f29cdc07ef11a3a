/*
 * Holds every clip definition and the register of live clip instances. Definitions come from the
 * single definition file when it exists, or else from one XML file per clip in a folder, with the
 * file name minus its extension as the guid. LoadClips arranges them under a Clips root in the
 * order of the groups file and then appends every definition the groups leave out. A file watcher
 * notices changes. CheckReload, which the outermost clip update calls, then rereads everything and
 * loads each registered instance again by its recorded id without reset. ReportOnce suppresses
 * repeated warnings until the next read.
 */
#include "clips/ClipManager.h"

#include <cwctype>
#include <filesystem>
#include <vector>

#include "clips/Clip.h"
#include "core/Settings.h"
#include "log/Assertion.h"
#include "log/SubSystemLogClient.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace tarn::misc::anim {
namespace {

const wchar_t kDefinitionFile[] = L"properties\\clips.xml";
const wchar_t kDefinitionMask[] = L"clips\\*.xml";
const wchar_t kGroupsFile[] = L"clips\\groups.xml";
constexpr unsigned kWatchInterval = 1000;

// Read by CClip::Load: while true, objects load whatever their vis attribute says.
bool g_ForceVisible = true;
// Set when the static manager is destroyed, so clips destroyed later get null from Get instead of
// a dead object.
bool g_ManagerGone = false;

// A failed consistency check of the definition file: logged, and the caller stops reading.
void ReportCheck(const char* expression, int line) {
  core::ReportAssertion(expression, ".\\misc\\animation\\Clip", line);
}

// The groups file lies among the definition files but defines no clip.
bool IsGroupsFile(const std::wstring& name) {
  std::wstring lower = name;
  // Compares the bare file name without regard to case.
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  return lower == L"groups.xml";
}

bool FileExists(const std::wstring& path) {
  // The error_code overload makes a failed check answer false instead of throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(platform::ToOsPath(path), error);
}

std::shared_ptr<core::CSettingsGroup> CopyOf(const core::CSettingsGroup& group) {
  auto copy = std::make_shared<core::CSettingsGroup>();
  group.CopyTo(*copy);
  return copy;
}

// A group named id with every attribute of source, in order.
std::shared_ptr<core::CSettingsGroup> WithAttributes(const wchar_t* id, const core::CSettingsGroup& source) {
  auto group = std::make_shared<core::CSettingsGroup>(id);
  // Copies only attributes; the caller adds the content.
  for (unsigned i = 0; i < source.EnumAttributes(); ++i) {
    const std::wstring& name = source.GetAttribute(i);
    group->AddValue(name, source.GetValue(name));
  }
  return group;
}

}  // namespace

void SetClipsForceVisible(bool forceVisible) { g_ForceVisible = forceVisible; }
bool IsClipsForceVisible() { return g_ForceVisible; }

CClipManager& CClipManager::Instance() {
  static CClipManager manager;
  return manager;
}

CClipManager* CClipManager::Get() { return g_ManagerGone ? nullptr : &Instance(); }

CClipManager::CClipManager() : m_Watcher(std::make_unique<CFileWatcher>(true, kWatchInterval)) {}

CClipManager::~CClipManager() {
  m_Watcher->ClearWatches(true);
  // Only destroying the singleton sets the flag.
  if (this == &Instance()) g_ManagerGone = true;
}

void CClipManager::SetWatcher(std::unique_ptr<CFileWatcher> watcher) {
  // The old watcher drops its watches, and files are watched again on the next LoadClips.
  m_Watcher->ClearWatches(true);
  m_Watcher = std::move(watcher);
}

void CClipManager::EnsureLoaded() {
  // Definitions are read on the first lookup. LoadClips sets m_Loaded even when reading fails, so
  // a failed read is not retried until a reload.
  if (!m_Loaded) LoadClips();
}

const core::CSettings& CClipManager::GetClipsRoot() {
  EnsureLoaded();
  return m_Root;
}

const core::CSettingsGroup& CClipManager::FindClip(const std::string& clipId) {
  EnsureLoaded();
  return m_Root.GetChildByAttribute(L"Clip", L"id", platform::Utf8ToWide(clipId), true);
}

const core::CSettingsGroup* CClipManager::FindClipRef(const std::string& clipId) {
  EnsureLoaded();
  return m_Root.GetChildByAttributeRef(L"Clip", L"id", platform::Utf8ToWide(clipId), true);
}

std::wstring CClipManager::GetDefinitionFile(const core::CSettingsGroup& definition) const {
  // Keyed by the group's address in the current tree, so only definitions from the latest
  // LoadClips are found; anything else gives an empty string.
  const auto found = m_Files.find(&definition);
  return found == m_Files.end() ? std::wstring() : platform::ToLogPath(found->second.file);
}

void CClipManager::ReportOnce(const std::wstring& text) {
  // The set is keyed by the full text, so different messages about one clip each get logged.
  if (m_Reported.insert(text).second) GetLog().LogString(core::Warning, text);
}

// emplace leaves the id of an instance that is already registered unchanged.
void CClipManager::AddInstance(CClip* clip) { m_Instances.emplace(clip, std::wstring()); }

void CClipManager::SetInstanceId(CClip* clip, const std::wstring& id) {
  const auto found = m_Instances.find(clip);
  if (found != m_Instances.end()) found->second = id;
}

void CClipManager::RemoveInstance(CClip* clip) { m_Instances.erase(clip); }

const std::wstring* CClipManager::GetInstanceId(const CClip* clip) const {
  const auto found = m_Instances.find(const_cast<CClip*>(clip));
  return found == m_Instances.end() ? nullptr : &found->second;
}

void CClipManager::CheckReload() {
  // Needs both auto-reload and a change seen by the watcher.
  if (m_AutoReload && m_Watcher->IsFilesChanged()) ReloadAll();
}

// Instances are taken from a snapshot: reloading one deletes and creates nested clips, which
// leave and join the register meanwhile.
void CClipManager::ReloadAll() {
  // Cleared before reading, so edits made during the reload count for the next check.
  m_Watcher->ResetChanges();
  LoadClips();
  std::vector<CClip*> instances;
  instances.reserve(m_Instances.size());
  for (const auto& entry : m_Instances) instances.push_back(entry.first);
  for (CClip* clip : instances) {
    // An instance deleted by an earlier load in this loop is no longer registered, so it gives
    // null and is skipped. Instances created during the loop are not in the snapshot.
    const std::wstring* id = GetInstanceId(clip);
    if (id) clip->Load(platform::WideToUtf8(*id), false);
  }
}

bool CClipManager::ReadDefinitionFile(DefinitionsT& definitions) const {
  core::CSettings tree;
  // Any inconsistency rejects the whole file, and LoadClips then keeps the previous definitions.
  if (!tree.LoadXml(kDefinitionFile)) {
    ReportCheck("loaded", 440);
    return false;
  }
  const core::CSettingsGroup* clip = tree.GetFirstChildRef();
  if (!clip) {
    ReportCheck("clip", 443);
    return false;
  }
  if (clip->GetId() != L"Clips") {
    ReportCheck("clip->GetId() == L\"Clips\"", 444);
    return false;
  }
  for (clip = clip->GetFirstChildRef(); clip; clip = clip->GetNextSiblingRef()) {
    if (clip->GetId() != L"Clip") {
      ReportCheck("clip->GetId() == L\"Clip\"", 447);
      return false;
    }
    if (!clip->IsValue(L"guid")) {
      ReportCheck("clip->IsValue(L\"guid\")", 448);
      return false;
    }
    // With a repeated guid, the later Clip element replaces the earlier one.
    definitions[clip->GetValue(L"guid")] = {CopyOf(*clip), kDefinitionFile};
  }
  return true;
}

// A file that cannot be read keeps the definition it gave last time.
void CClipManager::ReadDefinitionFolder(DefinitionsT& definitions) {
  std::vector<std::wstring> files;
  core::FindFiles(files, kDefinitionMask);
  for (const std::wstring& file : files) {
    const std::size_t slash = file.find_last_of(L'\\');
    const std::wstring name = slash == std::wstring::npos ? file : file.substr(slash + 1);
    // Drops the four-character ".xml": "clips\intro.xml" gives the guid "intro", and a name
    // shorter than four characters gives an empty guid.
    const std::wstring guid = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
    core::CSettings tree;
    if (!tree.LoadXml(file)) {
      // An unreadable file keeps the previous definition under its guid, if one existed, and stays
      // watched so that a repaired version triggers a reload.
      const auto previous = m_Definitions.find(guid);
      if (previous != m_Definitions.end()) {
        GetLog().LogFormat(core::Error, L"Clip definition '%s' keeps its previous version", platform::ToLogPath(file));
        definitions[guid] = previous->second;
      }
      m_Watcher->WatchFile(file, 0);
      continue;
    }
    const core::CSettingsGroup* first = tree.GetFirstChildRef();
    if (!first || first->GetId() != L"Clip") {
      // The groups file matches the mask too and is skipped quietly. Other files without a leading
      // <Clip> are warned about, skipped and not watched.
      if (!IsGroupsFile(name)) {
        GetLog().LogFormat(core::Warning, L"%s: its first element is <%s>, not <Clip>: it defines no clip",
                           platform::ToLogPath(file), first ? first->GetId() : std::wstring());
      }
      continue;
    }
    definitions[guid] = {CopyOf(*first), file};
    m_Watcher->WatchFile(file, 0);
  }
}

// A groups file that exists but cannot be read keeps the groups of last time.
void CClipManager::ReadGroups() {
  auto groups = std::make_unique<core::CSettings>();
  // Takes the new tree when it loaded, when no file exists (no groups) or when there is no earlier
  // tree. Only a file that exists but cannot be read, with earlier groups present, keeps the old
  // ones.
  if (groups->LoadXml(kGroupsFile) || !FileExists(kGroupsFile) || !m_Groups) m_Groups = std::move(groups);
  else GetLog().LogString(core::Error, L"Clip groups keep their previous arrangement");
}

void CClipManager::LoadClips() {
  m_Loaded = true;
  DefinitionsT definitions;
  // When the single definition file is present, it takes the place of the folder.
  if (!FileExists(kDefinitionFile)) {
    ReadDefinitionFolder(definitions);
  } else if (!ReadDefinitionFile(definitions)) {
    return;  // the definitions read last time stay
  }
  ReadGroups();
  auto clips = std::make_shared<core::CSettingsGroup>(L"Clips");
  // A definition that no group holds follows the groups, also when the file names it in a
  // place the groups do not reach: it is never lost to the game.
  std::set<std::wstring> placed;
  FilesT files;
  // Grouped definitions enter first, in the groups file's order; the leftovers follow.
  LoadGroup(m_Groups->GetFirstChild(), definitions, *clips, placed, files);
  for (const auto& [guid, definition] : definitions) {
    if (placed.count(guid)) continue;
    auto clip = std::make_shared<core::CSettingsGroup>(L"Clip");
    clip->AddValue(L"guid", guid);
    definition.group->CopyTo(*clip);
    files[clip.get()] = {definition.file, guid};
    clips->AddChild(std::move(clip));
  }
  m_Watcher->WatchFile(kGroupsFile, 0);
  // The old Clips subtree is replaced only after reading succeeded. m_Files keys are addresses in
  // the new tree, so it is replaced along with it.
  if (const core::CSettingsGroup* old = m_Root.GetChildRef(L"Clips")) m_Root.RemoveChild(*old);
  m_Root.AddChild(std::move(clips));
  m_Files = std::move(files);
  m_Definitions = std::move(definitions);
  // Lets every problem be logged again after each read.
  m_Reported.clear();
  // Runs after m_Files is replaced, because it looks up each definition's source by address.
  ReportSharedIds();
}

// Every use of a clip id finds the first definition that has it: a later one with the same id
// is never shown, which the log says.
void CClipManager::ReportSharedIds() {
  std::map<std::wstring, const core::CSettingsGroup*> first;
  const core::CSettingsGroup* clips = m_Root.GetChildRef(L"Clips");
  if (clips) ReportSharedIds(*clips, first);
}

void CClipManager::ReportSharedIds(const core::CSettingsGroup& group,
                                   std::map<std::wstring, const core::CSettingsGroup*>& first) {
  for (const core::CSettingsGroup* child = group.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    // Recurses in tree order, so "first" means first in that order.
    if (child->GetId() == L"group") {
      ReportSharedIds(*child, first);
      continue;
    }
    const std::wstring& id = child->GetValue(L"id");
    if (child->GetId() != L"Clip" || id.empty()) continue;
    // If a.xml and b.xml both use id "menu", the earlier one in the tree stays in first and the
    // later one is reported.
    const auto [found, added] = first.emplace(id, child);
    if (added) continue;
    // Every Clip under the root got an m_Files entry when it was added, so these lookups find one.
    const Source& shown = m_Files.at(found->second);
    const Source& hidden = m_Files.at(child);
    // A definition that the groups file lists twice is one clip in two places.
    if (hidden.guid == shown.guid) continue;
    ReportOnce(L"Clip id \"" + id + L"\" is defined twice: " + platform::ToLogPath(hidden.file) + L" (guid \"" +
               hidden.guid + L"\") is never shown, since " + platform::ToLogPath(shown.file) + L" (guid \"" +
               shown.guid + L"\") is found first");
  }
}

void CClipManager::LoadGroup(const core::CSettingsGroup& element, const DefinitionsT& definitions,
                             core::CSettingsGroup& target, std::set<std::wstring>& placed, FilesT& files) {
  for (const core::CSettingsGroup* child = element.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    // A group keeps its attributes and gets its content recursively.
    if (child->GetId() == L"group") {
      auto group = WithAttributes(L"group", *child);
      // Taken before the move, because group is empty after being moved into target.
      core::CSettingsGroup& added = *group;
      target.AddChild(std::move(group));
      LoadGroup(*child, definitions, added, placed, files);
    } else if (child->GetId() == L"Clip") {
      const auto definition = definitions.find(child->GetValue(L"guid"));
      // A listed guid with no definition is dropped.
      if (definition == definitions.end()) continue;
      auto clip = WithAttributes(L"Clip", *child);
      // The groups file's attributes come first, followed by the definition's content.
      definition->second.group->CopyTo(*clip);
      files[clip.get()] = {definition->second.file, definition->first};
      target.AddChild(std::move(clip));
      // A guid listed twice is placed twice and recorded once.
      placed.insert(definition->first);
    }
  }
}

}  // namespace tarn::misc::anim
