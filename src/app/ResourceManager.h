#pragma once
// The engine's named pictures and fonts: the surface table (full path to surface), the
// texture and font tables by id, and the pool that owns every surface the manager makes.
//
// The loader thread and the main thread share the tables. They are guarded by a lock of
// their own that is never held while calling the renderer or a surface's device work; work
// on device surfaces is serialised by the scene lock, always taken before the table lock.
#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/EngineHooks.h"
#include "core/SettingsGroup.h"
#include "corvane/LifeMark.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Font.h"
#include "graphics/GraphicsHost.h"

namespace tarn::graphics {
class CRenderer;
class CSurface;
}  // namespace tarn::graphics

namespace tarn::sound {
class CAudioManager;
}

namespace tarn::misc::imagelib {
struct ImageData;
}

namespace tarn::core {

class CSettingsGroup;

class CResourceManager : public IResourceManager, public graphics::IResourceSource {
 public:
  // Mounts "out_img_files\images.pak" and reads "surfaces.dat" from the current directory:
  // every listed picture becomes an unloaded load-on-demand surface of its size. The newest
  // manager is the process's (GetResourceManager, and the graphics' resource source) until
  // it is destroyed.
  CResourceManager();
  ~CResourceManager() override;
  CResourceManager(const CResourceManager&) = delete;
  CResourceManager& operator=(const CResourceManager&) = delete;

  // The renderer that gives surfaces their device surfaces; without one set, the
  // application's.
  void SetRenderer(graphics::CRenderer* renderer) { m_Renderer = renderer; }

  // Resource lists, for now in short: every "image", "font" and "sound" entry with an id
  // counts as loaded, and an "image" entry whose "file" names one picture becomes a texture
  // of one frame. Children are loaded before their element.
  void LoadResources(const CSettingsGroup& group);
  void LoadResource(const CSettingsGroup& element) override;

  graphics::CAnimatedTexture* GetTexture(const std::wstring& id) override;
  // Registers a texture under id; null (and nothing changes) when the id is taken.
  graphics::CAnimatedTexture* AddTexture(const std::wstring& id,
                                         graphics::CAnimatedTexture texture);
  void RemoveTexture(const std::wstring& id);
  void RemoveTexture(const graphics::CAnimatedTexture* texture);
  graphics::CFont* GetFont(const std::wstring& id);
  graphics::CFont* AddFont(const std::wstring& id, graphics::CFont font);
  // The resource-list entry that registered a texture or a font is remembered while it lives:
  // loading the same list again is no mistake, while another entry of the same id is.
  void RememberEntry(const CSettingsGroup& entry) { Remember(m_Entries, entry); }
  bool IsRememberedEntry(const CSettingsGroup& entry) { return IsRemembered(m_Entries, entry); }
  // An entry that failed (and said why) is remembered as left out until it loads: loading the
  // same list again tries it without a word, and what names its id (a widget, a quest object, a
  // template) need not say again that it is missing. kind: "image", "font" or "sound".
  void RememberLeftOut(const CSettingsGroup& entry) { Remember(m_LeftOut, entry); }
  bool IsLeftOutEntry(const CSettingsGroup& entry) { return IsRemembered(m_LeftOut, entry); }
  void ForgetLeftOut(const CSettingsGroup& entry);
  bool IsLeftOut(std::wstring_view kind, const std::wstring& id);
  void RemoveFont(const std::wstring& id);
  void RemoveFont(const graphics::CFont* font);

  graphics::CSurface* LoadSurface(const std::wstring& path, bool mipmaps, bool loadOnDemand);
  graphics::CSurface* GetSurface(const std::wstring& path);
  // The key of the entry that holds exactly this surface, or empty.
  std::wstring GetSurfacePath(const graphics::CSurface* surface);
  void RemoveSurface(const std::wstring& path);
  void RemoveSurface(const graphics::CSurface* surface);
  // Loads every surface of the textures named by the group's "image" elements.
  void LoadOnDemandSurfaces(const CSettingsGroup& group);
  void UnloadAllOnDemandSurfaces();
  graphics::CSurface* CreateSurfaceCopy(graphics::CSurface* source);
  graphics::CSurface* CreateSurfaceCopy(graphics::CSurface* source, int width, int height);
  // target becomes a copy of source whose surfaces are duplicates of the source's; false
  // (target unchanged) when a surface cannot be duplicated.
  bool CreateTextureCopy(const graphics::CAnimatedTexture& source,
                         graphics::CAnimatedTexture& target);
  graphics::CSurface* CreateSurface(int width, int height, int format, bool mipmaps) override;

  // Device loss: release every device surface; once the device is back, re-create them and
  // reload the pictures of the table.
  void InvalidateSurfaces() override;
  void RestoreLostSurfaces() override;
  // Re-creates and reloads one load-on-demand surface; a surface that got its device
  // surface meanwhile (another thread restored it) is left alone.
  void RestoreSurface(graphics::CSurface& surface) override;
  // Drops every table entry and pooled surface that nothing uses, except the surfaces that a
  // resource load going on in another thread has made or taken and not yet given to a texture.
  void CollectUnusedResources();

  int GetLoadedCount() const { return m_LoadedCount; }
  void ResetLoadedCount() { m_LoadedCount = 0; }
  void IncrementLoadedCount() { ++m_LoadedCount; }

 private:
  struct LoadScope;

  using EntriesT = std::map<std::wstring, corvane::LifeWatch<const CSettingsGroup>>;
  void Remember(EntriesT& entries, const CSettingsGroup& entry);
  bool IsRemembered(const EntriesT& entries, const CSettingsGroup& entry);
  graphics::CRenderer* Renderer() const;
  // Keeps the surface from the collector until the outermost load of this thread ends.
  void HoldForLoad(const graphics::CSurface* surface);
  sound::CAudioManager* AudioManager() const;
  graphics::CSurface* NewPoolSurface(int width, int height, int format, int flags);
  void AddTableSurface(const std::wstring& path, int width, int height);
  void RestoreDeviceSide(graphics::CSurface& surface);
  bool CopyPixels(graphics::CSurface& surface, const misc::imagelib::ImageData& image,
                  const std::wstring& path);
  bool ReloadPixels(graphics::CSurface& surface, const std::wstring& path);
  std::vector<graphics::CSurface*> PoolSnapshot();

  // Orders paths with "/" and a backslash as one separator: lists may write either, and both
  // name the same file (the surface table writes backslashes).
  struct PathLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
  };

  std::map<std::wstring, graphics::CSurface*, PathLess> m_Surfaces;
  std::map<std::wstring, graphics::CAnimatedTexture> m_Textures;
  std::map<std::wstring, graphics::CFont> m_Fonts;
  EntriesT m_Entries;  // registered, by kind and id
  EntriesT m_LeftOut;  // failed, by kind and id
  std::atomic<int> m_LoadedCount{0};
  std::list<graphics::CSurface> m_Pool;
  graphics::CRenderer* m_Renderer = nullptr;
  std::recursive_mutex m_TableLock;
  // The surfaces held for loads in progress, with the thread of each load.
  std::vector<std::pair<std::thread::id, const graphics::CSurface*>> m_Held;
};

// The process's resource manager (the newest one made); null while there is none.
CResourceManager* GetResourceManager();

}  // namespace tarn::core
