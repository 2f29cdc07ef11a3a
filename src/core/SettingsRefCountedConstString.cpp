#include "core/SettingsRefCountedConstString.h"

#include <array>
#include <atomic>
#include <vector>
#include <mutex>
#include <utility>
#include <functional>
#include <memory>
#include <new>

#include "log/SubSystemLogClient.h"

namespace tarn::core {

struct SettingsStringRecord {
  SettingsStringRecord(std::wstring_view value, std::size_t textHash) : text(value), hash(textHash) {}
  const std::wstring text;
  const std::size_t hash;
  // Moves between 0 and 1 only under the pool lock; copies and releases that keep it
  // at 1 or above change it without the lock.
  std::atomic<int> count{0};
  bool unreferencedListed = false;  // guarded by the pool lock
};

namespace {

constexpr std::size_t kLongSet = 16;            // texts of 16 characters and more
constexpr std::uint32_t kCollectAbove = 4096;   // pool size below which nothing is collected
constexpr std::uint32_t kGarbagePercent = 10;   // collect when the unreferenced share exceeds this

std::uint32_t Size(const SettingsStringRecord& record) {
  return static_cast<std::uint32_t>(record.text.size() + 1);
}

// Four characters at a time, multiplied and folded: settings texts are short, and the
// sets compare the whole hash before any text.
std::size_t Hash(std::wstring_view text) {
  constexpr std::uint64_t kOdd = 0xC2B2AE3D27D4EB4Fu;
  const auto pair = [&text](std::size_t i) {
    return static_cast<std::uint32_t>(text[i]) | std::uint64_t{static_cast<std::uint32_t>(text[i + 1])} << 32;
  };
  std::uint64_t hash = text.size() * 0x9E3779B97F4A7C15u;
  std::size_t i = 0;
  for (; i + 4 <= text.size(); i += 4) {
    hash = ((hash ^ pair(i)) * kOdd ^ pair(i + 2)) * kOdd;
    hash ^= hash >> 29;
  }
  if (i + 2 <= text.size()) {
    hash = (hash ^ pair(i)) * kOdd;
    hash ^= hash >> 29;
    i += 2;
  }
  if (i < text.size()) hash = (hash ^ static_cast<std::uint32_t>(text[i])) * kOdd;
  return static_cast<std::size_t>(hash ^ hash >> 32);
}

// Open addressing over record pointers: a lookup takes a view of the text and its
// hash, so finding a text never builds a string, and inserting allocates no node.
// Slots keep the hash beside the pointer, so probing touches no record but a match.
class CRecordSet {
 public:
  // The record of text, or null with at set to the slot where it belongs. Room for one
  // more record is made first, so that at stays good for Insert.
  SettingsStringRecord* Find(std::wstring_view text, std::size_t hash, std::size_t& at) {
    if ((m_Used + 1) * 2 > m_Slots.size()) Grow();
    std::size_t free = kNoSlot;
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const Slot& slot = m_Slots[i];
      if (!slot.record) {
        at = free == kNoSlot ? i : free;
        return nullptr;
      }
      if (slot.record == Tombstone()) {
        if (free == kNoSlot) free = i;
      } else if (slot.hash == hash && std::wstring_view(slot.record->text) == text) {
        return slot.record;
      }
    }
  }

  // A hint only: asks for the memory of the slot where a look-up of hash begins.
  void Prefetch(std::size_t hash) const {
    if (!m_Slots.empty()) __builtin_prefetch(&m_Slots[hash & Mask()]);
  }

  // Puts record in the slot that Find gave, with no change to the set in between.
  void Insert(std::size_t at, SettingsStringRecord* record) {
    if (!m_Slots[at].record) ++m_Used;
    m_Slots[at] = {record->hash, record};
  }

  void Erase(const SettingsStringRecord* record) {
    for (std::size_t i = record->hash & Mask();; i = (i + 1) & Mask()) {
      if (m_Slots[i].record == record) {
        m_Slots[i].record = Tombstone();
        return;
      }
      if (!m_Slots[i].record) return;
    }
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    SettingsStringRecord* record = nullptr;
  };

  // Marks a slot whose record was removed, so probing goes on past it.
  static SettingsStringRecord* Tombstone() {
    static SettingsStringRecord tombstone(std::wstring_view(), 0);
    return &tombstone;
  }
  static constexpr std::size_t kNoSlot = SIZE_MAX;
  std::size_t Mask() const { return m_Slots.size() - 1; }

