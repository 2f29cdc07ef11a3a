#include "core/SettingsXmlReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarn::core {
namespace {

constexpr std::array<bool, 256> MakeNameTable() {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
  table['_'] = true;
  return table;
}
constexpr std::array<bool, 256> kNameChar = MakeNameTable();

bool IsNameChar(char c) { return kNameChar[static_cast<unsigned char>(c)]; }

// The bytes a value scan stops at: the quotes, "&" (the value needs decoding), "<" (which
// has no place in a value: a quote before it is probably missing), and in UTF-8 mode also
// the lead bytes of multi-byte sequences, which are stepped over whole.
constexpr std::array<bool, 256> MakeValueStopTable(bool utf8) {
  std::array<bool, 256> table{};
  table['"'] = table['\''] = table['&'] = table['<'] = true;
  if (utf8) {
    for (int c = 0xC2; c <= 0xF4; ++c) table[c] = true;
  }
  return table;
}
constexpr std::array<bool, 256> kValueStopAnsi = MakeValueStopTable(false);
constexpr std::array<bool, 256> kValueStopUtf8 = MakeValueStopTable(true);

// The first position from p on whose byte satisfies stop, or end. Scanning through
// a local pointer lets the compiler keep it in a register.
template <class Stop>
const char* ScanTo(const char* p, const char* end, Stop stop) {
  while (p < end && !stop(*p)) ++p;
  return p;
}

// Skips whole blocks of 16 value bytes that hold no quote, no "&", no "<" and, in UTF-8
// mode, no byte of 0x80 or above; stops at the block that does, for the exact
// byte-wise scan to go on from. Never reads at or past end.
const char* SkipPlainValueBlocks(const char* p, const char* end, bool utf8) {
#if defined(__SSE2__)
  const __m128i doubleQuote = _mm_set1_epi8('"');
  const __m128i singleQuote = _mm_set1_epi8('\'');
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i less = _mm_set1_epi8('<');
  while (end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, doubleQuote), _mm_cmpeq_epi8(block, singleQuote)),
        _mm_or_si128(_mm_cmpeq_epi8(block, ampersand), _mm_cmpeq_epi8(block, less)));
    const int mask = _mm_movemask_epi8(stops) | (utf8 ? _mm_movemask_epi8(block) : 0);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#else
  (void)end;
  (void)utf8;
#endif
  return p;
}

// Length of the UTF-8 sequence that lead byte c announces.
std::size_t SequenceLength(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 1;
}

const char* Find(const char* from, const char* end, char c) {
  return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
}

const char* FindText(const char* from, const char* end, std::string_view text) {
  std::string_view rest(from, static_cast<std::size_t>(end - from));
  const std::size_t at = rest.find(text);
  return at == std::string_view::npos ? nullptr : from + at;
}

// A hexadecimal digit as the dialect reads it: digits by value, anything else as
// its code minus 55 (so only upper-case letters give 10 to 15).
unsigned HexValue(char c) {
  const auto code = static_cast<unsigned char>(c);
  return c >= '0' && c <= '9' ? code - '0' : code - 55u;
}

struct Entity {
  std::string_view text;
  char value;
};
constexpr Entity kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
constexpr std::size_t kCharReferenceLength = 6;  // "&#x" two digits ";"

// Whether the six bytes of a character reference are in the one form read as written:
// "&#x", two hexadecimal digits (letters upper-case), ";".
bool IsWellFormedReference(std::string_view reference) {
  auto digit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  return reference.substr(0, 3) == "&#x" && digit(reference[3]) && digit(reference[4]) && reference[5] == ';';
}

