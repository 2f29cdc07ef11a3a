#pragma once
// An element of a CXmlWriter's document: a scope object that opens its tag when
// constructed and closes it when flushed or destroyed.
#include <string>
#include <string_view>

#include "misc/Vector.h"
#include "misc/XmlWriter.h"

namespace tarn::graphics {
// Colours are a type of the graphics layer above this one, which defines the colour forms
// declared here beside the colour itself.
struct Color;
}  // namespace tarn::graphics

namespace tarn::misc {

class CXmlElement {
 public:
  CXmlElement(CXmlWriter& writer, std::string_view name);
  CXmlElement(CXmlElement& parent, std::string_view name);
  CXmlElement(const CXmlElement&) = delete;
  CXmlElement& operator=(const CXmlElement&) = delete;
  ~CXmlElement();

  // Attributes go before the first child element. A narrow value is written as it
  // stands; a wide one escaped in UTF-8.
  void Attr(const char* name, const char* value);
  void Attr(const char* name, const std::string& value) { Attr(name, value.c_str()); }
  void Attr(const char* name, const std::wstring& value);
  void Attr(const char* name, const wchar_t* value) { Attr(name, std::wstring(value ? value : L"")); }
  void Attr(const char* name, bool value);
  void Attr(const char* name, float value);
  void Attr(const char* name, int value);
  // "x y", each at its own precision.
  void WriteAttribute(const char* name, const Vector<float>& value);
  // The packed colour as a signed decimal.
  void WriteAttribute(const char* name, const graphics::Color& value);

  // Closes the element, after its child that is still open (if any); later calls do nothing.
  void Flush();
  // The bytes that Flush would write now, the open child's first; nothing once closed.
  std::string PendingEndTags() const;

  const std::string& GetName() const { return m_Name; }
  bool IsClosed() const { return m_Closed; }
  bool HasChildren() const { return m_HasChildren; }

 private:
  void OpenChild(CXmlElement& child);
  std::string EndTag() const;
  void WriteAttr(const char* name, std::string_view text);

  std::string m_Name;  // copied: script callers pass temporary texts
  bool m_HasChildren = false;
  bool m_Closed = false;
  CXmlWriter& m_Writer;
  // Scripts have no scopes to close an element for them: a child they leave open is closed
  // when its next sibling opens or its parent closes, so that the document stays whole.
  CXmlElement* m_Parent = nullptr;
  CXmlElement* m_OpenChild = nullptr;
};

}  // namespace tarn::misc
