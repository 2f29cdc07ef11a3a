/*
 * Keeps the program's surfaces, animated textures and fonts in tables guarded by one recursive
 * lock, and registers itself as the graphics resource source. Every surface it makes lives in a
 * pool; a surface from a picture file also has a path entry, and the surface table read at
 * construction enters listed files as on-demand, unloaded surfaces. Resource-list loads and
 * surface loads run inside a LoadScope, which holds each surface the load makes or takes. This
 * keeps CollectUnusedResources, which drops surfaces with no uses, from removing one before the
 * load's textures use it. Methods that touch device surfaces take the scene lock before the table
 * lock.
 */
#include "app/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "app/Application.h"
#include "app/ResourceLists.h"
#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "graphics/SceneLock.h"
#include "graphics/Surface.h"
#include "log/SubSystemLogClient.h"
#include "misc/FilePak.h"
#include "misc/SurfaceTable.h"
#include "misc/imagelib/ImageLoader.h"
#include "platform/Path.h"

namespace tarn::core {
namespace {

using graphics::CAnimatedTexture;
using graphics::CSurface;
using TableLockT = std::lock_guard<std::recursive_mutex>;
using SceneLockT = std::lock_guard<graphics::CSceneLock>;

// Surfaces made from picture files always use this format, which CopyPixels copies at four bytes a
// pixel.
constexpr int kFormatArgb = CSurface::PF_A8R8G8B8;
constexpr int FlagMipmaps = CSurface::FlagMipmaps;
constexpr int FlagOnDemand = CSurface::FlagOnDemand;
// Marks an on-demand surface whose pixels are not in yet. RestoreLostSurfaces leaves such surfaces
// alone, and LoadSurface clears this flag together with FlagOnDemand when a later caller wants the
// pixels at once.
constexpr int FlagUnloaded = CSurface::FlagUnloaded;
// Points at the manager constructed last. The destructor clears it only while it still points at
// the one being destroyed, so destroying an older manager does not unset a newer one.
std::atomic<CResourceManager*> g_ResourceManager{nullptr};

// Every element of the tree below group, children before their element, in document order.
template <class Visit>
void VisitTree(const CSettingsGroup& group, const Visit& visit) {
  for (const CSettingsGroup* child = group.GetFirstChildRef(); child;
       child = child->GetNextSiblingRef()) {
    VisitTree(*child, visit);
    visit(*child);
  }
}

// How many resource loads this thread is inside.
thread_local int t_LoadDepth = 0;

}  // namespace

// A resource load on this thread: the surfaces it makes or takes stay held until the outermost
// load ends, when the textures and fonts it made use them.
struct CResourceManager::LoadScope {
  explicit LoadScope(CResourceManager& manager) : manager(manager) { ++t_LoadDepth; }
  // Only the outermost scope on a thread releases holds. LoadResources calling LoadSurface inside
  // it takes the depth from 1 to 2 and back to 1, and the surfaces stay held until the depth
  // reaches 0.
  ~LoadScope() {
    if (--t_LoadDepth != 0) return;
    TableLockT lock(manager.m_TableLock);
    const std::thread::id self = std::this_thread::get_id();
    auto& held = manager.m_Held;
    // Drops every hold this thread made, whichever nested load made it; holds taken by loads on
    // other threads stay.
    held.erase(std::remove_if(held.begin(), held.end(), [&](const auto& entry) { return entry.first == self; }),
               held.end());
  }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

