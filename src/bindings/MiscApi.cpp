// The table "misc" of "tarn" (utilities, XML writer, string table, file watcher and the
// value types), the global text functions, and the table "std" before them.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/SystemUtils.h"
#include "bindings/AnimApi.h"
#include "bindings/EngineApi.h"
#include "bindings/Registration.h"
#include "core/SettingsXmlReader.h"
#include "corvane/Containers.h"
#include "graphics/Color.h"
#include "log/Format.h"
#include "lua/ErrorSink.h"
#include "misc/FileUtils.h"
#include "misc/FileWatcher.h"
#include "misc/Geometry.h"
#include "misc/LocalString.h"
#include "misc/Matrix.h"
#include "misc/Poly.h"
#include "misc/ProxySettings.h"
#include "misc/RefCountedObj.h"
#include "misc/StringTable.h"
#include "misc/StringUtils.h"
#include "misc/XmlElement.h"
#include "misc/XmlWriter.h"
#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace tarn::bindings {
namespace {

using corvane::MakeFunction;
using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using misc::FloatVector;

// Formatted text never exceeds the size of the buffer the scripts were written against.
constexpr std::size_t kFormatLimit = 65535;

// Formats with misc::FormatW and then cuts the result to kFormatLimit characters. A
// 70000-character result comes back as its first 65535 characters; shorter results are returned
// whole.
template <class... A>
std::wstring FormatLimited(const std::wstring& format, const A&... args) {
  std::wstring text = misc::FormatW(format, args...);
  if (text.size() > kFormatLimit) text.resize(kFormatLimit);
  return text;
}
// Six wrappers cover FormatString calls with one or two arguments, each argument an int or a text;
// GlobalFunctions registers them in this order.
std::wstring FormatIntText(const std::wstring& f, int a, const std::wstring& b) { return FormatLimited(f, a, b); }
std::wstring FormatTextInt(const std::wstring& f, const std::wstring& a, int b) { return FormatLimited(f, a, b); }
std::wstring FormatIntInt(const std::wstring& f, int a, int b) { return FormatLimited(f, a, b); }
std::wstring FormatTextText(const std::wstring& f, const std::wstring& a, const std::wstring& b) {
  return FormatLimited(f, a, b);
}
std::wstring FormatInt(const std::wstring& f, int a) { return FormatLimited(f, a); }
std::wstring FormatText(const std::wstring& f, const std::wstring& a) { return FormatLimited(f, a); }

// T_ and _T each accept a wide string, a narrow string or a raw C string, and each returns only
// one kind: T_ gives a narrow string and _T a wide one. The copy forms return their argument as it
// is.
std::string NarrowFromWide(const std::wstring& text) { return misc::ToNarrowString(text); }
std::string NarrowCopy(const std::string& text) { return text; }
// A null C string becomes empty text in both NarrowFromText and WideFromText.
std::string NarrowFromText(const char* text) { return text ? text : ""; }
std::wstring WideFromText(const char* text) { return misc::ToWideStringAnsi(text ? text : ""); }
std::wstring WideFromNarrow(const std::string& text) { return misc::ToWideStringAnsi(text); }
std::wstring WideCopy(const std::wstring& text) { return text; }

const corvane::Doc kGlobalDocs[] = {
    {"FormatString",
     "(format, a [, b]): the text of a printf format with one or two arguments (numbers for %d, texts for %s), at "
     "most 65535 characters"},
    {"T_", "the text as a narrow (byte) string"},
    {"_T", "the text as a wide string"},
};

// Builds a namespace without a name, which BindMiscApi registers directly into the host; it holds
// FormatString, T_ and _T.
corvane::LuaNamespace* GlobalFunctions() {
  auto* globals = corvane::MakeNamespace();
  globals->Document(corvane::Docs(kGlobalDocs));
  globals->AddFunction(MakeFunction("FormatString", &FormatIntText));
  globals->AddFunction(MakeFunction("FormatString", &FormatTextInt));
  globals->AddFunction(MakeFunction("FormatString", &FormatIntInt));
  globals->AddFunction(MakeFunction("FormatString", &FormatTextText));
  globals->AddFunction(MakeFunction("FormatString", &FormatInt));
  globals->AddFunction(MakeFunction("FormatString", &FormatText));
  globals->AddFunction(MakeFunction("T_", &NarrowFromWide));
  globals->AddFunction(MakeFunction("T_", &NarrowCopy));
  // A plain Lua string matches both string forms equally; this form takes it directly.
  globals->AddFunction(MakeFunction("T_", &NarrowFromText));
  globals->AddFunction(MakeFunction("_T", &WideFromText));
  globals->AddFunction(MakeFunction("_T", &WideFromNarrow));
  globals->AddFunction(MakeFunction("_T", &WideCopy));
  return globals;
}

// Functions of "misc".
void MessageBoxWide(const std::wstring& text, unsigned long type) { platform::ShowMessageBox(text, L"Message", type); }
// A null text or caption is shown as empty text; the wide form above always captions its box
// "Message".
void MessageBoxNarrow(const char* text, const char* caption, unsigned long type) {
  platform::ShowMessageBox(std::string_view(text ? text : ""), std::string_view(caption ? caption : ""), type);
}
misc::Poly4 Poly4FromRect(const misc::FloatRect& rect) { return misc::Poly4FromRect(rect); }
misc::Poly4 Poly4FromPoints(const FloatVector& p0, const FloatVector& p1, const FloatVector& p2,
                            const FloatVector& p3) {
  return misc::Poly4FromPoints(p0, p1, p2, p3);
}
float VectorModule(const FloatVector& v) { return misc::CalculateFloatVectorModule(v); }
FloatVector OrthogonalPos(const FloatVector& a, const FloatVector& b, const FloatVector& p) {
  return misc::GetOrthogonalPos(a, b, p);
}
// Reads the folder into a 4096-byte buffer. getcwd fails when the path and its terminating zero
// need more room than that, or on other system errors, and the result is then an empty string;
// otherwise the bytes are converted from UTF-8.
std::wstring GetCurrentDirectory() {
  std::vector<char> buffer(4096);
  if (!getcwd(buffer.data(), buffer.size())) return std::wstring();
  return platform::Utf8ToWide(buffer.data());
}
// A failure is not reported to scripts; the current folder stays as it was.
void SetCurrentDirectory(const wchar_t* path) {
  // A null path returns at once; otherwise the path is converted to the system's form and the
  // result of chdir is dropped.
  if (!path) return;
  const int result = chdir(platform::ToOsPath(std::wstring_view(path)).c_str());
  (void)result;
}
bool Uncompress(const std::wstring& source, const std::wstring& target) { return misc::Uncompress(source, target); }
bool Compress(const std::wstring& source, const std::wstring& target) { return misc::Compress(source, target); }
void SetNamedFullAccess(const std::wstring& path, bool inherit) { core::SetNamedFullAccess(path, inherit); }
long CalcFileCRC(const std::wstring& path) { return misc::CalcFileCRC(path); }
bool CheckExistPath(const std::wstring& path) { return misc::CheckExistPath(path); }
// In the system's own form, which Lua's io functions open as it is.
std::wstring AppendPath(const std::wstring& folder, const std::wstring& relative) {
  // misc::AppendPath joins the two parts, and ToScriptPath turns the joined path into its system
  // form.
  return platform::ToScriptPath(misc::AppendPath(folder, relative));
}
bool ShDeleteFile(const std::wstring& path) { return misc::ShDeleteFile(path); }
// The size never reaches beyond the string the script passed; zero bytes in it are written.
bool WriteBytes(const std::wstring& path, corvane::ByteText data, unsigned size, bool append) {
  // Writes min(size, data.size) bytes: for a 5-byte string, size 3 writes 3 bytes and size 100
  // writes 5. A null data pointer is replaced by an empty literal.
  return misc::WriteFile(path, data.data ? data.data : "", std::min<std::size_t>(size, data.size), append);
}
bool WriteText(const std::wstring& path, const std::wstring& text, bool append, bool wide) {
  // Writes a wide text; according to the docs, wide set to true writes UTF-16, and append adds to
  // an existing file.
  return misc::WriteFile(path, text, append, wide);
}
// The text form called with a plain Lua string: without it, (path, "text", false, true) rates
// cheaper as the byte form, takes the boolean as the size and writes 0 or 1 byte.
bool WriteScriptText(const std::wstring& path, const char* text, bool append, bool wide) {
  // Decodes the UTF-8 Lua string to wide text and then writes it as WriteText does; a null text is
  // written as empty.
  return misc::WriteFile(path, misc::Utf8ToWideString(text ? text : ""), append, wide);
}
// These work on signed ints: with 6 and 3, BitwiseAnd gives 2, BitwiseOr gives 7 and BitwiseXor
// gives 5.
int BitwiseXor(int a, int b) { return a ^ b; }
int BitwiseAnd(int a, int b) { return a & b; }
int BitwiseOr(int a, int b) { return a | b; }
// True when a sorts before b or equals it, comparing UTF-16 code units.
bool StringCompare(const std::wstring& a, const std::wstring& b) {
  // Both sides are turned into UTF-16 first, so the order does not depend on the width of wchar_t.
  // U+1F600 becomes the pair D83D DE00 and therefore sorts before U+FFFD, because D83D is less
  // than FFFD, just as it would with a 16-bit wchar_t.
  return platform::WideToUtf16(a) <= platform::WideToUtf16(b);
}

// Registers the misc functions one at a time; most bind misc members directly, and wrappers are
// used where an argument is converted or an overload has to be chosen.
void AddFunctions(corvane::LuaNamespace& t) {
  using Matrix = misc::Matrix<float>;
  t.AddFunction(MakeFunction("GetAngle", &misc::GetAngle));
  t.AddFunction(MakeFunction("GetBezierPos", &misc::GetBezierPos));
  t.AddFunction(MakeFunction("GetLinesIntersect", &misc::GetLinesIntersect));
  t.AddFunction(MakeFunction("GetOrthogonalPos", &OrthogonalPos));
  t.AddFunction(MakeFunction("MessageBoxW", &MessageBoxWide));
  t.AddFunction(MakeFunction("MessageBox", &MessageBoxNarrow));
  t.AddFunction(MakeFunction("MatrixInvert", &misc::MatrixInvert));
  t.AddFunction(MakeFunction("MatrixScale", &misc::MatrixScale));
  t.AddFunction(MakeFunction("MatrixTranslation", &misc::MatrixTranslation));
  // misc::MatrixRotation is overloaded, so each static_cast picks one overload to take its
  // address: first the (angle, cx, cy) form, then the form with the angle alone.
  t.AddFunction(MakeFunction("MatrixRotation", static_cast<Matrix (*)(float, float, float)>(&misc::MatrixRotation)));
  t.AddFunction(MakeFunction("MatrixRotation", static_cast<Matrix (*)(float)>(&misc::MatrixRotation)));
  t.AddFunction(MakeFunction("MatrixIdentity", &misc::MatrixIdentity));
  t.AddFunction(MakeFunction("Poly4FromPoints", &Poly4FromPoints));
  t.AddFunction(MakeFunction("Poly4FromRect", &Poly4FromRect));
  t.AddFunction(MakeFunction("CalculateFloatVectorModule", &VectorModule));
  t.AddFunction(MakeFunction("Poly4ConvertToAbsPos", &misc::Poly4ConvertToAbsPos));
  t.AddFunction(MakeFunction("Poly4ConvertToLocalPos", &misc::Poly4ConvertToLocalPos));
  t.AddFunction(MakeFunction("GetProxySettings", &misc::GetProxySettings));
  t.AddFunction(MakeFunction("ShowColorDialog", &core::ShowColorDialog));
  t.AddFunction(MakeFunction("GetCurrentDirectory", &GetCurrentDirectory));
  t.AddFunction(MakeFunction("SetCurrentDirectory", &SetCurrentDirectory));
  t.AddFunction(MakeFunction("Uncompress", &Uncompress));
  t.AddFunction(MakeFunction("Compress", &Compress));
  t.AddFunction(MakeFunction("SetNamedFullAccess", &SetNamedFullAccess));
  t.AddFunction(MakeFunction("CalcFileCRC", &CalcFileCRC));
  t.AddFunction(MakeFunction("CheckExistPath", &CheckExistPath));
  t.AddFunction(MakeFunction("AppendPath", &AppendPath));
  t.AddFunction(MakeFunction("ShDeleteFile", &ShDeleteFile));
  // There are three WriteFile forms: the byte form takes a size, and the two text forms take an
  // append flag and a wide flag.
  t.AddFunction(MakeFunction("WriteFile", &WriteBytes));
  t.AddFunction(MakeFunction("WriteFile", &WriteText));
  t.AddFunction(MakeFunction("WriteFile", &WriteScriptText));
  t.AddFunction(MakeFunction("BitwiseXor", &BitwiseXor));
  t.AddFunction(MakeFunction("BitwiseAnd", &BitwiseAnd));
  t.AddFunction(MakeFunction("BitwiseOr", &BitwiseOr));
  t.AddFunction(MakeFunction("StringCompare", &StringCompare));
}

// The XML writer. An element keeps its writer (or parent element) alive, since it
// writes into it until it is closed.
misc::CXmlWriter* MakeWriter() { return new misc::CXmlWriter(true); }
// The second bool is ignored, so (header, x) builds the same writer as (header).
misc::CXmlWriter* MakeWriterWithFlags(bool header, bool) { return new misc::CXmlWriter(header); }
// A name the settings reader cannot read whole would be read back as another one, or spoil the
// values after it, so a script cannot write it.
const char* ReadableName(const char* name, const char* operation) {
  // A null name is checked as empty text; the function returns the pointer it was given,
  // unchanged, so callers can pass it straight on.
  const std::string_view text = name ? name : "";
  if (!core::IsSettingsXmlName(text)) {
    corvane::RaiseError(std::string(operation) + ": \"" + std::string(text) +
                        "\" is no name that a settings file reads back (letters, digits and _ only)");
  }
  return name;
}
// What a script writes into an element already closed would stand outside it, and an attribute
// after the element's children would stand among them, where the settings reader reads none.
void RefuseClosed(const misc::CXmlElement& element, const char* operation, const char* what) {
  // Example message: CXmlElement.Attr: <item> is closed (Flush) already: the attribute would stand
  // outside it.
  if (element.IsClosed()) {
    corvane::RaiseError(std::string(operation) + ": <" + element.GetName() + "> is closed (Flush) already: " + what +
                        " would stand outside it");
  }
}
// The name is checked before the parent's state, so a bad name is reported first even when the
// parent is closed; the element is created inside the parent only after both checks.
misc::CXmlElement* MakeChildElement(misc::CXmlElement& parent, const char* name) {
  const char* checked = ReadableName(name, "CXmlElement");
  RefuseClosed(parent, "CXmlElement", "a new element in it");
  return new misc::CXmlElement(parent, checked);
}
// Only the name is checked for an element opened at the top of a writer.
misc::CXmlElement* MakeElement(misc::CXmlWriter& writer, const char* name) {
  return new misc::CXmlElement(writer, ReadableName(name, "CXmlElement"));
}
// A negative length means the whole text; otherwise the length is capped at the text's length. For
// "abcdef", -1 and 10 both write 6 bytes, and 3 writes "abc"; a null text writes 0 bytes.
void WriteBytesTo(misc::CXmlWriter& writer, const char* text, int length) {
  const int available = text ? static_cast<int>(std::strlen(text)) : 0;
  writer.Write(text ? text : "", length < 0 ? available : std::min(length, available));
}
// A null wide text is written as empty; this form goes through the wstring overload of Write,
// which the docs describe as escaping the text.
void WriteWideTo(misc::CXmlWriter& writer, const wchar_t* text) { writer.Write(std::wstring(text ? text : L"")); }
// A script's attribute value is plain text: it is escaped, so that any text reads back.
void Attr(misc::CXmlElement& element, const char* name, const char* value) {
  // The checks run in this order: name, closed element, element that already holds children; the
  // first check that fails raises the error. The value is escaped with XmlEscapeAnsi, and a null
  // value is treated as empty text.
  const char* checked = ReadableName(name, "CXmlElement.Attr");
  RefuseClosed(element, "CXmlElement.Attr", "the attribute");
  if (element.HasChildren()) {
    corvane::RaiseError("CXmlElement.Attr: <" + element.GetName() +
                        "> has elements in it already: its attributes go before the first of them");
  }
  element.Attr(checked, misc::XmlEscapeAnsi(value ? value : "").c_str());
}

const corvane::Doc kXmlWriterDocs[] = {
    {"", "writes an XML document in memory, element by element (CXmlElement), and saves it"},
    {"()", "(): with the XML declaration; (header): with it when true; (header, unused)"},
    {"SaveToFile", "writes the document to a file, with the elements still open closed there as Flush would close "
                   "them (the writer's own document stays open to more); false when it could not be written"},
    {"Write", "(text): appends the text escaped as an attribute value is; (text, length): appends the first length "
              "bytes as they stand (-1: all)"},
};

// A writer can be built three ways: with no arguments through MakeWriter (header on), with one
// bool through the constructor, and with two bools through MakeWriterWithFlags. This class is made
// with ScriptClass rather than CustomClass.
GenericClass* XmlWriterClass() {
  auto* cls = new ScriptClass<misc::CXmlWriter>("CXmlWriter");
  cls->Document(corvane::Docs(kXmlWriterDocs));
  cls->Factory(&MakeWriter);
  cls->Constructor<bool>();
  cls->Factory(&MakeWriterWithFlags);
  cls->Method("SaveToFile", &misc::CXmlWriter::SaveToFile);
  cls->Method("Write", &WriteBytesTo).Method("Write", &WriteWideTo);
  return cls;
}

const corvane::Doc kXmlElementDocs[] = {
    {"", "one element being written; its attributes come first, then its child elements; it closes when it goes"},
    {"()",
     "(writer or parent element, name): opens an element at the top of a writer or inside an element that is not "
     "closed, closing the one still open there first; a name is letters, digits and _ (anything else is an error: "
     "the settings reader could not read it back)"},
    {"Flush", "closes the element: its end tag, or \"/>\" when it has none; a child still open is closed first, "
              "as it is when its next sibling opens"},
    {"Attr", "(name, value): writes an attribute; the name as an element's, the value escaped; an error once the "
             "element holds an element or is closed"},
};

GenericClass* XmlElementClass() {
  auto* cls = new ScriptClass<misc::CXmlElement>("CXmlElement");
  cls->Document(corvane::Docs(kXmlElementDocs));
  // Both factories carry KeepAlive(1), and in both the first argument is what the element writes
  // into: the parent element or the writer.
  cls->Factory(&MakeChildElement, corvane::impl::KeepAlive(1));
  cls->Factory(&MakeElement, corvane::impl::KeepAlive(1));
  cls->Method("Flush", &misc::CXmlElement::Flush).Method("Attr", &Attr);
  return cls;
}

const corvane::Doc kLocalStringDocs[] = {
    {"", "a text that may refer to the string table (\"$12\"); resolved again whenever the table reloads"},
    {"()", "(): empty; (text): that text; (other): a copy"},
    {"c_str", "the resolved text"},
};

// There are three constructors: empty, from a text, and from another CLocalString; c_str returns
// the resolved text.
GenericClass* LocalStringClass() {
  auto* cls = new CustomClass<misc::CLocalString>("CLocalString");
  cls->Document(corvane::Docs(kLocalStringDocs));
  cls->Constructor<>().Constructor<const std::wstring&>().Constructor<const misc::CLocalString&>();
  cls->Method("c_str", &misc::CLocalString::c_str);
  return cls;
}

const corvane::Doc kStringTableDocs[] = {
    {"", "the numbered, localised texts of a strings file (properties/strings.xml)"},
    {"()", "(): an empty table"},
    {"SetFileName",
     "loads a strings file, watches it while file watching is on (see CFileWatcher) and resolves every local string "
     "again"},
    {"CheckChanges", "reloads the strings file when it is watched and changed"},
    {"GetString", "the text of an id, or a text saying that the id was not found"},
    {"FormatByStringsID", "the text with every \"$id\" replaced by its entry (\"$$\" stands for \"$\")"},
};

// A text that a script resolves names the script line in the log when it refers to a string the
// table lacks (a hint of the quest file shown by a level script, say). A text without a "$" names
// no string, so the line is not looked up for it.
std::wstring FormatByStringsIDForScript(const misc::CStringTable& table, const std::wstring& text) {
  // A text with no "$" goes straight to the table. Otherwise a CReferenceScope built from the
  // calling script's position stays alive until the function returns, so the FormatByStringsID
  // call below runs inside that scope. Example: "Done" skips the lookup, while "$12 left" takes
  // it.
  if (text.find(L'$') == std::wstring::npos) return table.FormatByStringsID(text);
  const misc::CStringTable::CReferenceScope where(
      platform::Utf8ToWide(lua::ScriptPosition(corvane::GetCallingThread())));
  return table.FormatByStringsID(text);
}

// FormatByStringsID is bound to the wrapper above; the other methods bind CStringTable members
// directly.
GenericClass* StringTableClass() {
  using misc::CStringTable;
  auto* cls = new CustomClass<CStringTable>("CStringTable");
  cls->Document(corvane::Docs(kStringTableDocs));
  cls->Constructor<>();
  cls->Method("SetFileName", &CStringTable::SetFileName).Method("CheckChanges", &CStringTable::CheckChanges);
  cls->Method("GetString", &CStringTable::GetString);
  cls->Method("FormatByStringsID", &FormatByStringsIDForScript);
  return cls;
}

// The script's bool becomes the flag value 1 or 0 that is stored with the watch.
bool WatchFile(misc::CFileWatcher& watcher, const std::wstring& path, bool value) {
  return watcher.WatchFile(path, value ? 1 : 0);
}

const corvane::Doc kFileWatcherDocs[] = {
    {"", "tells which watched files changed on disk (the game switches file watching off: no new watch is taken; "
         "a game.CFontViewerWindow switches it on for the rest of the run)"},
    {"()", "(threaded, interval in ms): threaded, each file is looked at every second; else IsFilesChanged "
     "looks at a file once it has been watched longer than the interval"},
    {"WatchFile", "(path, flag): starts watching a file, with the flag kept as its value; false when refused"},
    {"ClearWatches", "stops every watch (true: waits for the watch threads to end)"},
    {"IsFilesChanged", "true when a watched file changed since ResetChanges"},
    {"GetChangedFiles", "the changed paths (a list type without a script class: calling it fails)"},
    {"ResetChanges", "forgets the changes seen so far"},
};

GenericClass* FileWatcherClass() {
  using misc::CFileWatcher;
  auto* cls = new CustomClass<CFileWatcher>("CFileWatcher");
  cls->Document(corvane::Docs(kFileWatcherDocs));
  // The constructor arguments are (threaded, interval in ms), as the docs describe them.
  cls->Constructor<bool, unsigned>();
  cls->Method("WatchFile", &WatchFile).Method("ClearWatches", &CFileWatcher::ClearWatches);
  cls->Method("IsFilesChanged", &CFileWatcher::IsFilesChanged);
  cls->Method("GetChangedFiles", &CFileWatcher::GetChangedFiles);
  cls->Method("ResetChanges", &CFileWatcher::ResetChanges);
  return cls;
}

// Returns the process-wide table by reference; scripts reach it as g_StringTable.Instance inside
// misc.
misc::CStringTable& StringTableInstance() { return misc::CStringTable::Instance(); }

// As in the other binding files, space-separated keys share one text, and the empty key documents
// the table itself.
const corvane::Doc kMiscDocs[] = {
    {"",
     "utilities: geometry value types and functions, files and paths, message boxes, the XML writer, the string "
     "table, the file watcher and the proxy settings"},
    {"GetAngle", "(a, b, c): the angle at a from ab to ac in radians (first: false when b or c lies on a)"},
    {"GetBezierPos", "(start, end, control 1, control 2, t): the point of the cubic Bezier curve at t (0 to 1)"},
    {"GetLinesIntersect",
     "(a, b, c, d, out): writes the crossing of the lines ab and cd into out; false for parallel lines"},
    {"GetOrthogonalPos", "(a, b, p): the foot of the perpendicular from p to the line through a and b"},
    {"MessageBoxW", "(text, style): shows a message box captioned \"Message\" and waits for it to close"},
    {"MessageBox", "(text, caption, style): shows a message box and waits for it to close"},
    {"MatrixInvert", "the inverse of a matrix"},
    {"MatrixScale", "(sx, sy): a scaling matrix"},
    {"MatrixTranslation", "(dx, dy): a moving matrix"},
    {"MatrixRotation", "(angle [, cx, cy]): a rotation by radians about the origin, or about (cx, cy)"},
    {"MatrixIdentity", "the identity matrix"},
    {"Poly4FromPoints", "a Poly4 with the four points as corners 0 to 3"},
    {"Poly4FromRect", "the Poly4 of a rectangle's corners, clockwise from the top left"},
    {"CalculateFloatVectorModule", "the length of a vector"},
    {"Poly4ConvertToAbsPos",
     "(polygon, (u, v)): the point of the polygon at (u, v), corners at (0, 0), (1, 0), (1, 1), (0, 1)"},
    {"Poly4ConvertToLocalPos", "(polygon, point): the (u, v) of a point within the polygon"},
    {"GetProxySettings",
     "fills a ProxySettings from the variable http_proxy; false when it is unset or names no usable HTTP proxy"},
    {"ShowColorDialog", "lets the player choose a colour in a modal window; the chosen one, or the one given when cancelled "
     "or when no window is on the screen (a headless run: it returns at once)"},
    {"GetCurrentDirectory SetCurrentDirectory", "the process's current folder"},
    {"Compress", "(source, destination): gzips a file; true on success"},
    {"Uncompress", "(source, destination): un-gzips a file (a file that is no gzip is copied); true on success"},
    {"SetNamedFullAccess", "does nothing here but log it: no file is ever opened to every user"},
    {"CalcFileCRC", "the CRC of a file (the CRC-32 polynomial from 0, not inverted at the end: not what zlib "
                    "gives), -1 when it cannot be read"},
    {"CheckExistPath", "true when the file or folder exists"},
    {"AppendPath", "(folder, relative path): the two joined, with . and .. resolved"},
    {"ShDeleteFile", "deletes a file, or a folder with everything in it, for good; true on success"},
    {"WriteFile",
     "(path, bytes, size, append) or (path, text, append, wide): writes a file (wide: UTF-16), creating its "
     "folders; true on success"},
    {"BitwiseXor BitwiseAnd BitwiseOr",
     "a ^ b, a & b or a | b of two signed 32-bit whole numbers (a number past 2147483647 is taken as 2147483647: write "
     "a mask with the top bit set as a negative number, 0x80000000 as -2147483648)"},
    {"StringCompare", "true when a sorts before b or equals it"},
    {"g_StringTable", "the process's string table"},
    {"g_StringTable.Instance", "the process's string table, loaded from properties/strings.xml"},
    {"CRefCountedObj", "the base of the engine's reference-counted objects (widgets, effects, quest nodes)"},
};

}  // namespace

