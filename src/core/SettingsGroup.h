#pragma once
// One element of a settings file: its name as id, its attributes as named texts and
// its child elements as child groups, in document order.
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "core/InternedString.h"
#include "core/SettingsRefCountedConstString.h"
#include "misc/Rect.h"
#include "misc/Vector.h"

#include "corvane/LifeMark.h"

namespace tarn::core {

class CSettingsGroup;
using SettingsGroupPtrT = std::shared_ptr<CSettingsGroup>;

// Groups are freed with their parent or when removed: script handles are life-marked.
class CSettingsGroup : public corvane::CLifeMarked {
 public:
  explicit CSettingsGroup(std::wstring_view id = std::wstring_view());
  explicit CSettingsGroup(const std::wstring& id) : CSettingsGroup(std::wstring_view(id)) {}
  explicit CSettingsGroup(const wchar_t* id) : CSettingsGroup(std::wstring_view(id ? id : L"")) {}
  explicit CSettingsGroup(CInternedString id);
  // A group whose lists of children and values take their memory from `memory`, which
  // must outlive it (the settings loader keeps a loaded file's groups together so).
  CSettingsGroup(CInternedString id, std::pmr::memory_resource* memory);
  CSettingsGroup(const CSettingsGroup&) = delete;
  CSettingsGroup& operator=(const CSettingsGroup&) = delete;
  virtual ~CSettingsGroup();

  // The one process-wide group with no id, no parent, no children and no values,
  // which the plain lookups return when they find nothing.
  static const CSettingsGroup& GetEmptyGroup();

  // What a script looked up by attribute when it was last given the empty group (the element,
  // the attribute and the text it was to have), so that whoever is then handed the empty group
  // can say what is missing; cleared by the next such lookup that finds its group.
  struct LookupMiss {
    std::wstring element, attribute, text;
  };
  static void NoteScriptLookup(const CSettingsGroup* found, std::wstring_view element, std::wstring_view attribute,
                               std::wstring_view text);
  static const LookupMiss& LastScriptLookupMiss();

  const std::wstring& GetId() const { return m_Id; }
  CSettingsGroup* GetParent() const { return m_Parent; }

  // Appends child; a non-empty name also registers it for GetNamedChild.
  void AddChild(SettingsGroupPtrT child, std::wstring_view name = std::wstring_view());
  // Removes that very group (not one with an equal id); nothing when it is no child.
  void RemoveChild(const CSettingsGroup& child);
  // The number of children with that id; every child for an empty id.
  unsigned EnumChildren(std::wstring_view id = std::wstring_view()) const;

  // Depth first in document order, a group before its own descendants.
  const CSettingsGroup* GetChildRef(std::wstring_view id, bool recursive = false) const;
  const CSettingsGroup& GetChild(std::wstring_view id, bool recursive = false) const;
  // Only groups registered under a name are visited, at every level.
  const CSettingsGroup* GetNamedChildRef(std::wstring_view name, bool recursive = false) const;
  const CSettingsGroup& GetNamedChild(std::wstring_view name, bool recursive = false) const;
  const CSettingsGroup* GetFirstChildRef() const;
  const CSettingsGroup& GetFirstChild() const;
  // The next child of the parent; none for a group without id or parent.
  const CSettingsGroup* GetNextSiblingRef() const;
  const CSettingsGroup& GetNextSibling() const;
  // The first child with that id whose first value of that name equals text.
  const CSettingsGroup* GetChildByAttributeRef(std::wstring_view id, std::wstring_view valueName,
                                               std::wstring_view text, bool recursive = false) const;
  const CSettingsGroup& GetChildByAttribute(std::wstring_view id, std::wstring_view valueName,
                                            std::wstring_view text, bool recursive = false) const;

  // Appends a value; an existing value of the same name stays and is found first.
  void AddValue(std::wstring_view name, std::wstring_view text);
  void AddValue(CInternedString name, const CSettingsRefCountedConstString& text);
  bool IsValue(std::wstring_view name) const;
  // The text of the first value of that name, or an empty text.
  const std::wstring& GetValue(std::wstring_view name) const;
  unsigned EnumAttributes() const { return static_cast<unsigned>(m_Values.size()); }
  // The name of the value at index, or an empty text past the end.
  const std::wstring& GetAttribute(unsigned index) const;

  // target takes this id and values (its own values are dropped) and gets deep
  // copies of these children appended after its own.
  void CopyTo(CSettingsGroup& target) const;

  // Typed reads. The Get forms give 0, false or an empty text for a missing value;
  // the Read forms change their target only when the value exists.
  std::wstring GetString(std::wstring_view name) const;
  void ReadString(std::wstring_view name, std::wstring& target) const;
  std::string GetNarrowString(std::wstring_view name) const;
  void GetValueIfExists(std::wstring_view name, std::string& target) const;
  // The whole text as a decimal number; 0 for an empty text. Other text throws
  // boost::bad_lexical_cast.
  int GetInt(std::wstring_view name) const;
  unsigned GetUnsigned(std::wstring_view name) const;
  float GetFloat(std::wstring_view name) const;
  void ReadInt(std::wstring_view name, int& target) const;
  void ReadInt(std::wstring_view name, unsigned& target) const;
  void ReadFloat(std::wstring_view name, float& target) const;
  // True exactly for the text "true".
  bool GetBool(std::wstring_view name) const;
  void ReadBool(std::wstring_view name, bool& target) const;
  // Typed value reads by type: GetValue<bool> (name) is GetBool, and
  // GetValue (name, bool&) is ReadBool.
  template <class T>
  T GetValue(std::wstring_view name) const;
  template <class T>
  void GetValue(std::wstring_view name, T& target) const;
  // Scanned as "%i %i %i %i" (X, Y, Width, Height); fields that do not scan stay 0.
  misc::Rect<int> GetIntRect(std::wstring_view name) const;
  // Scanned as "%i %i"; fields that do not scan stay 0.
  misc::Vector<int> GetIntVector(std::wstring_view name) const;
  // Scanned as "%f %f"; fields that do not scan stay 0.
  misc::Vector<float> GetFloatVector(std::wstring_view name) const;
  void ReadFloatVector(std::wstring_view name, misc::Vector<float>& target) const;

 protected:
  // Moves every child, with its name, to the end of target's children.
  void MoveChildrenTo(CSettingsGroup& target);

 private:
  friend class CSettingsTreeBuilder;  // the file loader fills values in place

  struct Value {
    CInternedString name;
    std::uint32_t nameLength;
    CSettingsRefCountedConstString text;
  };
  struct NamedChild {
    CInternedString name;
    std::uint32_t nameLength;
    CSettingsGroup* child;
  };

  const Value* FindValue(std::wstring_view name) const;
  const CSettingsGroup* ChildAfter(const CSettingsGroup& child) const;

  CInternedString m_Id;
  CSettingsGroup* m_Parent = nullptr;
  std::size_t m_IndexInParent = 0;  // kept current by AddChild and RemoveChild
  std::pmr::vector<SettingsGroupPtrT> m_Children;
  std::pmr::vector<NamedChild> m_Named;
  std::pmr::vector<Value> m_Values;
};

template <>
inline bool CSettingsGroup::GetValue<bool>(std::wstring_view name) const {
  return GetBool(name);
}
template <>
inline void CSettingsGroup::GetValue<bool>(std::wstring_view name, bool& target) const {
  ReadBool(name, target);
}

}  // namespace tarn::core
