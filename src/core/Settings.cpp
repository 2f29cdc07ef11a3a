#include "core/Settings.h"

#include <fnmatch.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/SettingsXmlReader.h"
#include "log/SubSystemLogClient.h"
#include "misc/MappedFileSystem.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace tarn::core {
namespace {

// UTF-8 (which is also this platform's ANSI code page) to wide, without building a
// temporary for the usual all-ASCII text, whose bytes are widened sixteen at a time.
void Widen(const char* text, std::size_t length, std::wstring& out) {
  out.resize(length);
  wchar_t* wide = out.data();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= length; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    if (_mm_movemask_epi8(block) != 0) break;
    const __m128i low = _mm_unpacklo_epi8(block, zero), high = _mm_unpackhi_epi8(block, zero);
    auto* to = reinterpret_cast<__m128i*>(wide + i);
    _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
  }
#endif
  for (; i < length; ++i) {
    if (bytes[i] >= 0x80) {
      out = platform::Utf8ToWide(std::string_view(text, length));
      return;
    }
    wide[i] = bytes[i];
  }
}

// Names and short texts repeat throughout a file. Small tables map the bytes of
// the ones met to their pooled text, so a repeat costs a hash and a compare instead
// of a conversion and a locked pool look-up.
constexpr std::size_t kMaxCachedBytes = 24;
constexpr std::size_t kNameSlots = 128;
constexpr std::size_t kTextSlots = 509;

std::uint64_t Word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

std::uint32_t HalfWord(const char* at) {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The bytes of a text shorter than eight, in a word that differs for every two texts of one
// length: from four bytes on, the first and the last four (which overlap); below, the first,
// middle and last byte, which are all of them. Read without a loop over the bytes.
std::uint64_t ShortWord(const char* text, std::size_t length) {
  if (length >= 4) return HalfWord(text) | std::uint64_t{HalfWord(text + length - 4)} << 32;
  if (length == 0) return 0;
  const auto byte = [text](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(text[i])}; };
  return byte(0) | byte(length / 2) << 8 | byte(length - 1) << 16;
}

// From the length and the first and last eight bytes: enough to spread the texts
// of a file over a cache, where a collision only costs a miss.
std::size_t CacheHash(std::string_view bytes) {
  std::uint64_t head = 0, tail = 0;
  if (bytes.size() >= 8) {
    head = Word(bytes.data());
    tail = Word(bytes.data() + bytes.size() - 8);
  } else {
    head = ShortWord(bytes.data(), bytes.size());
  }
  const std::uint64_t mixed = ((head * 0x9E3779B97F4A7C15u) ^ tail ^ bytes.size()) * 0xC2B2AE3D27D4EB4Fu;
  return static_cast<std::size_t>(mixed >> 32);
}

struct CacheKey {
  std::size_t length = kMaxCachedBytes + 1;  // matches no text: unused
  char bytes[kMaxCachedBytes];

  // Compared inline in words: texts this short are not worth a library call.
  bool Matches(std::string_view text) const {
    if (length != text.size()) return false;
    const char* other = text.data();
    if (length < 8) return ShortWord(bytes, length) == ShortWord(other, length);
    for (std::size_t i = 0; i + 8 <= length; i += 8) {
      if (Word(bytes + i) != Word(other + i)) return false;
    }
    return Word(bytes + length - 8) == Word(other + length - 8);
  }
  bool Used() const { return length <= kMaxCachedBytes; }
  void Set(std::string_view text) {
    length = text.size();
    std::memcpy(bytes, text.data(), text.size());
  }
};

// A file uses few element and attribute names, so their cache is a small table
// that keeps every name met (it starts over should it fill), and stays in the
// fastest cache of the processor.
class CNameCache {
 public:
  CInternedString Get(std::string_view bytes, std::wstring& buffer) {
    if (bytes.size() > kMaxCachedBytes) return Make(bytes, buffer);
    for (std::size_t i = CacheHash(bytes) % kNameSlots;; i = (i + 1) % kNameSlots) {
      Slot& slot = m_Slots[i];
      if (slot.key.Matches(bytes)) return slot.name;
      if (!slot.key.Used()) break;
    }
    if (++m_Used * 2 > kNameSlots) {
      m_Slots.assign(kNameSlots, Slot());
      m_Used = 1;
    }
    std::size_t i = CacheHash(bytes) % kNameSlots;
    while (m_Slots[i].key.Used()) i = (i + 1) % kNameSlots;
    m_Slots[i].name = Make(bytes, buffer);
    m_Slots[i].key.Set(bytes);
    return m_Slots[i].name;
  }