  CResourceManager& manager;
};

CResourceManager* GetResourceManager() { return g_ResourceManager; }

// The global pointer and resource source are set first. Then each path in the surface table
// becomes an on-demand, unloaded pool surface of the listed size, without its picture being read.
CResourceManager::CResourceManager() {
  g_ResourceManager = this;
  graphics::SetResourceSource(this);
  misc::CFilePak::Instance().Open(L"out_img_files\\images.pak");
  misc::ReadSurfaceTable(L"surfaces.dat", misc::CurrentDirectoryPrefix(),
                         [this](const std::wstring& path, int width, int height) {
                           AddTableSurface(path, width, height);
                         });
}

CResourceManager::~CResourceManager() {
  CResourceManager* self = this;
  g_ResourceManager.compare_exchange_strong(self, nullptr);
  graphics::UnsetResourceSource(this);
  // The textures' parts hold uses of pooled surfaces: they go first.
  m_Textures.clear();
  m_Fonts.clear();
  // Path entries go before the pool that owns their surfaces, so no entry is left pointing at a
  // destroyed surface.
  m_Surfaces.clear();
  m_Pool.clear();
}

// A renderer set on the manager wins; otherwise the application's is used. With no application the
// result is null, and loads and copies that need device surfaces fail.
graphics::CRenderer* CResourceManager::Renderer() const {
  if (m_Renderer) return m_Renderer;
  return g_Application ? g_Application->GetRenderer() : nullptr;
}

// The scope keeps every surface made while the list loads held until the whole list is done.
void CResourceManager::LoadResources(const CSettingsGroup& group) {
  LoadScope scope(*this);
  core::LoadResources(*this, AudioManager(), group);
}

void CResourceManager::LoadResource(const CSettingsGroup& element) {
  LoadScope scope(*this);
  core::LoadResource(*this, AudioManager(), element);
}

sound::CAudioManager* CResourceManager::AudioManager() const {
  return g_Application ? g_Application->GetAudioManager() : nullptr;
}

// A new surface is held while this thread is inside a load, so it survives collection before any
// texture uses it; outside a load only its use count keeps it.
CSurface* CResourceManager::NewPoolSurface(int width, int height, int format, int flags) {
  TableLockT lock(m_TableLock);
  CSurface* surface = &m_Pool.emplace_back(width, height, format, flags);
  HoldForLoad(surface);
  return surface;
}

void CResourceManager::HoldForLoad(const CSurface* surface) {
  TableLockT lock(m_TableLock);
  if (t_LoadDepth > 0) m_Held.emplace_back(std::this_thread::get_id(), surface);
}

// Compares character by character with a backslash read as a slash, so ui\a.png and ui/a.png are
// neither less than the other and order as one path.
bool CResourceManager::PathLess::operator()(const std::wstring& a, const std::wstring& b) const {
  const auto unified = [](wchar_t c) { return c == L'\\' ? L'/' : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](wchar_t x, wchar_t y) { return unified(x) < unified(y); });
}

void CResourceManager::AddTableSurface(const std::wstring& path, int width, int height) {
  TableLockT lock(m_TableLock);
  // The first listing of a path wins; a later duplicate in the table makes no second surface.
  if (m_Surfaces.count(path)) return;
  m_Surfaces.emplace(path,
                     NewPoolSurface(width, height, kFormatArgb, FlagOnDemand | FlagUnloaded));
}

CAnimatedTexture* CResourceManager::GetTexture(const std::wstring& id) {
  TableLockT lock(m_TableLock);
  const auto found = m_Textures.find(id);
  return found == m_Textures.end() ? nullptr : &found->second;
}

namespace {

// Keys the entry tables by kind and id, as in image:hero, so an image and a sound may share an id.
std::wstring EntryKey(std::wstring_view kind, const std::wstring& id) { return std::wstring(kind) + L":" + id; }
std::wstring EntryKey(const CSettingsGroup& entry) { return EntryKey(entry.GetId(), entry.GetValue(L"id")); }

}  // namespace

void CResourceManager::Remember(EntriesT& entries, const CSettingsGroup& entry) {
  std::lock_guard<std::recursive_mutex> lock(m_TableLock);
  // Stores the element itself, replacing any earlier element with the same kind and id.
  entries[EntryKey(entry)].Reset(&entry);
}

bool CResourceManager::IsRemembered(const EntriesT& entries, const CSettingsGroup& entry) {
  std::lock_guard<std::recursive_mutex> lock(m_TableLock);
  const auto found = entries.find(EntryKey(entry));
  // True only for the very element stored, not for another element with that kind and id. This is
  // how a list loaded again is told apart from a duplicate entry.
  return found != entries.end() && found->second.Get() == &entry;
}

