#include "core/Settings.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "core/SettingsXmlReader.h"
#include "core/SubSystemLogClient.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace tarn::core {
namespace {

// A read-only view of a whole file; invalid when the file cannot be opened,
// is empty or cannot be mapped.
class CMappedFile {
 public:
  explicit CMappedFile(const std::wstring& path) {
    const int fd = open(platform::ToOsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
      void* view = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (view != MAP_FAILED) {
        m_Data = static_cast<const char*>(view);
        m_Size = static_cast<std::size_t>(info.st_size);
      }
    }
    close(fd);
  }
  ~CMappedFile() {
    if (m_Data) munmap(const_cast<char*>(m_Data), m_Size);
  }
  CMappedFile(const CMappedFile&) = delete;
  CMappedFile& operator=(const CMappedFile&) = delete;

  const char* Data() const { return m_Data; }
  std::size_t Size() const { return m_Size; }

 private:
  const char* m_Data = nullptr;
  std::size_t m_Size = 0;
};

// UTF-8 (which is also this platform's ANSI code page) to wide, without building a
// temporary for the usual all-ASCII text.
void Widen(const char* text, std::size_t length, std::wstring& out) {
  out.resize(length);
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      out = platform::Utf8ToWide(std::string_view(text, length));
      return;
    }
    out[i] = c;
  }
}

// Names and short values repeat throughout a file. A small direct-mapped table of
// the ones met last maps their bytes to the pooled text, so a repeat costs a hash
// and a compare instead of a conversion and a locked pool lookup.
template <class Pooled>
class CPooledTextCache {
 public:
  static constexpr std::size_t kMaxKey = 24;

  template <class Make>
  const Pooled& Get(std::string_view bytes, std::wstring& buffer, Make make) {
    if (bytes.size() > kMaxKey) return m_Miss = make(bytes, buffer);
    std::uint32_t hash = 2166136261u;
    for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    Slot& slot = m_Slots[hash % kSlots];
    if (slot.used && slot.length == bytes.size() && std::memcmp(slot.key, bytes.data(), bytes.size()) == 0) {
      return slot.value;
    }
    slot.value = make(bytes, buffer);
    slot.used = true;
    slot.length = bytes.size();
    std::memcpy(slot.key, bytes.data(), bytes.size());
    return slot.value;
  }

 private:
  static constexpr std::size_t kSlots = 509;
  struct Slot {
    bool used = false;
    std::size_t length = 0;
    char key[kMaxKey];
    Pooled value;
  };
  std::vector<Slot> m_Slots{kSlots};
  Pooled m_Miss;
};

CInternedString MakeName(std::string_view bytes, std::wstring& buffer) {
  Widen(bytes.data(), bytes.size(), buffer);
  return CInternedString(buffer);
}

CSettingsRefCountedConstString MakeText(std::string_view bytes, std::wstring& buffer) {
  Widen(bytes.data(), bytes.size(), buffer);
  return CSettingsRefCountedConstString(buffer);
}

struct LoadContext {
  explicit LoadContext(CSettingsGroup& into) : root(&into) {}
  CSettingsGroup* root;
  std::wstring buffer;  // conversion buffer, reused for every name and value
  CPooledTextCache<CInternedString> names;
  CPooledTextCache<CSettingsRefCountedConstString> texts;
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

bool OnSettingsElement(void* context, SettingsXmlElement* stack, int depth) {
  auto& load = *static_cast<LoadContext*>(context);
  SettingsXmlElement& element = stack[depth];
  if (IsNamedObject(element)) {
    // A named_object registers its children with the group above it, so it needs
    // a real group there.
    element.group = nullptr;
    return depth > 0 && stack[depth - 1].group != nullptr;
  }
  auto group = std::make_shared<CSettingsGroup>(
      load.names.Get(std::string_view(element.name, element.nameLength), load.buffer, MakeName));
  element.group = group.get();
  if (depth == 0) {
    load.root->AddChild(std::move(group));
  } else if (stack[depth - 1].group) {
    stack[depth - 1].group->AddChild(std::move(group));
  } else {
    const std::string& objectName = stack[depth - 1].objectName;
    Widen(objectName.data(), objectName.size(), load.buffer);
    stack[depth - 2].group->AddChild(std::move(group), load.buffer);
  }
  return true;
}

bool OnSettingsAttribute(void* context, SettingsXmlElement* stack, int depth, const char* name,
                         std::size_t nameLength, const char* value, std::size_t valueLength, bool utf8) {
  auto& load = *static_cast<LoadContext*>(context);
  SettingsXmlElement& element = stack[depth];
  if (!element.group) {
    if (EqualsIgnoreCase(name, nameLength, "name")) element.objectName.assign(value, valueLength);
    return true;
  }
  const CInternedString& pooledName = load.names.Get(std::string_view(name, nameLength), load.buffer, MakeName);
  element.group->AddValue(pooledName, load.texts.Get(std::string_view(value, valueLength), load.buffer, MakeText));
  return true;
}

}  // namespace

bool CSettings::ParseXml(const char* data, std::size_t length) {
  // Parsed into a scratch group first, so a rejected document changes nothing.
  CSettings scratch;
  LoadContext context(scratch);
  if (!SettingsXmlParse(data, length, &context, OnSettingsElement, OnSettingsAttribute)) return false;
  scratch.MoveChildrenTo(*this);
  return true;
}

bool CSettings::LoadXml(const std::wstring& path) {
  GetLog().LogFormat(Trace, L"CSettings::LoadXml loading %s", path);
  bool loaded = false;
  {
    CMappedFile file(path);
    loaded = file.Data() && ParseXml(file.Data(), file.Size());
  }
  if (!loaded) GetLog().LogFormat(Error, L"CSettings::LoadXml failed on file %s", path);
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
