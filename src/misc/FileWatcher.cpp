#include "misc/FileWatcher.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/Path.h"

namespace tarn::misc {

std::atomic<bool> CFileWatcher::s_WatchingDisabled{false};

bool CFileWatcher::Stamp::operator==(const Stamp& other) const {
  return modifiedNs == other.modifiedNs && size == other.size && inode == other.inode &&
         device == other.device;
}

CFileWatcher::CFileWatcher(bool threaded, unsigned interval, const platform::IClock& clock,
                           std::chrono::milliseconds threadPeriod)
    : m_Threaded(threaded), m_Interval(interval), m_Clock(clock), m_ThreadPeriod(threadPeriod) {}

bool CFileWatcher::ReadStamp(const std::string& osPath, Stamp& stamp) {
  struct stat info {};
  if (stat(osPath.c_str(), &info) != 0) return false;
  stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  stamp.size = info.st_size;
  stamp.inode = info.st_ino;
  stamp.device = info.st_dev;
  return true;
}

bool CFileWatcher::WatchFile(const std::wstring& path, int userValue) {
  if (s_WatchingDisabled.load()) return false;
  const auto same = std::find_if(m_Entries.begin(), m_Entries.end(),
                                 [&](const Entry& e) { return e.path == path; });
  if (same != m_Entries.end()) {
    if (!same->stop.load()) return true;
    // Cleared without waiting: its thread is ending; the path is watched afresh.
    StopEntry(*same);
    m_Entries.erase(same);
  }
  Entry& entry = m_Entries.emplace_back();
  entry.path = path;
  // The file the path names now: a later change of the current folder does not move the watch.
  const std::string osPath = platform::ToOsPath(path);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(osPath, error);
  entry.osPath = error ? osPath : absolute.string();
  entry.userValue = userValue;
  // The first look happens here, so a change made right after the call is never missed.
  const bool exists = ReadStamp(entry.osPath, entry.stamp);
  if (m_Threaded) {
    // Running from now on, so that a clear never drops an entry whose thread has not begun.
    entry.running.store(true);
    entry.thread = std::thread(&CFileWatcher::Watch, this, std::ref(entry), exists);
    return true;
  }
  if (!exists) return false;
  entry.polled = true;
  entry.addedTick = platform::TickCount(m_Clock);
  return true;
}

void CFileWatcher::Watch(Entry& entry, bool exists) {
  if (exists) {
    Stamp stamp = entry.stamp;
    std::unique_lock<std::mutex> lock(entry.mutex);
    while (!entry.wake.wait_for(lock, m_ThreadPeriod, [&] { return entry.stop.load(); })) {
      Stamp now;
      // A file missing for a moment (deleted and written anew) keeps its old stamp.
      if (ReadStamp(entry.osPath, now) && !(now == stamp)) {
        stamp = now;
        entry.changed.store(true);
      }
    }
  }
  entry.running.store(false);
}

void CFileWatcher::Poll() {
  const std::uint32_t now = platform::TickCount(m_Clock);
  for (Entry& entry : m_Entries) {
    if (!entry.polled || entry.changed.load()) continue;
    if (now - entry.addedTick <= m_Interval) continue;
    Stamp stamp;
    if (ReadStamp(entry.osPath, stamp) && !(stamp == entry.stamp)) {
      entry.stamp = stamp;
      entry.changed.store(true);
    }
  }
}

bool CFileWatcher::IsFilesChanged() {
  if (!m_Threaded) Poll();
  return std::any_of(m_Entries.begin(), m_Entries.end(),
                     [](const Entry& e) { return e.changed.load(); });
}

std::vector<std::wstring> CFileWatcher::GetChangedFiles() const {
  std::vector<std::wstring> paths;
  for (const Entry& entry : m_Entries) {
    if (entry.changed.load()) paths.push_back(entry.path);
  }
  return paths;
}

void CFileWatcher::ResetChanges() {
  for (Entry& entry : m_Entries) entry.changed.store(false);
}

void CFileWatcher::RequestStop(Entry& entry) {
  {
    std::lock_guard<std::mutex> lock(entry.mutex);
    entry.stop.store(true);
  }
  entry.wake.notify_all();
}

void CFileWatcher::StopEntry(Entry& entry) {
  RequestStop(entry);
  if (entry.thread.joinable()) entry.thread.join();
}

void CFileWatcher::ClearWatches(bool wait) {
  for (Entry& entry : m_Entries) RequestStop(entry);
  if (!wait && m_Threaded) return;
  for (Entry& entry : m_Entries) StopEntry(entry);
  m_Entries.clear();
}

}  // namespace tarn::misc