void CResourceManager::ForgetLeftOut(const CSettingsGroup& entry) {
  std::lock_guard<std::recursive_mutex> lock(m_TableLock);
  m_LeftOut.erase(EntryKey(entry));
}

bool CResourceManager::IsLeftOut(std::wstring_view kind, const std::wstring& id) {
  std::lock_guard<std::recursive_mutex> lock(m_TableLock);
  const auto found = m_LeftOut.find(EntryKey(kind, id));
  // A key never recorded, or erased by ForgetLeftOut, reads false, as does one whose stored
  // element is null.
  return found != m_LeftOut.end() && found->second.Get();
}

CAnimatedTexture* CResourceManager::AddTexture(const std::wstring& id, CAnimatedTexture texture) {
  TableLockT lock(m_TableLock);
  // An id already present keeps its texture and the call gives null. The list loader then counts
  // the entry as failed and remembers it as left out.
  const auto [entry, inserted] = m_Textures.emplace(id, std::move(texture));
  return inserted ? &entry->second : nullptr;
}

void CResourceManager::RemoveTexture(const std::wstring& id) {
  TableLockT lock(m_TableLock);
  m_Textures.erase(id);
}

void CResourceManager::RemoveTexture(const CAnimatedTexture* texture) {
  TableLockT lock(m_TableLock);
  // Matches by address and removes the first texture found; a pointer that is not in the table
  // changes nothing.
  for (auto entry = m_Textures.begin(); entry != m_Textures.end(); ++entry) {
    if (&entry->second == texture) {
      m_Textures.erase(entry);
      return;
    }
  }
}

graphics::CFont* CResourceManager::GetFont(const std::wstring& id) {
  TableLockT lock(m_TableLock);
  const auto found = m_Fonts.find(id);
  return found == m_Fonts.end() ? nullptr : &found->second;
}

graphics::CFont* CResourceManager::AddFont(const std::wstring& id, graphics::CFont font) {
  TableLockT lock(m_TableLock);
  const auto [entry, inserted] = m_Fonts.emplace(id, std::move(font));
  return inserted ? &entry->second : nullptr;
}

void CResourceManager::RemoveFont(const std::wstring& id) {
  TableLockT lock(m_TableLock);
  m_Fonts.erase(id);
}

void CResourceManager::RemoveFont(const graphics::CFont* font) {
  TableLockT lock(m_TableLock);
  for (auto entry = m_Fonts.begin(); entry != m_Fonts.end(); ++entry) {
    if (&entry->second == font) {
      m_Fonts.erase(entry);
      return;
    }
  }
}

