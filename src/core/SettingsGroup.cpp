/*
 * Holds one node of a settings tree and answers lookups on it. Each group owns its children
 * through the pointers in m_Children, keeps a pointer to its parent and its own index in the
 * parent's list, and also lists the children that have a name in m_Named. Its values are kept in
 * order as name, name length and text. AddChild, RemoveChild and MoveChildrenTo keep the parent
 * pointers, indexes and named entries in step. The lookups give a shared empty group or empty text
 * when nothing is found, and the typed getters parse a value's text on each call.
 */
#include "core/SettingsGroup.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include <boost/lexical_cast.hpp>

#include "misc/NumberCast.h"
#include "platform/Text.h"

namespace tarn::core {
namespace {

// Allocated once and never freed, so the references GetValue and GetAttribute return stay valid
// even while statics are being destroyed.
const std::wstring& EmptyText() {
  static const std::wstring* empty = new std::wstring;
  return *empty;
}

// The stored length is compared first, which turns away most names of another length before their
// texts are compared.
bool SameName(const std::wstring& stored, std::uint32_t storedLength, std::wstring_view name) {
  return storedLength == name.size() && std::wstring_view(stored) == name;
}

// One "%i" field at pos: optional sign, then hexadecimal after "0x", octal after a
// leading "0", else decimal. Saturates instead of overflowing.
bool ScanInt(const std::wstring& text, std::size_t& pos, int& out) {
  while (pos < text.size() && std::iswspace(static_cast<wint_t>(text[pos]))) ++pos;
  // The sign is read before the base is chosen. For example, "-0x1F" becomes base 16 with value
  // 31, and the result is -31.
  bool negative = false;
  if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-')) negative = text[pos++] == L'-';
  unsigned base = 10;
  if (pos < text.size() && text[pos] == L'0') {
    base = 8;
    // A hexadecimal digit must follow the x. So "0xg" is read as octal 0, and the field ends at
    // the x.
    if (pos + 2 < text.size() && (text[pos + 1] == L'x' || text[pos + 1] == L'X') &&
        std::iswxdigit(static_cast<wint_t>(text[pos + 2]))) {
      base = 16;
      pos += 2;
    }
  }
  long long value = 0;
  bool any = false;
  for (; pos < text.size(); ++pos) {
    const wchar_t c = text[pos];
    unsigned digit;
    if (c >= L'0' && c <= L'9') digit = static_cast<unsigned>(c - L'0');
    else if (c >= L'a' && c <= L'f') digit = static_cast<unsigned>(c - L'a' + 10);
    else if (c >= L'A' && c <= L'F') digit = static_cast<unsigned>(c - L'A' + 10);
    else break;
    // A digit too large for the base ends the field without an error. For example, "079" reads 7
    // in octal and leaves pos at the 9, which the next field then reads as 9.
    if (digit >= base) break;
    any = true;
    // The value is capped at 2^32 before each next digit. So value * base + digit stays below 16 *
    // 2^32 + 16, and long long cannot overflow however many digits follow.
    value = std::min<long long>(value * base + digit, 1LL << 32);
  }
  // Text with no digit fails the field, such as a sign alone or the end of the text. pos has still
  // moved past any blanks and sign, but out is left unchanged.
  if (!any) return false;
  if (negative) value = -value;
  out = misc::ClampToInt(value);
  return true;
}

// Fills the fields in order and stops at the first that fails, leaving that field and all later
// ones as the caller set them.
template <std::size_t N>
void ScanInts(const std::wstring& text, int (&fields)[N]) {
  std::size_t pos = 0;
  for (int& field : fields) {
    if (!ScanInt(text, pos, field)) return;
  }
}

// "%f %f": wcstof reads what the "%f" conversion reads.
void ScanFloats(const std::wstring& text, float& x, float& y) {
  // Stops at the first field wcstof cannot read, so that field and any after it keep their values.
  const wchar_t* pos = text.c_str();
  for (float* field : {&x, &y}) {
    wchar_t* end = nullptr;
    const float value = std::wcstof(pos, &end);
    if (end == pos) return;
    *field = value;
    pos = end;
  }
}

// The conversion's bad-cast error, saying which value it was: `name="text" is not a number`.
class CNotANumber : public boost::bad_lexical_cast {
 public:
  // Derives from the library's bad-cast error, so callers that catch that error still catch this
  // one, now with the value named.
  CNotANumber(std::wstring_view name, const std::wstring& text)
      : m_What(platform::WideToUtf8(name) + "=\"" + platform::WideToUtf8(text) + "\" is not a number") {}
  const char* what() const noexcept override { return m_What.c_str(); }

