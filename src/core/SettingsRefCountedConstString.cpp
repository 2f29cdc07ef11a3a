#include "core/SettingsRefCountedConstString.h"

#include <array>
#include <mutex>
#include <unordered_map>

#include "core/SubSystemLogClient.h"

namespace tarn::core {

struct SettingsStringRecord {
  explicit SettingsStringRecord(std::wstring_view value) : text(value) {}
  const std::wstring text;
  int count = 0;
};

namespace {

constexpr std::size_t kLongSet = 16;            // texts of 16 characters and more
constexpr std::uint32_t kCollectAbove = 4096;   // pool size below which nothing is collected
constexpr std::uint32_t kGarbagePercent = 10;   // collect when the unreferenced share exceeds this

std::uint32_t Size(const SettingsStringRecord& record) {
  return static_cast<std::uint32_t>(record.text.size() + 1);
}

// One set per text length up to 15 and one for every longer text, so the short and
// very frequent texts are hashed and compared only against texts of their own length.
class Pool {
 public:
  SettingsStringRecord* Acquire(std::wstring_view text) {
    std::lock_guard<std::mutex> guard(m_Lock);
    auto& set = m_Sets[std::min(text.size(), kLongSet)];
    auto found = set.find(text);
    SettingsStringRecord* record;
    if (found != set.end()) {
      record = found->second;
    } else {
      record = new SettingsStringRecord(text);
      set.emplace(record->text, record);
      m_Total += Size(*record);
    }
    AcquireLocked(record);
    return record;
  }

  void Acquire(SettingsStringRecord* record) {
    std::lock_guard<std::mutex> guard(m_Lock);
    AcquireLocked(record);
  }

  void Release(SettingsStringRecord* record) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (--record->count == 0) m_Live -= Size(*record);
    // In 64 bits, so a pool of more than 42 million characters cannot wrap the product.
    if (m_Total > kCollectAbove && std::uint64_t{m_Total - m_Live} * 100u / m_Total > kGarbagePercent) {
      Collect();
    }
  }

  int UseCount(const SettingsStringRecord* record) {
    std::lock_guard<std::mutex> guard(m_Lock);
    return record->count;
  }

  CSettingsRefCountedConstString::PoolSize Sizes() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return {m_Total, m_Live};
  }

 private:
  void AcquireLocked(SettingsStringRecord* record) {
    if (record->count++ == 0) m_Live += Size(*record);
  }

  void Collect() {
    GetLog().LogFormat(Trace, L"CSettingsRefCountedConstString strings gc start. bytes: %u", m_Total);
    for (auto& set : m_Sets) {
      for (auto it = set.begin(); it != set.end();) {
        SettingsStringRecord* record = it->second;
        if (record->count != 0) {
          ++it;
          continue;
        }
        m_Total -= Size(*record);
        it = set.erase(it);
        delete record;
      }
    }
    GetLog().LogFormat(Trace, L"CSettingsRefCountedConstString strings gc end. bytes: %u", m_Total);
  }

  std::mutex m_Lock;
  std::array<std::unordered_map<std::wstring_view, SettingsStringRecord*>, kLongSet + 1> m_Sets;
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
  GetPool().Acquire(m_Record);
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(
    const CSettingsRefCountedConstString& other) {
  // Acquiring first keeps the record alive when both refer to it.
  SettingsStringRecord* old = m_Record;
  GetPool().Acquire(other.m_Record);
  m_Record = other.m_Record;
  GetPool().Release(old);
  return *this;
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(std::wstring_view text) {
  SettingsStringRecord* old = m_Record;
  m_Record = GetPool().Acquire(text);
  GetPool().Release(old);
  return *this;
}

CSettingsRefCountedConstString::~CSettingsRefCountedConstString() { GetPool().Release(m_Record); }

const std::wstring& CSettingsRefCountedConstString::GetText() const { return m_Record->text; }

int CSettingsRefCountedConstString::GetUseCount() const { return GetPool().UseCount(m_Record); }

CSettingsRefCountedConstString::PoolSize CSettingsRefCountedConstString::GetPoolSize() {
  return GetPool().Sizes();
}

bool operator==(const CSettingsRefCountedConstString& a, const CSettingsRefCountedConstString& b) {
  return a.GetText() == b.GetText();
}

bool operator<(const CSettingsRefCountedConstString& a, const CSettingsRefCountedConstString& b) {
  return a.GetText() < b.GetText();
}

}  // namespace tarn::core