CSurface* CResourceManager::LoadSurface(const std::wstring& path, bool mipmaps,
                                        bool loadOnDemand) {
  // Outside any load this scope holds the returned surface only for this call; inside a list load,
  // until the list ends.
  LoadScope scope(*this);
  CSurface* existing = nullptr;
  {
    TableLockT lock(m_TableLock);
    existing = GetSurface(path);
    // The hold is taken under the same lock as the lookup, so collection cannot remove the surface
    // between the two.
    if (existing) HoldForLoad(existing);
  }
  if (existing) {
    // A surface asked for with mipmaps may have no mip levels (a picture that is not a square
    // of a power of two, or one not loaded yet): only a first load without them is worth a word.
    if (mipmaps && !(existing->GetFlags() & FlagMipmaps)) {
      GetLog().LogFormat(Warning,
                         L"Surface '%s' was load without mipmaps first, asked to load with them "
                         L"next",
                         platform::ToLogPath(path));
    } else if (loadOnDemand && !(existing->GetFlags() & FlagOnDemand)) {
      GetLog().LogFormat(Warning,
                         L"Surface '%s' was load without 'load_on_demand' first, asked to load "
                         L"with it next",
                         platform::ToLogPath(path));
    }
    // A caller that needs the pixels now turns an on-demand surface into a loaded one.
    // GetDDSurface is called on it, as LoadOnDemandSurfaces does, and both on-demand flags are
    // cleared so UnloadAllOnDemandSurfaces passes it by.
    if ((existing->GetFlags() & FlagOnDemand) && !loadOnDemand) {
      existing->GetDDSurface();
      existing->SetFlags(existing->GetFlags() & ~(FlagOnDemand | FlagUnloaded));
    }
    return existing;
  }
  // An on-demand surface also starts unloaded: mipmaps with load_on_demand gives FlagMipmaps |
  // FlagOnDemand | FlagUnloaded.
  const int flags = (mipmaps ? FlagMipmaps : 0) | (loadOnDemand ? FlagOnDemand | FlagUnloaded : 0);
  CSurface* surface = nullptr;
  bool loaded = false;
  if (!loadOnDemand) {
    misc::imagelib::ImageData image;
    // The pixels are read now and copied to a device surface. Without a renderer, or when the copy
    // fails, the pool surface made here is never entered under the path.
    if (!misc::imagelib::LoadImageFile(path, 1, image)) return nullptr;
    surface = NewPoolSurface(image.width, image.height, kFormatArgb, flags);
    graphics::CRenderer* renderer = Renderer();
    loaded = renderer && renderer->CreateSurface(*surface, true) &&
             CopyPixels(*surface, image, path);
  } else {
    int width = 0, height = 0;
    // Only the picture's size is read; a zero side counts as a picture that cannot be read.
    if (!misc::imagelib::GetImageSize(path, width, height) || width == 0 || height == 0)
      return nullptr;
    surface = NewPoolSurface(width, height, kFormatArgb, flags);
    GetLog().LogFormat(Trace, L"Load surface '%s' on demand, size %ix%i.", platform::ToLogPath(path), width, height);
    loaded = true;
  }
  if (!loaded) {
    GetLog().LogFormat(Error, L"Cannot load surface '%s'", platform::ToLogPath(path));
    return nullptr;
  }
  TableLockT lock(m_TableLock);
  // Another thread may have entered the same path meanwhile; its surface stays.
  CSurface* entered = m_Surfaces.emplace(path, surface).first->second;
  HoldForLoad(entered);
  return entered;
}

CSurface* CResourceManager::GetSurface(const std::wstring& path) {
  TableLockT lock(m_TableLock);
  const auto found = m_Surfaces.find(path);
  return found == m_Surfaces.end() ? nullptr : found->second;
}

// Searches the path table from start to end. An empty result means the surface has no path entry,
// so restoring cannot read it again.
std::wstring CResourceManager::GetSurfacePath(const CSurface* surface) {
  TableLockT lock(m_TableLock);
  for (const auto& [path, held] : m_Surfaces)
    if (held == surface) return path;
  return {};
}

void CResourceManager::RemoveSurface(const std::wstring& path) {
  TableLockT lock(m_TableLock);
  m_Surfaces.erase(path);
}

void CResourceManager::RemoveSurface(const CSurface* surface) {
  TableLockT lock(m_TableLock);
  for (auto entry = m_Surfaces.begin(); entry != m_Surfaces.end(); ++entry) {
    if (entry->second == surface) {
      m_Surfaces.erase(entry);
      return;
    }
  }
}

void CResourceManager::LoadOnDemandSurfaces(const CSettingsGroup& group) {
  std::vector<CSurface*> surfaces;
  {
    TableLockT lock(m_TableLock);
    // Only image elements with a registered texture count. Their surfaces are gathered under the
    // table lock and loaded after it is released, so loading does not block other users of the
    // tables.
    VisitTree(group, [&](const CSettingsGroup& element) {
      if (element.GetId() != L"image") return;
      const auto found = m_Textures.find(element.GetString(L"id"));
      if (found == m_Textures.end()) return;
      for (const CAnimatedTexture::Frame& frame : found->second.GetFrames())
        for (int i = 0; i < frame.texture.GetPartCount(); ++i)
          if (CSurface* surface = frame.texture.GetSurface(i)) surfaces.push_back(surface);
    });
  }
  // Registered textures hold uses of these surfaces, so collection leaves them alone.
  for (CSurface* surface : surfaces) surface->GetDDSurface();
}

