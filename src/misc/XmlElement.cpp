/*
 * Writes an element's tags into its CXmlWriter as the scope objects open and close. A start tag is
 * left open as "<name " so that attributes can follow. The first child writes ">\n"; the end tag
 * is "/>\n" when no child came, else "</name>\n". Each element remembers its one open child, and
 * the writer its one open top-level element, so opening a sibling or closing a parent first
 * flushes whatever is still open.
 */
#include "misc/XmlElement.h"

#include "misc/NumberFormat.h"

namespace tarn::misc {

CXmlElement::CXmlElement(CXmlWriter& writer, std::string_view name) : m_Name(name), m_Writer(writer) {
  if (m_Writer.m_OpenElement) m_Writer.m_OpenElement->Flush();
  m_Writer.m_OpenElement = this;
  m_Writer.Write("<");
  m_Writer.Write(m_Name);
  m_Writer.Write(" ");
}

CXmlElement::CXmlElement(CXmlElement& parent, std::string_view name)
    : m_Name(name), m_Writer(parent.m_Writer), m_Parent(&parent) {
  parent.OpenChild(*this);
  m_Writer.Write("<");
  m_Writer.Write(m_Name);
  m_Writer.Write(" ");
}

CXmlElement::~CXmlElement() { Flush(); }

void CXmlElement::OpenChild(CXmlElement& child) {
  if (m_OpenChild) m_OpenChild->Flush();
  m_OpenChild = &child;
  // Later children must not close the start tag a second time.
  if (m_HasChildren) return;
  m_HasChildren = true;
  m_Writer.Write(">\n");
}

void CXmlElement::WriteAttr(const char* name, std::string_view text) {
  m_Writer.Write(name);
  m_Writer.Write("=\"");
  m_Writer.Write(text);
  m_Writer.Write("\" ");
}

void CXmlElement::Attr(const char* name, const char* value) { WriteAttr(name, value ? value : ""); }

void CXmlElement::Attr(const char* name, const std::wstring& value) { WriteAttr(name, XmlEscape(value)); }

void CXmlElement::Attr(const char* name, bool value) { WriteAttr(name, FormatBool(value)); }

void CXmlElement::Attr(const char* name, float value) { WriteAttr(name, FormatFloat(value)); }

void CXmlElement::Attr(const char* name, int value) { WriteAttr(name, FormatInt(value)); }

void CXmlElement::WriteAttribute(const char* name, const Vector<float>& value) {
  WriteAttr(name, FormatFloatVector(value));
}

std::string CXmlElement::EndTag() const { return m_HasChildren ? "</" + m_Name + ">\n" : std::string("/>\n"); }

void CXmlElement::Flush() {
  // This guard makes the destructor harmless after an explicit Flush.
  if (m_Closed) return;
  if (m_OpenChild) m_OpenChild->Flush();
  m_Closed = true;
  // Clearing the link keeps the parent from reaching this element again after it is destroyed.
  if (m_Parent && m_Parent->m_OpenChild == this) m_Parent->m_OpenChild = nullptr;
  if (m_Writer.m_OpenElement == this) m_Writer.m_OpenElement = nullptr;
  m_Writer.Write(EndTag());
}

std::string CXmlElement::PendingEndTags() const {
  if (m_Closed) return {};
  return (m_OpenChild ? m_OpenChild->PendingEndTags() : std::string()) + EndTag();
}

}  // namespace tarn::misc