// The order is: the std table first, then the global text functions, then the misc table, which is
// built whole and then registered under the root with RegisterUnderRoot.
void BindMiscApi(lua::CLua& host) {
  BindStdApi(host);
  host.RegisterNamespace(GlobalFunctions());

  auto* table = corvane::MakeNamespace("misc");
  table->Document(corvane::Docs(kMiscDocs));
  // The value types are added before the functions and classes that take or return them.
  AddMiscValueTypes(*table);
  AddFunctions(*table);
  table->AddClass(XmlWriterClass());
  table->AddClass(XmlElementClass());
  // CRefCountedObj is registered with no constructor and no methods; it serves as the base that
  // CBaseWidget names with Inherits.
  table->AddClass(new CustomClass<misc::CRefCountedObj>("CRefCountedObj"));
  table->AddClass(LocalStringClass());
  table->AddClass(StringTableClass());
  // g_StringTable is a namespace holding a single function, Instance, rather than a value, so
  // scripts get the table by calling that function.
  auto* singleton = corvane::MakeNamespace("g_StringTable");
  singleton->AddFunction(MakeFunction("Instance", &StringTableInstance));
  table->AddNamespace(singleton);
  table->AddClass(FileWatcherClass());
  // The anim namespace from MakeAnimNamespace is nested inside misc.
  table->AddNamespace(MakeAnimNamespace());
  RegisterUnderRoot(host, table);
}

}  // namespace tarn::bindings
