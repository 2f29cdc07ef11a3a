#pragma once
// A text that may hold string-table references, kept both as written and resolved;
// every reload of the process-wide string table resolves it again.
#include <string>

namespace tarn::misc {

class CLocalString {
 public:
  CLocalString();
  // Implicit, so that a text can stand wherever a local string is expected.
  CLocalString(const std::wstring& source);
  CLocalString(const CLocalString& other);
  CLocalString& operator=(const CLocalString& other);
  CLocalString& operator=(const std::wstring& source);
  ~CLocalString();

  const wchar_t* c_str() const { return m_Resolved.c_str(); }
  const std::wstring& GetResolved() const { return m_Resolved; }
  const std::wstring& GetSource() const { return m_Source; }
  // Whether a reload of the table has resolved this text again.
  bool IsReResolved() const { return m_ReResolved; }

  bool operator==(const CLocalString& other) const { return m_Resolved == other.m_Resolved; }
  // The C string is resolved before the comparison.
  bool operator==(const wchar_t* text) const;

  // Called by the table after a reload.
  void Resolve();

 private:
  std::wstring m_Source;
  std::wstring m_Resolved;
  bool m_ReResolved = false;
};

}  // namespace tarn::misc
