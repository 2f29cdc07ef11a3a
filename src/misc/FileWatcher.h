#pragma once
// Tells its owner which watched files changed on disk since it last looked: either one
// thread per file checks every period, or the owner's own IsFilesChanged polls once the
// entry is older than the polling interval. A process-wide switch refuses new watches.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"

namespace tarn::misc {

class CFileWatcher {
 public:
  static constexpr std::chrono::milliseconds kThreadPeriod{1000};

  CFileWatcher(bool threaded, unsigned interval)
      : CFileWatcher(threaded, interval, platform::SteadyClock(), kThreadPeriod) {}
  // The clock drives polling mode; the period is how often a watch thread looks.
  CFileWatcher(bool threaded, unsigned interval, const platform::IClock& clock,
               std::chrono::milliseconds threadPeriod);
  ~CFileWatcher() { ClearWatches(true); }
  CFileWatcher(const CFileWatcher&) = delete;
  CFileWatcher& operator=(const CFileWatcher&) = delete;

  bool WatchFile(const std::wstring& path, int userValue);
  bool IsFilesChanged();
  // Paths of the changed entries, in watch order.
  std::vector<std::wstring> GetChangedFiles() const;
  void ResetChanges();
  // Stops every watch. Without wait a threaded watcher returns at once and keeps its
  // entries until they are watched again or cleared with wait.
  void ClearWatches(bool wait);

  static void SetWatchingDisabled(bool disabled) { s_WatchingDisabled.store(disabled); }

 private:
  // What identifies one version of a file: a file replaced by rename has a new inode.
  struct Stamp {
    std::int64_t modifiedNs = 0;
    std::int64_t size = 0;
    ino_t inode = 0;
    dev_t device = 0;
    bool operator==(const Stamp& other) const;
  };

  struct Entry {
    std::wstring path;
    std::string osPath;
    int userValue = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> changed{false};
    bool polled = false;  // polling mode: the file existed when the watch began
    Stamp stamp;  // threaded mode: the thread's own copy takes over after the start
    std::uint32_t addedTick = 0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
  };

  static bool ReadStamp(const std::string& osPath, Stamp& stamp);
  // The body of a watch thread; it ends at once for a file that did not exist.
  void Watch(Entry& entry, bool exists);
  void Poll();
  static void RequestStop(Entry& entry);
  // Stops the entry's thread and waits for it to end.
  static void StopEntry(Entry& entry);

  std::list<Entry> m_Entries;
  bool m_Threaded;
  unsigned m_Interval;
  const platform::IClock& m_Clock;
  std::chrono::milliseconds m_ThreadPeriod;

  static std::atomic<bool> s_WatchingDisabled;
};

}  // namespace tarn::misc