// Copies the pointers under the lock, so callers walk the pool holding only the scene lock.
std::vector<CSurface*> CResourceManager::PoolSnapshot() {
  TableLockT lock(m_TableLock);
  std::vector<CSurface*> surfaces;
  surfaces.reserve(m_Pool.size());
  for (CSurface& surface : m_Pool) surfaces.push_back(&surface);
  return surfaces;
}

void CResourceManager::UnloadAllOnDemandSurfaces() {
  SceneLockT scene(graphics::GetSceneLock());
  for (CSurface* surface : PoolSnapshot())
    if (surface->GetFlags() & FlagOnDemand) surface->Unload();
}

CSurface* CResourceManager::CreateSurfaceCopy(CSurface* source) {
  if (!source) return nullptr;
  return CreateSurfaceCopy(source, source->GetWidth(), source->GetHeight());
}

CSurface* CResourceManager::CreateSurfaceCopy(CSurface* source, int width, int height) {
  graphics::CRenderer* renderer = Renderer();
  if (!source || !renderer) return nullptr;
  CSurface* copy = NewPoolSurface(width, height, source->GetFormat(), source->GetFlags());
  // An unchanged size is copied directly; any other size asks the renderer for a resized copy. The
  // copy keeps the source's format and flags.
  const bool made = width == source->GetWidth() && height == source->GetHeight()
                        ? renderer->CreateSurfaceCopy(*source, *copy)
                        : renderer->CreateSurfaceCopy(*source, *copy, width, height);
  return made ? copy : nullptr;
}

bool CResourceManager::CreateTextureCopy(const CAnimatedTexture& source, CAnimatedTexture& target) {
  CAnimatedTexture copy = source;
  // Maps each source surface to its one duplicate, so parts that share a surface, such as frames
  // cut from one picture, still share one in the copy.
  std::unordered_map<CSurface*, CSurface*> duplicates;
  for (CAnimatedTexture::Frame& frame : copy.GetFrames()) {
    for (int i = 0; i < frame.texture.GetPartCount(); ++i) {
      graphics::CTexture::Part* part = frame.texture.GetPart(i);
      if (!part->surface) continue;
      auto found = duplicates.find(part->surface);
      if (found == duplicates.end()) {
        CSurface* duplicate = CreateSurfaceCopy(part->surface);
        // The target is left as it was; duplicates already made stay in the pool.
        if (!duplicate) {
          GetLog().LogString(Error, L"Cannot copy a texture: a surface does not duplicate");
          return false;
        }
        found = duplicates.emplace(part->surface, duplicate).first;
      }
      part->SetSurface(found->second);
    }
  }
  target = std::move(copy);
  return true;
}

CSurface* CResourceManager::CreateSurface(int width, int height, int format, bool mipmaps) {
  graphics::CRenderer* renderer = Renderer();
  // Without a renderer no pool surface is made; a failed device creation leaves the new surface in
  // the pool.
  if (!renderer) return nullptr;
  CSurface* surface = NewPoolSurface(width, height, format, mipmaps ? FlagMipmaps : 0);
  return renderer->CreateSurface(*surface, false) ? surface : nullptr;
}

void CResourceManager::InvalidateSurfaces() {
  SceneLockT scene(graphics::GetSceneLock());
  // Drops the device side of every pool surface; RestoreLostSurfaces or RestoreSurface makes it
  // again.
  for (CSurface* surface : PoolSnapshot()) surface->ReleaseDDSurface();
}

void CResourceManager::RestoreDeviceSide(CSurface& surface) {
  graphics::CRenderer* renderer = Renderer();
  // A surface that keeps its own pixel buffer has it committed to the new device surface; one
  // without a buffer needs its file read again.
  if (!surface.PeekDDSurface() && renderer) renderer->CreateSurface(surface, false);
  if (surface.PeekDDSurface() && surface.GetBuffer()) surface.CommitBits();
}