  // Rebuilds without tombstones, at most a quarter full.
  void Grow() {
    std::vector<Slot> old;
    old.swap(m_Slots);
    std::size_t live = 0;
    for (const Slot& slot : old) live += slot.record && slot.record != Tombstone();
    std::size_t size = 16;
    while ((live + 1) * 4 > size) size *= 2;
    m_Slots.assign(size, Slot());
    m_Used = 0;
    for (const Slot& slot : old) {
      if (!slot.record || slot.record == Tombstone()) continue;
      std::size_t i = slot.hash & Mask();
      while (m_Slots[i].record) i = (i + 1) & Mask();
      m_Slots[i] = slot;
      ++m_Used;
    }
  }

  std::vector<Slot> m_Slots;  // a power of two in size
  std::size_t m_Used = 0;     // slots holding a record or a tombstone
};

// Places for records, taken from blocks kept for the whole process: a collected
// record's place serves the next new text, so pooling a text allocates only its
// characters. Used under the pool lock.
class CRecordStore {
 public:
  template <class... Args>
  SettingsStringRecord* Make(Args&&... args) {
    if (!m_Free) AddBlock();
    Place* place = m_Free;
    m_Free = place->next;
    try {
      return new (place->bytes) SettingsStringRecord(std::forward<Args>(args)...);
    } catch (...) {
      place->next = m_Free;
      m_Free = place;
      throw;
    }
  }

  void Destroy(SettingsStringRecord* record) {
    record->~SettingsStringRecord();
    auto* place = new (record) Place;
    place->next = m_Free;
    m_Free = place;
  }

 private:
  static constexpr std::size_t kPlacesPerBlock = 1024;

  union Place {
    Place* next;
    alignas(SettingsStringRecord) unsigned char bytes[sizeof(SettingsStringRecord)];
  };

  void AddBlock() {
    m_Blocks.push_back(std::make_unique<Place[]>(kPlacesPerBlock));
    for (std::size_t i = 0; i < kPlacesPerBlock; ++i) {
      m_Blocks.back()[i].next = m_Free;
      m_Free = &m_Blocks.back()[i];
    }
  }

  std::vector<std::unique_ptr<Place[]>> m_Blocks;
  Place* m_Free = nullptr;
};

// One set per text length up to 15 and one for every longer text, so the short and
// very frequent texts are hashed and compared only against texts of their own length.
class Pool {
 public:
  SettingsStringRecord* Acquire(std::wstring_view text) {
    const std::size_t hash = Hash(text);
    std::lock_guard<std::mutex> guard(m_Lock);
    return AcquireLocked(text, hash);
  }

  // Acquires every text, whose hashes are given, under one lock, and hands each record to
  // take in order. Each look-up first asks for the slot of a text a few places ahead, so
  // their cache misses overlap.
  template <class Take>
  void AcquireMany(const std::wstring& chars, const std::vector<std::size_t>& ends,
                   const std::vector<std::size_t>& hashes, Take take) {
    constexpr std::size_t kAhead = 8;
    const std::size_t count = ends.size();
    auto text = [&chars, &ends](std::size_t i) {
      const std::size_t begin = i == 0 ? 0 : ends[i - 1];
      return std::wstring_view(chars.data() + begin, ends[i] - begin);
    };
    std::lock_guard<std::mutex> guard(m_Lock);
    for (std::size_t i = 0; i < count && i < kAhead; ++i) SetFor(text(i).size()).Prefetch(hashes[i]);
    for (std::size_t i = 0; i < count; ++i) {
      if (i + kAhead < count) SetFor(text(i + kAhead).size()).Prefetch(hashes[i + kAhead]);
      take(AcquireLocked(text(i), hashes[i]));
    }
  }

  // record is held by the caller's source string, so its count stays above 0.
  static void AcquireHeld(SettingsStringRecord* record) { record->count.fetch_add(1, std::memory_order_relaxed); }

  void Release(SettingsStringRecord* record) {
    int count = record->count.load(std::memory_order_relaxed);
    while (count > 1) {
      if (record->count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) return;
    }
    // The last reference (or a race with one): sizes and the collection test change
    // only under the lock.
    std::lock_guard<std::mutex> guard(m_Lock);
    if (record->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      m_Live -= Size(*record);
      if (!record->unreferencedListed) {
        record->unreferencedListed = true;
        m_Unreferenced.push_back(record);
      }
    }
    // In 64 bits, so a pool of more than 42 million characters cannot wrap the product.
    if (m_Total > kCollectAbove && std::uint64_t{m_Total - m_Live} * 100u / m_Total > kGarbagePercent) {
      Collect();
    }
  }

  CSettingsRefCountedConstString::PoolSize Sizes() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return {m_Total, m_Live};
  }