 private:
  std::string m_What;
};

template <class T>
T LexicalValue(std::wstring_view name, const std::wstring& text) {
  // Empty text, which is also what a missing value yields through EmptyText, gives T() rather than
  // an error.
  if (text.empty()) return T();
  try {
    return boost::lexical_cast<T>(text);
  } catch (const boost::bad_lexical_cast&) {
    throw CNotANumber(name, text);
  }
}

}  // namespace

CSettingsGroup::CSettingsGroup(std::wstring_view id) : m_Id(id) {}

CSettingsGroup::CSettingsGroup(CInternedString id) : m_Id(id) {}

// All three lists take their memory from the given resource, such as the loader's arena, instead
// of the heap.
CSettingsGroup::CSettingsGroup(CInternedString id, std::pmr::memory_resource* memory)
    : m_Id(id), m_Children(memory), m_Named(memory), m_Values(memory) {}

// A child can outlive this group when another owner still holds it. Its parent pointer is cleared
// only if it still points here, because AddChild to another group has already changed it.
CSettingsGroup::~CSettingsGroup() {
  for (const SettingsGroupPtrT& child : m_Children) {
    if (child->m_Parent == this) child->m_Parent = nullptr;
  }
}

// Allocated once and never freed. Lookups that miss return this group, so callers can chain
// lookups without checking for null.
const CSettingsGroup& CSettingsGroup::GetEmptyGroup() {
  static const CSettingsGroup* empty = new CSettingsGroup;
  return *empty;
}

namespace {
// Each thread keeps its own record of its last script lookup.
thread_local CSettingsGroup::LookupMiss t_LastScriptLookupMiss;
}

// A found group clears the record. A miss stores copies of the element, attribute and text that
// were looked for.
void CSettingsGroup::NoteScriptLookup(const CSettingsGroup* found, std::wstring_view element,
                                      std::wstring_view attribute, std::wstring_view text) {
  t_LastScriptLookupMiss = found ? LookupMiss() : LookupMiss{std::wstring(element), std::wstring(attribute),
                                                             std::wstring(text)};
}

const CSettingsGroup::LookupMiss& CSettingsGroup::LastScriptLookupMiss() { return t_LastScriptLookupMiss; }

void CSettingsGroup::AddChild(SettingsGroupPtrT child, std::wstring_view name) {
  if (!child) return;
  // A group under itself or under its own subtree would make the tree a cycle that every
  // walk follows for ever; it is not added.
  for (const CSettingsGroup* group = this; group; group = group->m_Parent) {
    if (group == child.get()) return;
  }
  // m_IndexInParent is the child's position in m_Children. ChildAfter relies on it, and
  // RemoveChild keeps it current.
  child->m_Parent = this;
  child->m_IndexInParent = m_Children.size();
  // An empty name means the child is unnamed. A named child is in both lists, and its name length
  // is stored for SameName.
  if (!name.empty()) m_Named.push_back({name, static_cast<std::uint32_t>(name.size()), child.get()});
  m_Children.push_back(std::move(child));
}

void CSettingsGroup::RemoveChild(const CSettingsGroup& child) {
  auto found = std::find_if(m_Children.begin(), m_Children.end(),
                            [&](const SettingsGroupPtrT& c) { return c.get() == &child; });
  // A group that is not a child of this one is ignored.
  if (found == m_Children.end()) return;
  auto named = std::find_if(m_Named.begin(), m_Named.end(), [&](const NamedChild& n) { return n.child == &child; });
  if (named != m_Named.end()) m_Named.erase(named);
  // Keep the group alive until the list no longer refers to it.
  SettingsGroupPtrT removed = std::move(*found);
  removed->m_Parent = nullptr;
  // Each later child moves down one place. For example, removing index 1 of four children leaves
  // the former 2 and 3 at 1 and 2.
  for (auto it = m_Children.erase(found); it != m_Children.end(); ++it) --(*it)->m_IndexInParent;
}

// Each child is handed over with its name from m_Named, so target's AddChild sets the new parent,
// index and named entry. The emptied pointers are then cleared here.
void CSettingsGroup::MoveChildrenTo(CSettingsGroup& target) {
  for (SettingsGroupPtrT& child : m_Children) {
    auto named = std::find_if(m_Named.begin(), m_Named.end(),
                              [&](const NamedChild& n) { return n.child == child.get(); });
    target.AddChild(std::move(child), named != m_Named.end() ? std::wstring_view(named->name.GetText())
                                                             : std::wstring_view());
  }
  m_Children.clear();
  m_Named.clear();
}

unsigned CSettingsGroup::EnumChildren(std::wstring_view id) const {
  // An empty id counts every child; any other id counts only the children with that id.
  if (id.empty()) return static_cast<unsigned>(m_Children.size());
  return static_cast<unsigned>(std::count_if(m_Children.begin(), m_Children.end(),
                                             [&](const SettingsGroupPtrT& c) { return c->GetId() == id; }));
}

// Each child is checked before its own subtree is searched, so the first match in document order
// wins.
const CSettingsGroup* CSettingsGroup::GetChildRef(std::wstring_view id, bool recursive) const {
  for (const SettingsGroupPtrT& child : m_Children) {
    if (child->GetId() == id) return child.get();
    if (recursive && !child->m_Children.empty()) {
      if (const CSettingsGroup* found = child->GetChildRef(id, true)) return found;
    }
  }
  return nullptr;
}

// Only named entries are searched, and recursion goes only into named children. So a named group
// below an unnamed child is not found.
const CSettingsGroup* CSettingsGroup::GetNamedChildRef(std::wstring_view name, bool recursive) const {
  for (const NamedChild& entry : m_Named) {
    if (SameName(entry.name, entry.nameLength, name)) return entry.child;
    if (recursive) {
      if (const CSettingsGroup* found = entry.child->GetNamedChildRef(name, true)) return found;
    }
  }
  return nullptr;
}

const CSettingsGroup* CSettingsGroup::GetFirstChildRef() const {
  return m_Children.empty() ? nullptr : m_Children.front().get();
}

const CSettingsGroup* CSettingsGroup::GetNextSiblingRef() const {
  // A group with an empty id never reports a next sibling, and neither does a group without a
  // parent.
  if (GetId().empty() || !m_Parent) return nullptr;
  return m_Parent->ChildAfter(*this);
}

const CSettingsGroup* CSettingsGroup::ChildAfter(const CSettingsGroup& child) const {
  // Uses the stored index instead of a search. If the entry at that index is not this child, there
  // is no next sibling.
  std::size_t index = child.m_IndexInParent;
  if (index >= m_Children.size() || m_Children[index].get() != &child) return nullptr;
  return index + 1 < m_Children.size() ? m_Children[index + 1].get() : nullptr;
}

// Only a child's first value with that name is compared. The search still goes into children whose
// id matched but whose value did not.
const CSettingsGroup* CSettingsGroup::GetChildByAttributeRef(std::wstring_view id, std::wstring_view valueName,
                                                             std::wstring_view text, bool recursive) const {
  for (const SettingsGroupPtrT& child : m_Children) {
    if (child->GetId() == id) {
      const Value* value = child->FindValue(valueName);
      if (value && value->text == text) return child.get();
    }
    if (recursive && !child->m_Children.empty()) {
      if (const CSettingsGroup* found = child->GetChildByAttributeRef(id, valueName, text, true)) return found;
    }
  }
  return nullptr;
}

// The reference forms return the shared empty group instead of null.
const CSettingsGroup& CSettingsGroup::GetChild(std::wstring_view id, bool recursive) const {
  const CSettingsGroup* found = GetChildRef(id, recursive);
  return found ? *found : GetEmptyGroup();
}

const CSettingsGroup& CSettingsGroup::GetNamedChild(std::wstring_view name, bool recursive) const {
  const CSettingsGroup* found = GetNamedChildRef(name, recursive);
  return found ? *found : GetEmptyGroup();
}

const CSettingsGroup& CSettingsGroup::GetFirstChild() const {
  const CSettingsGroup* found = GetFirstChildRef();
  return found ? *found : GetEmptyGroup();
}

const CSettingsGroup& CSettingsGroup::GetNextSibling() const {
  const CSettingsGroup* found = GetNextSiblingRef();
  return found ? *found : GetEmptyGroup();
}

const CSettingsGroup& CSettingsGroup::GetChildByAttribute(std::wstring_view id, std::wstring_view valueName,
                                                          std::wstring_view text, bool recursive) const {
  const CSettingsGroup* found = GetChildByAttributeRef(id, valueName, text, recursive);
  return found ? *found : GetEmptyGroup();
}

void CSettingsGroup::AddValue(std::wstring_view name, std::wstring_view text) {
  AddValue(CInternedString(name), CSettingsRefCountedConstString(text));
}

void CSettingsGroup::AddValue(CInternedString name, const CSettingsRefCountedConstString& text) {
  // Reserving four values the first time avoids a few early regrowths.
  if (m_Values.empty()) m_Values.reserve(4);  // most elements have a few attributes
  m_Values.push_back({name, static_cast<std::uint32_t>(name.GetText().size()), text});
}

// The search is linear. When names repeat, the first value with the name wins.
const CSettingsGroup::Value* CSettingsGroup::FindValue(std::wstring_view name) const {
  for (const Value& value : m_Values) {
    if (SameName(value.name, value.nameLength, name)) return &value;
  }
  return nullptr;
}

bool CSettingsGroup::IsValue(std::wstring_view name) const { return FindValue(name) != nullptr; }

const std::wstring& CSettingsGroup::GetValue(std::wstring_view name) const {
  const Value* value = FindValue(name);
  return value ? value->text.GetText() : EmptyText();
}

// Returns the name of the value at that index, not its text. An index past the end gives empty
// text.
const std::wstring& CSettingsGroup::GetAttribute(unsigned index) const {
  return index < m_Values.size() ? m_Values[index].name.GetText() : EmptyText();
}

void CSettingsGroup::CopyTo(CSettingsGroup& target) const {
  target.m_Id = m_Id;
  // By index over the children there were at the start: target may be this group.
  const std::size_t count = m_Children.size();
  for (std::size_t i = 0; i < count; ++i) {
    // A copy of the pointer, not a reference into the list. When target is this group, appending
    // can move m_Children's storage, and this copy keeps the child alive while it is copied.
    const SettingsGroupPtrT child = m_Children[i];
    auto named = std::find_if(m_Named.begin(), m_Named.end(),
                              [&](const NamedChild& n) { return n.child == child.get(); });
    auto copy = std::make_shared<CSettingsGroup>();
    child->CopyTo(*copy);
    target.AddChild(std::move(copy), named != m_Named.end() ? std::wstring_view(named->name.GetText())
                                                            : std::wstring_view());
  }
  // Copied last, so copying a group into itself still takes its values.
  if (&target != this) target.m_Values = m_Values;
}

std::wstring CSettingsGroup::GetString(std::wstring_view name) const { return GetValue(name); }

void CSettingsGroup::ReadString(std::wstring_view name, std::wstring& target) const {
  if (const Value* value = FindValue(name)) target = value->text.GetText();
}

std::string CSettingsGroup::GetNarrowString(std::wstring_view name) const {
  return platform::WideToUtf8(GetValue(name));
}

void CSettingsGroup::GetValueIfExists(std::wstring_view name, std::string& target) const {
  if (const Value* value = FindValue(name)) target = platform::WideToUtf8(value->text.GetText());
}

// A missing or empty value gives 0. Text the conversion rejects throws CNotANumber.
int CSettingsGroup::GetInt(std::wstring_view name) const { return LexicalValue<int>(name, GetValue(name)); }

unsigned CSettingsGroup::GetUnsigned(std::wstring_view name) const {
  return LexicalValue<unsigned>(name, GetValue(name));
}

float CSettingsGroup::GetFloat(std::wstring_view name) const {
  const std::wstring& text = GetValue(name);
  const float value = LexicalValue<float>(name, text);
  // The conversion also takes "nan" and "inf", which no setting can use: they are no number
  // either, as a value too large for a float is not.
  if (!std::isfinite(value)) throw CNotANumber(name, text);
  return value;
}

// An absent value leaves target unchanged, while a present but empty one sets it to 0.
void CSettingsGroup::ReadInt(std::wstring_view name, int& target) const {
  if (IsValue(name)) target = GetInt(name);
}

void CSettingsGroup::ReadInt(std::wstring_view name, unsigned& target) const {
  if (IsValue(name)) target = GetUnsigned(name);
}

void CSettingsGroup::ReadFloat(std::wstring_view name, float& target) const {
  if (IsValue(name)) target = GetFloat(name);
}

// Only the exact text "true" counts as true; "True" and "1" are false.
bool CSettingsGroup::GetBool(std::wstring_view name) const { return GetValue(name) == L"true"; }

void CSettingsGroup::ReadBool(std::wstring_view name, bool& target) const {
  if (IsValue(name)) target = GetBool(name);
}

// Reads up to four integer fields. For example, "10 20 0x30" gives 10, 20, 48 and 0, the last
// field keeping its zero.
misc::Rect<int> CSettingsGroup::GetIntRect(std::wstring_view name) const {
  int fields[4] = {0, 0, 0, 0};
  ScanInts(GetValue(name), fields);
  return {fields[0], fields[1], fields[2], fields[3]};
}

misc::Vector<int> CSettingsGroup::GetIntVector(std::wstring_view name) const {
  int fields[2] = {0, 0};
  ScanInts(GetValue(name), fields);
  return {fields[0], fields[1]};
}

// Fields that cannot be read stay 0. For example, "1.5 x" gives 1.5 and 0.
misc::Vector<float> CSettingsGroup::GetFloatVector(std::wstring_view name) const {
  float x = 0, y = 0;
  ScanFloats(GetValue(name), x, y);
  return {x, y};
}

void CSettingsGroup::ReadFloatVector(std::wstring_view name, misc::Vector<float>& target) const {
  if (IsValue(name)) target = GetFloatVector(name);
}

}  // namespace tarn::core
