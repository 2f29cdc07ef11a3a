#pragma once
// The engine's own event-driven reader of the settings XML dialect: one pass over
// the bytes, reporting each element start and each attribute, ignoring the rest.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::core {

class CSettingsGroup;

constexpr int kSettingsXmlMaxDepth = 64;

// Whether the reader reads the text as one whole element or attribute name: ASCII letters,
// digits and "_", at least one.
bool IsSettingsXmlName(std::string_view name);

// One open element. name points into the input.
struct SettingsXmlElement {
  const char* name = nullptr;
  std::size_t nameLength = 0;
  CSettingsGroup* group = nullptr;  // set by the element callback; null for a named_object
  std::string objectName;           // the "name" of a named_object, copied
};

// Called once per element start, after its name is known and before its
// attributes. Returning false stops the reading with result 0.
using SettingsXmlElementCallback = bool (*)(void* context, SettingsXmlElement* stack, int depth);
// Called once per attribute in document order, with the value decoded. The value
// lives only until the next attribute. Returning false stops the reading with result 0.
using SettingsXmlAttributeCallback = bool (*)(void* context, SettingsXmlElement* stack, int depth,
                                              const char* name, std::size_t nameLength, const char* value,
                                              std::size_t valueLength, bool utf8);

// Why a document was rejected, and the line (from 1) of the markup at fault.
struct SettingsXmlError {
  std::size_t line = 0;
  const char* reason = "";
};

// Markup that the reader read around, as it does by design: the line (from 1) where it
// went wrong, and what the reader made of it.
struct SettingsXmlNote {
  std::size_t line = 0;
  std::string text;
};
// At most this many notes are made for one document; a last one counts the rest.
constexpr std::size_t kSettingsXmlMaxNotes = 6;

// 0 when the document is rejected: no declaration, input ending inside markup,
// nesting deeper than kSettingsXmlMaxDepth, or a callback refusing; 1 otherwise.
// A rejection fills error when one is given, and notes, when given, receive the markup that
// was read around. Never reads outside [data, data + length).
int SettingsXmlParse(const char* data, std::size_t length, void* context, SettingsXmlElementCallback onElement,
                     SettingsXmlAttributeCallback onAttribute, SettingsXmlError* error = nullptr,
                     std::vector<SettingsXmlNote>* notes = nullptr);

}  // namespace tarn::core