bool CResourceManager::CopyPixels(CSurface& surface, const misc::imagelib::ImageData& image,
                                  const std::wstring& path) {
  if (!surface.PeekDDSurface()) return false;
  if (image.width != surface.GetWidth() || image.height != surface.GetHeight()) {
    GetLog().LogFormat(Error, L"Picture '%s' is %ix%i but its surface is %ix%i", platform::ToLogPath(path),
                       image.width, image.height, surface.GetWidth(), surface.GetHeight());
    return false;
  }
  // A surface without a buffer gets one just for the copy and loses it afterwards; one that
  // already had a buffer keeps it, now holding the new pixels.
  const bool created = !surface.GetBuffer();
  if (created) surface.CreateBuffer();
  if (!surface.GetBuffer()) return false;
  // Four bytes a pixel: a 64x32 picture copies 8192 bytes.
  std::memcpy(surface.GetBuffer(), image.pixels.get(),
              static_cast<std::size_t>(image.width) * image.height * 4);
  surface.CommitBits();
  if (created) surface.DropBuffer();
  return true;
}

bool CResourceManager::ReloadPixels(CSurface& surface, const std::wstring& path) {
  if (!surface.PeekDDSurface()) return false;
  misc::imagelib::ImageData image;
  return misc::imagelib::LoadImageFile(path, 1, image) && CopyPixels(surface, image, path);
}

void CResourceManager::RestoreSurface(CSurface& surface) {
  SceneLockT scene(graphics::GetSceneLock());
  // A surface that still has its device side needs nothing.
  if (surface.PeekDDSurface()) return;
  RestoreDeviceSide(surface);
  if (surface.GetBuffer()) return;
  const std::wstring path = GetSurfacePath(&surface);
  if (path.empty()) return;
  if (ReloadPixels(surface, path)) GetLog().LogFormat(Trace, L"Restoring surface \"%s\"", platform::ToLogPath(path));
}

void CResourceManager::RestoreLostSurfaces() {
  SceneLockT scene(graphics::GetSceneLock());
  for (CSurface* surface : PoolSnapshot())
    if (!(surface->GetFlags() & FlagUnloaded)) RestoreDeviceSide(*surface);
  std::vector<std::pair<std::wstring, CSurface*>> entries;
  {
    TableLockT lock(m_TableLock);
    entries.assign(m_Surfaces.begin(), m_Surfaces.end());
  }
  // Only surfaces with a path can be read again; a pool surface with neither a buffer nor a path
  // stays empty.
  for (const auto& [path, surface] : entries)
    if (!surface->GetBuffer() && !(surface->GetFlags() & FlagUnloaded))
      ReloadPixels(*surface, path);
}

void CResourceManager::CollectUnusedResources() {
  SceneLockT scene(graphics::GetSceneLock());
  // The scene lock comes first, as in every method here that takes both locks.
  TableLockT lock(m_TableLock);
  const auto unused = [this](const CSurface* surface) {
    // A surface is unused when its use count is zero and no load on any thread holds it.
    return surface->GetUseCount() == 0 &&
           std::none_of(m_Held.begin(), m_Held.end(), [&](const auto& held) { return held.second == surface; });
  };
  for (auto entry = m_Surfaces.begin(); entry != m_Surfaces.end();) {
    if (unused(entry->second)) {
      GetLog().LogFormat(Trace, L"Collecting unused surface \"%s\"", platform::ToLogPath(entry->first));
      // The path entry goes first, so none is left pointing at a surface the pool then destroys.
      entry = m_Surfaces.erase(entry);
    } else {
      ++entry;
    }
  }
  // Removing a surface from the pool destroys it, including surfaces never given a path, such as
  // those of failed loads and copies.
  m_Pool.remove_if([&](const CSurface& surface) { return unused(&surface); });
}

}  // namespace tarn::core