// Decodes the entities of a value into out. An "&" too near the end for any
// reference is copied as it stands. oddReference is where the first "&" begins
// that is read as a reference of six bytes without being well formed (npos: none).
void DecodeValue(std::string_view value, std::string& out, std::size_t& oddReference) {
  oddReference = std::string_view::npos;
  out.clear();
  std::size_t i = 0;
  while (i < value.size()) {
    if (value[i] != '&') {
      out.push_back(value[i++]);
      continue;
    }
    const std::string_view rest = value.substr(i);
    bool matched = false;
    for (const Entity& entity : kEntities) {
      if (rest.compare(0, entity.text.size(), entity.text) == 0) {
        out.push_back(entity.value);
        i += entity.text.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (rest.size() >= kCharReferenceLength) {
      if (oddReference == std::string_view::npos && !IsWellFormedReference(rest)) oddReference = i;
      out.push_back(static_cast<char>((16u * HexValue(rest[3]) + HexValue(rest[4])) & 0xFFu));
      i += kCharReferenceLength;
    } else {
      out.push_back(value[i++]);
    }
  }
}

class Reader {
 public:
  Reader(const char* data, std::size_t length, void* context, SettingsXmlElementCallback onElement,
         SettingsXmlAttributeCallback onAttribute, std::vector<SettingsXmlNote>* notes)
      : m_Begin(data),
        m_Pos(data),
        m_End(data + length),
        m_Markup(data),
        m_Context(context),
        m_OnElement(onElement),
        m_OnAttribute(onAttribute),
        m_Notes(notes) {}

  int Run() {
    if (!ReadDeclaration()) return 0;
    for (;;) {
      m_Pos = Find(m_Pos, m_End, '<');
      if (!m_Pos) {
        NoteOpenElements();
        return 1;
      }
      m_Markup = m_Pos;
      if (++m_Pos == m_End) {
        m_Reason = kUnfinished;
        return 0;
      }
      Step step = *m_Pos == '/' ? ReadEndTag() : StartsComment() ? SkipComment() : ReadElement();
      if (step != Step::Continue) return step == Step::Done ? 1 : 0;
    }
  }

  // Where the markup being read when the document was rejected began, and why; or, after a
  // byte that is no UTF-8 hid a closing quote, that byte, which misled the reading from there.
  SettingsXmlError Error() {
    if (m_FirstHidingByte) return {LineAt(m_FirstHidingByte), kHiddenQuote};
    return {LineAt(m_Markup), m_Reason};
  }

  // Counts the notes that did not fit.
  void FinishNotes() {
    if (!m_Notes || m_DroppedNotes == 0) return;
    m_Notes->push_back({m_FirstDroppedLine, "and " + std::to_string(m_DroppedNotes) +
                                                " more places from here on where the markup was read around"});
  }

 private:
  enum class Step { Continue, Done, Reject };

  // The line (from 1) of position p; positions asked for in order are counted on from the last.
  std::size_t LineAt(const char* p) {
    if (p < m_LineFrom) {
      m_LineFrom = m_Begin;
      m_Line = 1;
    }
    m_Line += static_cast<std::size_t>(std::count(m_LineFrom, p, '\n'));
    m_LineFrom = p;
    return m_Line;
  }

  // The notes below that are looked for at every end tag and attribute are called only when
  // notes are wanted (the reading loop tests m_Notes), so a reading without notes spends no
  // call on them.

  // Whether a note at `at` is to be written; one that does not fit is only counted, so that
  // broken markup repeated all over a file costs no text and no line count.
  bool Keep(const char* at) {
    if (!m_Notes) return false;
    if (m_Notes->size() < kSettingsXmlMaxNotes) return true;
    if (m_DroppedNotes++ == 0) m_FirstDroppedLine = LineAt(at);
    return false;
  }

  void Note(const char* at, std::string text) { m_Notes->push_back({LineAt(at), std::move(text)}); }

  std::string ElementName(int depth) const {
    const SettingsXmlElement& entry = m_Stack[static_cast<std::size_t>(depth)];
    return "<" + std::string(entry.name, entry.nameLength) + ">";
  }

  void NoteOpenElements() {
    if (m_Depth == 0 || !Keep(m_Starts[static_cast<std::size_t>(m_Depth - 1)])) return;
    Note(m_Starts[static_cast<std::size_t>(m_Depth - 1)],
         ElementName(m_Depth - 1) + " is still open where the file ends: its end tag, or one inside it, "
         "is missing (" + std::to_string(m_Depth) + (m_Depth == 1 ? " element is" : " elements are") +
         " left open)");
  }

  // The end tag's name against the element it closes.
  void NoteEndTag(const char* close) {
    const char* name = ScanTo(m_Pos + 1, close, [](char c) { return c != ' '; });
    const std::string_view tag(name, static_cast<std::size_t>(ScanTo(name, close, [](char c) {
                                                                return !IsNameChar(c);
                                                              }) - name));
    if (m_Depth == 0) {
      if (Keep(m_Markup)) Note(m_Markup, "the end tag </" + std::string(tag) + "> closes no element and is skipped");
      return;
    }
    const SettingsXmlElement& open = m_Stack[static_cast<std::size_t>(m_Depth - 1)];
    if (tag == std::string_view(open.name, open.nameLength) || !Keep(m_Markup)) return;
    Note(m_Markup, "the end tag </" + std::string(tag) + "> closes " + ElementName(m_Depth - 1) + " of line " +
                       std::to_string(LineAt(m_Starts[static_cast<std::size_t>(m_Depth - 1)])));
  }

  // Text between attributes that is no attribute.
  void NoteSkippedText(const char* from, const char* to) {
    const char* text = ScanTo(from, to, [](char c) { return !IsBlank(c); });
    if (text == to || !Keep(text)) return;
    Note(text, "the text " + Quoted(text, to) + " in " + ElementName(m_Depth) + " is no attribute and is skipped");
  }

  // What lies between an attribute's name and the quote of its value, normally "=".
  void NoteBeforeValue(std::string_view attribute, const char* from, const char* to) {
    bool equals = false;
    for (const char* p = from; p < to; ++p) {
      if (*p == '=' && !equals) {
        equals = true;
      } else if (!IsBlank(*p)) {
        if (!Keep(from)) return;
        Note(from, "the attribute " + std::string(attribute) + " of " + ElementName(m_Depth) +
                       " is followed by " + Quoted(from, to) + " instead of =\"...\": that is skipped and the "
                       "next quoted text is taken for its value");
        return;
      }
    }
  }

  void NoteHiddenQuote(std::string_view attribute) {
    if (!m_HidingByte || !Keep(m_HidingByte)) return;
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(*m_HidingByte);
    Note(m_HidingByte, "the value of the attribute " + std::string(attribute) + " of " + ElementName(m_Depth) +
                           " holds the byte 0x" + kHex[byte >> 4] + kHex[byte & 0xF] +
                           ", which is no UTF-8 and takes the quote after it into its character, so the value runs "
                           "on: the file is probably saved in another code page; save it as UTF-8");
  }

  void NoteValueOverMarkup(std::string_view attribute, const char* value) {
    if (!m_LessInValue || !Keep(value)) return;
    Note(value, "the value of the attribute " + std::string(attribute) + " of " + ElementName(m_Depth) +
                    " runs on over a \"<\" to line " + std::to_string(LineAt(m_Pos)) +
                    ": a closing quote is probably missing, and the markup up to there is read as part of "
                    "that value");
  }

  // An "&" that begins no entity and no well-formed reference still takes six bytes as one
  // character: "&#10;" or "Tom & Jerry" lose text without a word otherwise.
  void NoteOddReference(std::string_view attribute, const char* reference, const char* valueEnd) {
    if (!Keep(reference)) return;
    const char* shownEnd = reference + kCharReferenceLength;
    while (shownEnd < valueEnd && (static_cast<unsigned char>(*shownEnd) & 0xC0) == 0x80) ++shownEnd;
    Note(reference, "the value of the attribute " + std::string(attribute) + " of " + ElementName(m_Depth) +
                        " holds " + Quoted(reference, shownEnd) +
                        ", which is no entity and no reference of the form &#xHH; (two upper-case hexadecimal "
                        "digits): those six bytes are read as one character");
  }

  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  // The text between from and to in quotes (single ones when it holds a double one), cut
  // short when long.
  static std::string Quoted(const char* from, const char* to) {
    constexpr std::size_t kShown = 24;
    const auto length = static_cast<std::size_t>(to - from);
    const std::string text(from, std::min(length, kShown));
    const char quote = text.find('"') == std::string::npos ? '"' : '\'';
    return quote + text + (length > kShown ? "..." : "") + quote;
  }

  static constexpr const char* kUnfinished = "the file ends inside this markup";
  static constexpr const char* kHiddenQuote =
      "a byte here that is no UTF-8 takes the quote after it into its character, and the markup from there on "
      "is misread until the reading fails: the file is probably saved in another code page; save it as UTF-8";

  Step Reject(const char* reason) {
    m_Reason = reason;
    return Step::Reject;
  }

  unsigned Byte(std::size_t i) const { return static_cast<unsigned char>(m_Begin[i]); }

  // An editor's "Unicode" is UTF-16, whose declaration the reader cannot see: a zero byte
  // stands beside every character.
  bool IsUtf16() const {
    if (m_End - m_Begin < 2) return false;
    return (Byte(0) == 0xFF && Byte(1) == 0xFE) || (Byte(0) == 0xFE && Byte(1) == 0xFF) ||
           (Byte(0) == 0) != (Byte(1) == 0);
  }

  // No UTF-8 text begins with two zero bytes; a file whose writing was cut off (a machine that
  // lost power) can keep its length and hold nothing else.
  bool StartsWithZeros() const { return m_End - m_Begin >= 2 && Byte(0) == 0 && Byte(1) == 0; }

  bool ReadDeclaration() {
    if (IsUtf16()) {
      m_Reason = "it is saved as UTF-16: save it as UTF-8";
      return false;
    }
    if (StartsWithZeros()) {
      m_Reason = "it begins with zero bytes, as a file whose writing was cut off does";
      return false;
    }
    m_Reason = "it does not begin with an XML declaration (<?xml version=\"1.0\"?>)";
    const char* close = Find(m_Pos, m_End, '>');
    if (!close) return false;
    const std::string_view declaration(m_Pos, static_cast<std::size_t>(close + 1 - m_Pos));
    if (declaration.find("xml") == std::string_view::npos) return false;
    m_Utf8 = declaration.find("utf-8") != std::string_view::npos ||
             declaration.find("UTF-8") != std::string_view::npos;
    m_Pos = close + 1;
    return true;
  }

  bool StartsComment() const { return m_End - m_Pos >= 3 && m_Pos[0] == '!' && m_Pos[1] == '-' && m_Pos[2] == '-'; }

  // The end tag's name is not compared: it closes whatever element is open.
  Step ReadEndTag() {
    const char* close = Find(m_Pos, m_End, '>');
    if (!close) return Reject(kUnfinished);
    if (m_Notes) NoteEndTag(close);
    if (m_Depth > 0) --m_Depth;
    m_Pos = close + 1;
    return Step::Continue;
  }

  Step SkipComment() {
    const char* close = FindText(m_Pos + 3, m_End, "-->");
    if (!close) return Reject("this comment is not closed");
    m_Pos = close + 3;
    return Step::Continue;
  }

  Step ReadElement() {
    if (m_Depth >= kSettingsXmlMaxDepth) return Reject("elements nest too deeply here");
    m_Pos = ScanTo(m_Pos, m_End, [](char c) { return c != ' '; });
    m_Pos = ScanTo(m_Pos, m_End, IsNameChar);
    const char* name = m_Pos;
    m_Pos = ScanTo(m_Pos, m_End, [](char c) { return !IsNameChar(c); });
    if (m_Pos == m_End) return Reject(kUnfinished);
    SettingsXmlElement& entry = m_Stack[static_cast<std::size_t>(m_Depth)];
    entry.name = name;
    entry.nameLength = static_cast<std::size_t>(m_Pos - name);
    entry.group = nullptr;
    entry.objectName.clear();
    m_Starts[static_cast<std::size_t>(m_Depth)] = m_Markup;
    if (!m_OnElement(m_Context, m_Stack.data(), m_Depth)) return Reject("this element is refused");
    for (;;) {
      const char* gap = m_Pos;
      m_Pos = ScanTo(m_Pos, m_End, [](char c) { return IsNameChar(c) || c == '/' || c == '>'; });
      if (m_Pos == m_End) return Reject(kUnfinished);
      if (m_Notes) NoteSkippedText(gap, m_Pos);
      if (*m_Pos == '/' || *m_Pos == '>') break;
      if (!ReadAttribute()) return Step::Reject;
    }
    if (*m_Pos == '>') {
      ++m_Depth;
      ++m_Pos;
      return Step::Continue;
    }
    if (m_Pos + 1 == m_End) return Reject(kUnfinished);
    if (m_Pos[1] != '>') {
      if (Keep(m_Pos)) {
        Note(m_Pos, "a \"/\" in " + ElementName(m_Depth) +
                        " is not followed by \">\": the reading stops here, and the rest of the file is not read");
      }
      return Step::Done;
    }
    m_Pos += 2;
    return Step::Continue;
  }

  bool ReadAttribute() {
    const char* name = m_Pos;
    m_Pos = ScanTo(m_Pos, m_End, [](char c) { return !IsNameChar(c); });
    const auto nameLength = static_cast<std::size_t>(m_Pos - name);
    const char* afterName = m_Pos;
    m_Pos = ScanTo(m_Pos, m_End, [](char c) { return c == '"' || c == '\''; });
    m_Reason = "an attribute of this element has a value that is not closed";
    if (m_Pos == m_End) return false;
    if (m_Notes) NoteBeforeValue(std::string_view(name, nameLength), afterName, m_Pos);
    const char quote = *m_Pos;
    const char* value = ++m_Pos;
    bool entities = false;
    if (!SkipValue(quote, entities)) return false;
    if (m_Notes) {
      NoteHiddenQuote(std::string_view(name, nameLength));
      NoteValueOverMarkup(std::string_view(name, nameLength), value);
    }
    std::string_view text(value, static_cast<std::size_t>(m_Pos - value));
    ++m_Pos;  // the closing quote
    if (entities) {
      std::size_t oddReference;
      DecodeValue(text, m_Decoded, oddReference);
      if (m_Notes && oddReference != std::string_view::npos) {
        NoteOddReference(std::string_view(name, nameLength), value + oddReference, m_Pos - 1);
      }
      text = m_Decoded;
    }
    m_Reason = "an attribute of this element is refused";
    return m_OnAttribute(m_Context, m_Stack.data(), m_Depth, name, nameLength, text.data(), text.size(), m_Utf8);
  }

  // Moves to the closing quote of a value, the same kind of quote that opened it
  // (the other kind is part of the value: hint="Don't" keeps its apostrophe), and
  // tells whether the value holds an "&". In UTF-8 mode whole sequences are
  // stepped over, so no byte inside a character is taken for a quote.
  bool SkipValue(char quote, bool& entities) {
    const std::array<bool, 256>& stops = m_Utf8 ? kValueStopUtf8 : kValueStopAnsi;
    const char* p = m_Pos;
    m_LessInValue = false;
    m_HidingByte = nullptr;
    for (;;) {
      p = SkipPlainValueBlocks(p, m_End, m_Utf8);
      p = ScanTo(p, m_End, [&stops](char c) { return stops[static_cast<unsigned char>(c)]; });
      if (p == m_End) break;
      const auto c = static_cast<unsigned char>(*p);
      if (c == static_cast<unsigned char>(quote)) {
        m_Pos = p;
        return true;
      }
      entities = entities || c == '&';
      m_LessInValue = m_LessInValue || c == '<';
      const std::size_t step = SequenceLength(c);
      FindHiddenQuote(p, std::min(step, static_cast<std::size_t>(m_End - p)), quote);
      if (static_cast<std::size_t>(m_End - p) < step) break;
      p += step;
    }
    m_Pos = p;
    return false;
  }

  // A lead byte whose sequence is no UTF-8 (text in another code page, in a file that says it
  // is UTF-8) still takes its bytes, and one of them may be the value's closing quote.
  void FindHiddenQuote(const char* lead, std::size_t length, char quote) {
    for (std::size_t i = 1; i < length; ++i) {
      if (lead[i] != quote) continue;
      if (!m_HidingByte) m_HidingByte = lead;
      if (!m_FirstHidingByte) m_FirstHidingByte = lead;
      return;
    }
  }

  const char* const m_Begin;
  const char* m_Pos;
  const char* const m_End;
  const char* m_Markup;  // the "<" of the markup being read
  const char* m_Reason = "";
  void* const m_Context;
  const SettingsXmlElementCallback m_OnElement;
  const SettingsXmlAttributeCallback m_OnAttribute;
  bool m_Utf8 = false;
  bool m_LessInValue = false;  // the value scanned last holds a "<"
  const char* m_HidingByte = nullptr;       // in the value scanned last, the first byte that hid its quote
  const char* m_FirstHidingByte = nullptr;  // the same, in the whole document
  int m_Depth = 0;
  std::array<SettingsXmlElement, kSettingsXmlMaxDepth> m_Stack;
  std::array<const char*, kSettingsXmlMaxDepth> m_Starts{};  // the "<" of each open element
  std::string m_Decoded;
  std::vector<SettingsXmlNote>* const m_Notes;  // null: no notes are wanted
  std::size_t m_DroppedNotes = 0;
  std::size_t m_FirstDroppedLine = 0;
  const char* m_LineFrom = m_Begin;  // LineAt counts on from here
  std::size_t m_Line = 1;
};

}  // namespace

bool IsSettingsXmlName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), IsNameChar);
}

int SettingsXmlParse(const char* data, std::size_t length, void* context, SettingsXmlElementCallback onElement,
                     SettingsXmlAttributeCallback onAttribute, SettingsXmlError* error,
                     std::vector<SettingsXmlNote>* notes) {
  if (!data || length == 0) {
    if (error) *error = {1, "the file is empty"};
    return 0;
  }
  Reader reader(data, length, context, onElement, onAttribute, notes);
  const int result = reader.Run();
  if (!result && error) *error = reader.Error();
  reader.FinishNotes();
  return result;
}

}  // namespace tarn::core