 private:
  static CInternedString Make(std::string_view bytes, std::wstring& buffer) {
    Widen(bytes.data(), bytes.size(), buffer);
    return CInternedString(buffer);
  }

  struct Slot {
    CacheKey key;
    CInternedString name;
  };
  std::vector<Slot> m_Slots{kNameSlots};
  std::size_t m_Used = 0;
};

// Memory for the groups of one loaded file and their lists of children and values,
// taken in large blocks. It counts the allocations that are still live and frees all its
// blocks when the last of them, and the loader's own hold, are given back; so groups that
// outlive their file or their siblings keep it alive, at the cost of the whole file's
// group memory. Once the file is loaded the arena is sealed: lists that grow afterwards,
// on any thread, take their memory from the heap, and it knows its own blocks by address.
// Until then only the loading thread uses it, so it counts without atomic operations.
class CGroupArena final : public std::pmr::memory_resource {
 public:
  static CGroupArena* Create() { return new CGroupArena; }

  // No more allocations from the blocks: called by the loading thread before the groups
  // are seen by any other, and again, to no effect, when it lets go of the arena.
  void Seal() {
    if (m_Sealed) return;
    m_Sealed = true;
    m_Holds.fetch_add(m_LoadingHolds, std::memory_order_relaxed);
    m_LoadingHolds = 0;
    std::sort(m_Ranges.begin(), m_Ranges.end());
  }

