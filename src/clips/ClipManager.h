#pragma once
// The program's one register of clip definitions and clip instances. It reads every
// definition into one settings tree arranged by the groups file, answers which definition
// has a clip id, and, when a watched definition file changes, reads them all again and
// reloads every live instance.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/Settings.h"
#include "misc/FileWatcher.h"

namespace tarn::misc::anim {

class CClip;

class CClipManager {
 public:
  static CClipManager& Instance();
  // The manager, or null once it was destroyed at process exit.
  static CClipManager* Get();

  CClipManager();
  ~CClipManager();
  CClipManager(const CClipManager&) = delete;
  CClipManager& operator=(const CClipManager&) = delete;

  // The definitions root; the definitions are read first when they were not yet.
  const core::CSettings& GetClipsRoot();
  // The first "Clip" below the root, depth first, whose "id" is clipId; the shared empty
  // group when none.
  const core::CSettingsGroup& FindClip(const std::string& clipId);
  // The same, null when none.
  const core::CSettingsGroup* FindClipRef(const std::string& clipId);
  // The file that a definition of the root was read from, with slashes; empty for any other
  // group.
  std::wstring GetDefinitionFile(const core::CSettingsGroup& definition) const;
  // Logs a mistake in the definitions or in a clip id on the "misc" channel, once per text
  // until the definitions are read again: every instance of a clip, and every reload, would
  // otherwise repeat it.
  void ReportOnce(const std::wstring& text);

  void AddInstance(CClip* clip);
  void SetInstanceId(CClip* clip, const std::wstring& id);
  void RemoveInstance(CClip* clip);
  bool IsInstance(const CClip* clip) const { return m_Instances.count(const_cast<CClip*>(clip)) != 0; }
  const std::wstring* GetInstanceId(const CClip* clip) const;

  void ReloadAll();
  void CheckReload();
  void LoadClips();

  // Replaces the watcher of the definition files (tests poll one on a hand-stepped clock).
  void SetWatcher(std::unique_ptr<CFileWatcher> watcher);

 private:
  // By guid: the definition and the file it was read from.
  struct Definition {
    std::shared_ptr<core::CSettingsGroup> group;
    std::wstring file;
  };
  using DefinitionsT = std::map<std::wstring, Definition>;
  // Where a definition of the tree comes from: its file and its guid.
  struct Source {
    std::wstring file;
    std::wstring guid;
  };
  using FilesT = std::map<const core::CSettingsGroup*, Source>;

  bool ReadDefinitionFile(DefinitionsT& definitions) const;
  void ReadDefinitionFolder(DefinitionsT& definitions);
  void ReadGroups();
  // Copies the groups of element and the definitions they reference into target; placed
  // receives the guid of every definition copied, files the source of every copy.
  static void LoadGroup(const core::CSettingsGroup& element, const DefinitionsT& definitions,
                        core::CSettingsGroup& target, std::set<std::wstring>& placed, FilesT& files);
  void EnsureLoaded();
  void ReportSharedIds();
  void ReportSharedIds(const core::CSettingsGroup& group, std::map<std::wstring, const core::CSettingsGroup*>& first);

  std::map<CClip*, std::wstring> m_Instances;
  core::CSettings m_Root;
  FilesT m_Files;  // the source of every definition under m_Root
  std::set<std::wstring> m_Reported;
  bool m_Loaded = false;
  // What the last reading found, kept so that a file that fails to read on a reload leaves
  // its previous definitions in place.
  DefinitionsT m_Definitions;
  std::unique_ptr<core::CSettings> m_Groups;
  std::unique_ptr<CFileWatcher> m_Watcher;
  bool m_AutoReload = true;
};

// While on (the initial state), the clip loader creates every object of a definition;
// while off, only those whose "vis" is "true".
void SetClipsForceVisible(bool forceVisible);
bool IsClipsForceVisible();

}  // namespace tarn::misc::anim
