#pragma once
// Identifiers (group ids, value names, timer ids) kept once per distinct text.
// An interned text is never freed, so a CInternedString is one pointer that stays
// valid for the whole process and two equal texts share the same pointer.
#include <string>
#include <string_view>

namespace tarn::core {

// The pooled copy of text; the same object for every call with an equal text.
const std::wstring& InternString(std::wstring_view text);

class CInternedString {
 public:
  CInternedString();
  CInternedString(std::wstring_view text) : m_Text(&InternString(text)) {}
  CInternedString(const std::wstring& text) : CInternedString(std::wstring_view(text)) {}
  CInternedString(const wchar_t* text) : CInternedString(std::wstring_view(text ? text : L"")) {}

  const std::wstring& GetText() const { return *m_Text; }
  operator const std::wstring&() const { return *m_Text; }

  // Interned texts are equal exactly when they are the same pooled object.
  friend bool operator==(CInternedString a, CInternedString b) { return a.m_Text == b.m_Text; }
  friend bool operator!=(CInternedString a, CInternedString b) { return a.m_Text != b.m_Text; }

 private:
  const std::wstring* m_Text;
};

}  // namespace tarn::core
