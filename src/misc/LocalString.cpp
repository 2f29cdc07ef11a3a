/*
 * Each CLocalString stays registered with the process-wide string table from construction to
 * destruction, so after a reload the table can call Resolve on every live instance.
 */
#include "misc/LocalString.h"

#include "misc/StringTable.h"

namespace tarn::misc {

CLocalString::CLocalString() { CStringTable::Instance().Register(this); }

CLocalString::CLocalString(const std::wstring& source)
    : m_Source(source), m_Resolved(CStringTable::Instance().FormatByStringsID(source)) {
  CStringTable::Instance().Register(this);
}

CLocalString::CLocalString(const CLocalString& other)
    : m_Source(other.m_Source), m_Resolved(other.m_Resolved), m_ReResolved(other.m_ReResolved) {
  CStringTable::Instance().Register(this);
}

// Assignment copies values only, because this object is already registered.
CLocalString& CLocalString::operator=(const CLocalString& other) {
  m_Source = other.m_Source;
  m_Resolved = other.m_Resolved;
  m_ReResolved = other.m_ReResolved;
  return *this;
}

// m_ReResolved is left as it was.
CLocalString& CLocalString::operator=(const std::wstring& source) {
  m_Source = source;
  m_Resolved = CStringTable::Instance().FormatByStringsID(source);
  return *this;
}

CLocalString::~CLocalString() { CStringTable::Instance().Unregister(this); }

bool CLocalString::operator==(const wchar_t* text) const {
  // A null pointer compares as an empty text.
  return m_Resolved == CStringTable::Instance().FormatByStringsID(text ? text : L"");
}

void CLocalString::Resolve() {
  m_ReResolved = true;
  m_Resolved = CStringTable::Instance().FormatByStringsID(m_Source);
}

}  // namespace tarn::misc