  void CollectNow() {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Total != m_Live) Collect();
  }

 private:
  CRecordSet& SetFor(std::size_t length) { return m_Sets[std::min(length, kLongSet)]; }

  SettingsStringRecord* AcquireLocked(std::wstring_view text, std::size_t hash) {
    CRecordSet& set = SetFor(text.size());
    std::size_t at;
    SettingsStringRecord* record = set.Find(text, hash, at);
    if (!record) {
      record = m_Records.Make(text, hash);
      set.Insert(at, record);
      m_Total += Size(*record);
    }
    // A record nobody refers to cannot be touched by any other thread, which needs a
    // reference or the lock for that; so its count is set, without an atomic operation
    // that would wait for the stores that made the record.
    if (record->count.load(std::memory_order_relaxed) == 0) {
      m_Live += Size(*record);
      record->count.store(1, std::memory_order_relaxed);
    } else {
      record->count.fetch_add(1, std::memory_order_relaxed);
    }
    return record;
  }

  // Every record with a count of 0 is on the unreferenced list, so collecting visits
  // only those instead of the whole pool.
  void Collect() {
    GetLog().LogFormat(Trace, L"CSettingsRefCountedConstString strings gc start. bytes: %u", m_Total);
    for (SettingsStringRecord* record : m_Unreferenced) {
      record->unreferencedListed = false;
      if (record->count.load(std::memory_order_relaxed) != 0) continue;  // revived since
      m_Total -= Size(*record);
      m_Sets[std::min(record->text.size(), kLongSet)].Erase(record);
      m_Records.Destroy(record);
    }
    m_Unreferenced.clear();
    GetLog().LogFormat(Trace, L"CSettingsRefCountedConstString strings gc end. bytes: %u", m_Total);
  }

  std::mutex m_Lock;
  std::array<CRecordSet, kLongSet + 1> m_Sets;
  CRecordStore m_Records;
  std::vector<SettingsStringRecord*> m_Unreferenced;
  std::uint32_t m_Total = 0;
  std::uint32_t m_Live = 0;
};

// Never destroyed: pooled strings held by static objects may be released at exit.
Pool& GetPool() {
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

CSettingsRefCountedConstString::CSettingsRefCountedConstString()
    : CSettingsRefCountedConstString(std::wstring_view()) {}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(std::wstring_view text)
    : m_Record(GetPool().Acquire(text)) {}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const CSettingsRefCountedConstString& other)
    : m_Record(other.m_Record) {
  if (m_Record) Pool::AcquireHeld(m_Record);
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(
    const CSettingsRefCountedConstString& other) {
  // Acquiring first keeps the record alive when both refer to it.
  SettingsStringRecord* old = m_Record;
  if (other.m_Record) Pool::AcquireHeld(other.m_Record);
  m_Record = other.m_Record;
  if (old) GetPool().Release(old);
  return *this;
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(std::wstring_view text) {
  SettingsStringRecord* old = m_Record;
  m_Record = GetPool().Acquire(text);
  if (old) GetPool().Release(old);
  return *this;
}

void CSettingsRefCountedConstString::Release(SettingsStringRecord* record) { GetPool().Release(record); }

const std::wstring& CSettingsRefCountedConstString::GetText() const {
  static const std::wstring* empty = new std::wstring;
  return m_Record ? m_Record->text : *empty;
}

int CSettingsRefCountedConstString::GetUseCount() const { return m_Record ? m_Record->count.load() : 0; }

CSettingsRefCountedConstString::PoolSize CSettingsRefCountedConstString::GetPoolSize() {
  return GetPool().Sizes();
}

void CSettingsRefCountedConstString::CollectGarbage() { GetPool().CollectNow(); }

std::size_t CSettingsStringBatch::Add(std::wstring_view text) {
  m_Chars.append(text);
  m_Ends.push_back(m_Chars.size());
  m_Hashes.push_back(Hash(text));
  return m_Ends.size() - 1;
}

void CSettingsStringBatch::Count(const CSettingsRefCountedConstString& held, std::size_t copies) {
  if (held.m_Record && copies != 0) held.m_Record->count.fetch_add(static_cast<int>(copies), std::memory_order_relaxed);
}

void CSettingsStringBatch::Resolve(std::vector<CSettingsRefCountedConstString>& out) {
  out.clear();
  out.reserve(m_Ends.size());  // so handing the records over cannot throw
  GetPool().AcquireMany(m_Chars, m_Ends, m_Hashes, [&out](SettingsStringRecord* record) {
    out.push_back(CSettingsRefCountedConstString(record));
  });
  m_Chars.clear();
  m_Ends.clear();
  m_Hashes.clear();
}

bool operator==(const CSettingsRefCountedConstString& a, const CSettingsRefCountedConstString& b) {
  return a.GetText() == b.GetText();
}

bool operator<(const CSettingsRefCountedConstString& a, const CSettingsRefCountedConstString& b) {
  return a.GetText() < b.GetText();
}

}  // namespace tarn::core