  // Gives back the loader's hold.
  void Release() {
    if (m_Holds.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 private:
  // Blocks grow from small to large, so a small file takes little memory.
  static constexpr std::size_t kFirstBlockBytes = 2 * 1024;
  static constexpr std::size_t kLargestBlockBytes = 64 * 1024;

  CGroupArena() = default;
  ~CGroupArena() override = default;

  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (!m_Sealed) {
      void* memory = Carve(bytes, alignment);
      ++m_LoadingHolds;
      return memory;
    }
    void* memory = std::pmr::new_delete_resource()->allocate(bytes, alignment);
    m_Holds.fetch_add(1, std::memory_order_relaxed);
    return memory;
  }

  // Before sealing, memory given back is always the loader's own (lists grown while the
  // file is read), and the loader's hold keeps the arena.
  void do_deallocate(void* memory, std::size_t bytes, std::size_t alignment) override {
    if (!m_Sealed) {
      --m_LoadingHolds;
      return;
    }
    if (!Owns(memory)) std::pmr::new_delete_resource()->deallocate(memory, bytes, alignment);
    Release();
  }

  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  // Only the loading thread carves, before the arena is sealed.
  void* Carve(std::size_t bytes, std::size_t alignment) {
    auto start = (reinterpret_cast<std::uintptr_t>(m_Next) + alignment - 1) & ~(alignment - 1);
    if (!m_Next || start + bytes > reinterpret_cast<std::uintptr_t>(m_BlockEnd)) {
      const std::size_t size = std::max(m_BlockBytes, bytes + alignment);
      m_BlockBytes = std::min(m_BlockBytes * 2, kLargestBlockBytes);
      std::unique_ptr<std::byte[]> block(new std::byte[size]);  // left uninitialised: groups are built in it
      m_Ranges.push_back({block.get(), block.get() + size});
      m_Blocks.push_back(std::move(block));
      m_Next = m_Blocks.back().get();
      m_BlockEnd = m_Next + size;
      start = (reinterpret_cast<std::uintptr_t>(m_Next) + alignment - 1) & ~(alignment - 1);
    }
    m_Next = reinterpret_cast<std::byte*>(start + bytes);
    return reinterpret_cast<void*>(start);
  }

  // Whether memory lies in one of the blocks.
  bool Owns(const void* memory) const {
    const auto* at = static_cast<const std::byte*>(memory);
    auto after = std::upper_bound(m_Ranges.begin(), m_Ranges.end(), at,
                                  [](const std::byte* p, const Range& r) { return p < r.begin; });
    return after != m_Ranges.begin() && at < std::prev(after)->end;
  }

  struct Range {
    std::byte* begin;
    std::byte* end;
    bool operator<(const Range& other) const { return begin < other.begin; }
  };

  std::atomic<std::size_t> m_Holds{1};  // live allocations plus the loader's hold
  std::size_t m_LoadingHolds = 0;       // allocations made before sealing, until then
  bool m_Sealed = false;
  std::vector<std::unique_ptr<std::byte[]>> m_Blocks;
  std::vector<Range> m_Ranges;  // of the blocks, sorted once sealed
  std::byte* m_Next = nullptr;
  std::byte* m_BlockEnd = nullptr;
  std::size_t m_BlockBytes = kFirstBlockBytes;
};

bool EqualsIgnoreCase(const char* text, std::size_t length, std::string_view word) {
  if (length != word.size()) return false;
  for (std::size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

bool IsNamedObject(const SettingsXmlElement& element) {
  return EqualsIgnoreCase(element.name, element.nameLength, "named_object");
}

}  // namespace

// Builds the groups and values of one file from the reader's callbacks. The values
// of an element are gathered and stored in one step, so each group allocates them
// once. A value whose text is not in the small cache of recent texts gets a
// place-holding empty text; the texts are pooled in batches and then put in place,
// so the string pool is locked once per batch rather than once per value.
class CSettingsTreeBuilder {
 public:
  explicit CSettingsTreeBuilder(CSettingsGroup& into) : m_Root(&into), m_Arena(CGroupArena::Create()) {}
  ~CSettingsTreeBuilder() {
    for (TextSlot& slot : m_Texts) LetGo(slot);
    m_Arena->Seal();  // a rejected file's groups are dropped after the builder
    m_Arena->Release();
  }
  CSettingsTreeBuilder(const CSettingsTreeBuilder&) = delete;
  CSettingsTreeBuilder& operator=(const CSettingsTreeBuilder&) = delete;

  static bool OnElement(void* context, SettingsXmlElement* stack, int depth) {
    return static_cast<CSettingsTreeBuilder*>(context)->AddElement(stack, depth);
  }
  static bool OnAttribute(void* context, SettingsXmlElement* stack, int depth, const char* name,
                          std::size_t nameLength, const char* value, std::size_t valueLength, bool) {
    // Both code pages are UTF-8 here, so the flag does not change the conversion.
    return static_cast<CSettingsTreeBuilder*>(context)->AddAttribute(
        stack[depth], std::string_view(name, nameLength), std::string_view(value, valueLength));
  }

  // Stores what is still gathered or queued; the tree is complete afterwards.
  void Finish() {
    ResolveTexts();
    for (TextSlot& slot : m_Texts) CountLent(slot);
    m_Arena->Seal();
  }

 private:
  static constexpr std::size_t kBatchTexts = 512;
  static constexpr std::size_t kNotQueued = SIZE_MAX;

  struct TextSlot {
    CacheKey key;
    // Not counted: a value that was given the text when it was resolved holds it, and the
    // values stay in the tree while the builder lives.
    CSettingsRefCountedConstString text = CSettingsStringBatch::Unresolved();
    std::size_t queued = kNotQueued;  // the text's place in the batch until resolved
    std::size_t lent = 0;             // copies of text handed out and not yet counted
  };
  struct PendingValue {
    CSettingsGroup* group;
    std::size_t valueIndex;
    std::size_t textIndex;
  };

  bool AddElement(SettingsXmlElement* stack, int depth) {
    StoreValues();
    SettingsXmlElement& element = stack[depth];
    if (IsNamedObject(element)) {
      // A named_object registers its children with the group above it, so it needs
      // a real group there.
      element.group = nullptr;
      return depth > 0 && stack[depth - 1].group != nullptr;
    }
    auto group = std::allocate_shared<CSettingsGroup>(
        std::pmr::polymorphic_allocator<CSettingsGroup>(m_Arena),
        m_Names.Get(std::string_view(element.name, element.nameLength), m_Buffer), m_Arena);
    element.group = group.get();
    if (depth == 0) {
      m_Root->AddChild(std::move(group));
    } else if (stack[depth - 1].group) {
      stack[depth - 1].group->AddChild(std::move(group));
    } else {
      const std::string& objectName = stack[depth - 1].objectName;
      Widen(objectName.data(), objectName.size(), m_Buffer);
      stack[depth - 2].group->AddChild(std::move(group), m_Buffer);
    }
    return true;
  }

  bool AddAttribute(SettingsXmlElement& element, std::string_view name, std::string_view value) {
    if (!element.group) {
      if (EqualsIgnoreCase(name.data(), name.size(), "name")) element.objectName.assign(value);
      return true;
    }
    if (element.group != m_ValuesOwner) {
      StoreValues();
      m_ValuesOwner = element.group;
    }
    const CInternedString pooledName = m_Names.Get(name, m_Buffer);
    TextSlot* slot = value.size() <= kMaxCachedBytes ? &m_Texts[CacheHash(value) % kTextSlots] : nullptr;
    const bool cached = slot && slot->key.Matches(value);
    if (cached && slot->queued == kNotQueued) {
      ++slot->lent;  // first, so that a copy dropped by a failing append is counted too
      GatherValue(pooledName, CSettingsStringBatch::Uncounted(slot->text));
      return true;
    }
    std::size_t textIndex;
    if (cached) {
      textIndex = slot->queued;
    } else {
      Widen(value.data(), value.size(), m_Buffer);
      textIndex = m_Batch.Add(m_Buffer);
      m_Uses.push_back(0);
      if (slot) {
        LetGo(*slot);
        slot->key.Set(value);
        slot->queued = textIndex;
      }
    }
    ++m_Uses[textIndex];
    // Filled in place: a whole record built on the stack and copied would be read back
    // before its stores are done.
    PendingValue& pending = m_Pending.emplace_back();
    pending.group = m_ValuesOwner;
    pending.valueIndex = m_ValuesOwner->m_Values.size() + m_Values.size();
    pending.textIndex = textIndex;
    GatherValue(pooledName, CSettingsStringBatch::Unresolved());
    if (m_Batch.Size() >= kBatchTexts) ResolveTexts();
    return true;
  }

  void GatherValue(CInternedString name, CSettingsRefCountedConstString text) {
    m_Values.push_back({name, static_cast<std::uint32_t>(name.GetText().size()), std::move(text)});
  }

  // Appends the gathered values to their group.
  void StoreValues() {
    if (m_Values.empty()) return;
    std::pmr::vector<CSettingsGroup::Value>& values = m_ValuesOwner->m_Values;
    values.reserve(values.size() + m_Values.size());
    for (CSettingsGroup::Value& value : m_Values) values.push_back(std::move(value));
    m_Values.clear();
  }

  // Pools the queued texts and hands each to its values and cache slot; the last
  // value to take a text takes the batch's reference over instead of copying it.
  void ResolveTexts() {
    StoreValues();
    if (m_Batch.Size() == 0) return;
    m_Batch.Resolve(m_Resolved);
    for (TextSlot& slot : m_Texts) {
      if (slot.queued == kNotQueued) continue;
      slot.text = CSettingsStringBatch::Uncounted(m_Resolved[slot.queued]);
      slot.queued = kNotQueued;
    }
    for (const PendingValue& pending : m_Pending) {
      pending.group->m_Values[pending.valueIndex].text = TakeText(pending.textIndex);
    }
    m_Pending.clear();
    m_Resolved.clear();
    m_Uses.clear();
  }

  // Counts the copies of a slot's text handed out since it was last counted.
  static void CountLent(TextSlot& slot) {
    CSettingsStringBatch::Count(slot.text, slot.lent);
    slot.lent = 0;
  }
  // Counts what the slot lent and drops its own uncounted text.
  static void LetGo(TextSlot& slot) {
    CountLent(slot);
    CSettingsStringBatch::Forget(slot.text);
  }

  CSettingsRefCountedConstString TakeText(std::size_t textIndex) {
    CSettingsRefCountedConstString& text = m_Resolved[textIndex];
    if (--m_Uses[textIndex] == 0) return std::move(text);
    return text;
  }

  CSettingsGroup* m_Root;
  CGroupArena* m_Arena;  // held by the builder until it is done
  std::wstring m_Buffer;  // conversion buffer, reused for every name and value
  CNameCache m_Names;
  std::vector<TextSlot> m_Texts{kTextSlots};
  CSettingsStringBatch m_Batch;
  std::vector<PendingValue> m_Pending;
  std::vector<std::size_t> m_Uses;  // per queued text: the values still to take it
  std::vector<CSettingsRefCountedConstString> m_Resolved;
  CSettingsGroup* m_ValuesOwner = nullptr;  // the group the gathered values belong to
  std::vector<CSettingsGroup::Value> m_Values;
};

bool CSettings::ParseXml(const char* data, std::size_t length, SettingsXmlError* error,
                         std::vector<SettingsXmlNote>* notes) {
  // Built in a scratch group and moved over at the end. A rejected document still keeps the
  // groups read before the reader stopped: one broken line near the end of a file costs that
  // line, not the whole file.
  CSettings scratch;
  CSettingsTreeBuilder builder(scratch);
  const bool parsed = SettingsXmlParse(data, length, &builder, CSettingsTreeBuilder::OnElement,
                                       CSettingsTreeBuilder::OnAttribute, error, notes) != 0;
  builder.Finish();
  scratch.MoveChildrenTo(*this);
  return parsed;
}

bool CSettings::LoadXml(const std::wstring& path) {
  bool readAround = false;
  return LoadXml(path, readAround);
}

bool CSettings::LoadXml(const std::wstring& path, bool& readAround) {
  const std::wstring shown = platform::ToLogPath(path);
  GetLog().LogFormat(Trace, L"CSettings::LoadXml loading %s", shown);
  bool loaded = false;
  bool missing = false;
  bool opened = false;
  SettingsXmlError error;
  std::vector<SettingsXmlNote> notes;
  {
    misc::CMappedFile file;
    const int failure = misc::CMappedFileSystem::Map(path, file);
    missing = failure == ENOENT || failure == ENOTDIR;
    opened = file.GetData() != nullptr;
    loaded = opened && ParseXml(reinterpret_cast<const char*>(file.GetData()), file.GetSize(), &error, &notes);
  }
  readAround = !notes.empty();
  // Many of the files a game reads are optional: one that is not there is no error, while
  // one that is there and cannot be read or parsed is.
  if (missing) {
    GetLog().LogFormat(Info, L"CSettings::LoadXml: there is no file %s", shown);
  } else if (!opened) {
    GetLog().LogFormat(Error, L"CSettings::LoadXml failed on file %s: it is empty or cannot be read", shown);
  } else if (!loaded) {
    GetLog().LogFormat(Error, L"CSettings::LoadXml failed on file %s: line %u: %S", shown,
                       static_cast<unsigned>(error.line), error.reason);
  } else if (!notes.empty()) {
    // Markup read around misleads the reader for the rest of the file: the first note is the
    // mistake, and the later ones, which may only follow from it, are information.
    const std::size_t later = notes.size() - 1;
    GetLog().LogFormat(Warning, L"%s: line %u: %S%s", shown, static_cast<unsigned>(notes[0].line), notes[0].text,
                       later == 0 ? std::wstring()
                                  : L" (" + std::to_wstring(later) + L" later note" + (later == 1 ? L"" : L"s") +
                                        L" on this file, at level 10, may follow from it)");
    for (std::size_t i = 1; i < notes.size(); ++i)
      GetLog().LogFormat(Info, L"%s: line %u: %S", shown, static_cast<unsigned>(notes[i].line), notes[i].text);
  }
  return loaded;
}

void FindFiles(std::vector<std::wstring>& list, const std::wstring& mask) {
  std::wstring pattern = mask.substr(0, 500);
  std::replace(pattern.begin(), pattern.end(), L'/', L'\\');
  const std::size_t cut = pattern.find_last_of(L'\\');
  std::wstring folder = cut == std::wstring::npos ? std::wstring() : pattern.substr(0, cut + 1);
  const std::string name = platform::WideToUtf8(cut == std::wstring::npos ? pattern : pattern.substr(cut + 1));
  std::error_code error;
  std::vector<std::wstring> found;
  for (const auto& entry :
       std::filesystem::directory_iterator(folder.empty() ? std::string(".") : platform::ToOsPath(folder), error)) {
    const std::string entryName = entry.path().filename().string();
    if (fnmatch(name.c_str(), entryName.c_str(), FNM_CASEFOLD) == 0) {
      found.push_back(folder + platform::Utf8ToWide(entryName));
    }
  }
  std::sort(found.begin(), found.end());
  list.insert(list.end(), found.begin(), found.end());
}

int LoadXmlMasks(CSettings& tree, const std::wstring& mask1, const std::wstring& mask2) {
  std::vector<std::wstring> files;
  FindFiles(files, mask1);
  if (files.empty()) FindFiles(files, mask2);
  for (const std::wstring& file : files) tree.LoadXml(file);
  return static_cast<int>(files.size());
}

bool LoadXmlFiles(CSettingsGroup& group, const std::wstring& maskA, const std::wstring& maskB,
                  const std::wstring& id, const std::wstring& topElement, bool aFirst) {
  CSettings loaded;
  LoadXmlMasks(loaded, aFirst ? maskA : maskB, aFirst ? maskB : maskA);
  auto gathered = std::make_shared<CSettingsGroup>(id);
  CSettingsGroup& target = *gathered;
  group.AddChild(std::move(gathered));
  for (const CSettingsGroup* top = loaded.GetFirstChildRef(); top; top = top->GetNextSiblingRef()) {
    if (top->GetId() != topElement) continue;
    for (const CSettingsGroup* child = top->GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
      auto copy = std::make_shared<CSettingsGroup>();
      child->CopyTo(*copy);
      target.AddChild(std::move(copy));
    }
  }
  return true;
}

}  // namespace tarn::core
