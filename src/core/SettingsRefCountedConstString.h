#pragma once
// Pooled, reference-counted constant texts for settings values. Equal texts share
// one record; records nobody refers to are collected once they make up enough of
// the pool. The pool is locked, so trees may be built and dropped on any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarn::core {

struct SettingsStringRecord;
class CSettingsStringBatch;

class CSettingsRefCountedConstString {
 public:
  CSettingsRefCountedConstString();
  explicit CSettingsRefCountedConstString(std::wstring_view text);
  explicit CSettingsRefCountedConstString(const std::wstring& text)
      : CSettingsRefCountedConstString(std::wstring_view(text)) {}
  explicit CSettingsRefCountedConstString(const wchar_t* text)
      : CSettingsRefCountedConstString(std::wstring_view(text ? text : L"")) {}
  CSettingsRefCountedConstString(const CSettingsRefCountedConstString& other);
  // A moved-from string reads as the empty text.
  CSettingsRefCountedConstString(CSettingsRefCountedConstString&& other) noexcept : m_Record(other.m_Record) {
    other.m_Record = nullptr;
  }
  CSettingsRefCountedConstString& operator=(const CSettingsRefCountedConstString& other);
  CSettingsRefCountedConstString& operator=(CSettingsRefCountedConstString&& other) noexcept {
    std::swap(m_Record, other.m_Record);
    return *this;
  }
  CSettingsRefCountedConstString& operator=(std::wstring_view text);
  CSettingsRefCountedConstString& operator=(const std::wstring& text) { return *this = std::wstring_view(text); }
  CSettingsRefCountedConstString& operator=(const wchar_t* text) {
    return *this = std::wstring_view(text ? text : L"");
  }
  ~CSettingsRefCountedConstString() {
    if (m_Record) Release(m_Record);
  }

  const std::wstring& GetText() const;
  operator const std::wstring&() const { return GetText(); }

  // How many pooled strings refer to this text (for diagnostics and tests).
  int GetUseCount() const;

  struct PoolSize {
    std::uint32_t total;  // characters of every record, each counted with its terminator
    std::uint32_t live;   // the same over the records that are referred to
  };
  static PoolSize GetPoolSize();
  // Collects every record nobody refers to now, whatever the thresholds say (after a level's
  // settings are dropped, for one).
  static void CollectGarbage();

 private:
  friend class CSettingsStringBatch;
  // Takes over a reference the pool has already counted (null: the empty text).
  explicit CSettingsRefCountedConstString(SettingsStringRecord* acquired) : m_Record(acquired) {}
  static void Release(SettingsStringRecord* record);

  SettingsStringRecord* m_Record;
};

// Pools many texts at once: a loader queues the texts of a file and resolves them
// in batches, so the pool is locked once per batch instead of once per text and its
// look-ups overlap their memory accesses.
class CSettingsStringBatch {
 public:
  // Queues a copy of text; returns its index among the queued texts.
  std::size_t Add(std::wstring_view text);
  std::size_t Size() const { return m_Ends.size(); }
  // Pools every queued text, puts their strings into out in queued order, and
  // empties the batch.
  void Resolve(std::vector<CSettingsRefCountedConstString>& out);
  // A string that reads as the empty text without touching the pool, to hold a
  // place until its text is resolved.
  static CSettingsRefCountedConstString Unresolved() {
    return CSettingsRefCountedConstString(static_cast<SettingsStringRecord*>(nullptr));
  }
  // A string of held's text that is not counted yet. A loader that hands out many copies
  // of one text counts them in one step with Count, before its strings are seen by any
  // other and before held lets go of the text.
  static CSettingsRefCountedConstString Uncounted(const CSettingsRefCountedConstString& held) {
    return CSettingsRefCountedConstString(held.m_Record);
  }
  static void Count(const CSettingsRefCountedConstString& held, std::size_t copies);
  // Drops an uncounted string without releasing its record; it reads as the empty text.
  static void Forget(CSettingsRefCountedConstString& uncounted) { uncounted.m_Record = nullptr; }

 private:
  std::wstring m_Chars;               // the queued texts, one after another
  std::vector<std::size_t> m_Ends;    // where each queued text ends in m_Chars
  std::vector<std::size_t> m_Hashes;  // of each queued text, taken while its characters are at hand
};

bool operator==(const CSettingsRefCountedConstString& a, const CSettingsRefCountedConstString& b);
bool operator<(const CSettingsRefCountedConstString& a, const CSettingsRefCountedConstString& b);
inline bool operator!=(const CSettingsRefCountedConstString& a, const CSettingsRefCountedConstString& b) {
  return !(a == b);
}
inline bool operator==(const CSettingsRefCountedConstString& a, std::wstring_view b) {
  return std::wstring_view(a.GetText()) == b;
}
inline bool operator!=(const CSettingsRefCountedConstString& a, std::wstring_view b) { return !(a == b); }
inline bool operator<(const CSettingsRefCountedConstString& a, std::wstring_view b) {
  return std::wstring_view(a.GetText()) < b;
}
inline bool operator<(std::wstring_view a, const CSettingsRefCountedConstString& b) {
  return a < std::wstring_view(b.GetText());
}

}  // namespace tarn::core
