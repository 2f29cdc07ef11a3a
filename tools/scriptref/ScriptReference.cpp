#include "ScriptReference.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "app/Application.h"
#include "bindings/EngineApi.h"
#include "corvane/Host.h"
#include "game/GameApi.h"
#include "lua/Lua.h"
#include "qe/QuestEngineApi.h"

extern "C" {
#include <lauxlib.h>
#include <lfs.h>
#include <lua.h>
#include <lualib.h>
}

namespace scriptref {

const char* const kRemakeCommand = "cmake --build build/release --target script_api_reference";

namespace {

using corvane::impl::Callable;
using corvane::impl::GenericClass;

constexpr const char* kClassTag = "__CORVANE_LUANAMESPACEDESCRIPTIONTAG";

enum class Kind { Table, Class, Function, Constant, Constructor, Property, Method, Operator };

// One published name and the forms in which the hosts publish it (a signature per overload, a
// value, a type), each with the hosts that publish it (bit i: host i).
struct Item {
  Kind kind = Kind::Table;
  std::string owner;  // the table or class it belongs to ("" for a global)
  std::string name;   // its own name (a table or class: its full name)
  unsigned hosts = 0;
  std::map<std::string, unsigned> forms;
  std::set<std::string> bases;
  std::set<std::string> holds;
  bool hasTable = true;
  std::string doc;
};

std::string Join(const std::string& scope, const std::string& name) {
  if (scope.empty()) return name;
  return name.empty() ? scope : scope + "." + name;
}

// A line of the reference and how specific its source is: a namespace's line beats a class's,
// which beats the line a generic binding gives every class it makes.
struct DocLine {
  const char* text;
  int rank;
  bool used = false;
};

class Collector {
 public:
  void Add(tarn::lua::CLua& host, unsigned bit, const std::set<std::string>& baseline) {
    m_Host = &host;
    m_Bit = bit;
    lua_State* L = host.GetLuaState();
    CollectDocs(host);
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX)) {
      if (lua_type(L, -2) == LUA_TSTRING && !baseline.count(lua_tostring(L, -2))) {
        const std::string name = lua_tostring(L, -2);
        if (name.find("CORVANE") != std::string::npos) {
          AddConstant("", name, lua_typename(L, lua_type(L, -1)));  // storage, not walked
        } else {
          AddValue(L, "", name);
        }
      }
      lua_pop(L, 1);
    }
    for (const auto& [name, cls] : host.GetClasses()) {
      if (!cls->HasTable()) AddClass(*cls);
    }
  }

  std::map<std::pair<std::string, Kind>, Item>& Items() { return m_Items; }

  // Gives every item its line; reports the names without one and the lines without a name.
  void Resolve(std::vector<std::string>& problems) {
    for (auto& [key, item] : m_Items) {
      std::string full = key.first;
      if (item.kind == Kind::Constructor) full = item.owner + ".()";
      auto it = m_Docs.find(full);
      if (it == m_Docs.end()) {
        problems.push_back("no line of the reference for " + KindWord(item.kind) + " " + key.first);
        continue;
      }
      it->second.used = true;
      item.doc = it->second.text;
    }
    for (const auto& [name, line] : m_Docs) {
      if (!line.used) problems.push_back("a line of the reference for \"" + name + "\", which no host publishes");
    }
    problems.insert(problems.end(), m_Conflicts.begin(), m_Conflicts.end());
  }

  static std::string KindWord(Kind kind) {
    static const char* const kWords[] = {"table",       "class",    "function", "constant",
                                         "constructor", "property", "method",   "operator"};
    return kWords[static_cast<int>(kind)];
  }

 private:
  Item& Get(Kind kind, const std::string& owner, const std::string& name) {
    const std::string full = kind == Kind::Table || kind == Kind::Class ? name : Join(owner, name);
    Item& item = m_Items[{full, kind}];
    item.kind = kind;
    item.owner = owner;
    item.name = name;
    item.hosts |= m_Bit;
    return item;
  }
  void AddForm(Item& item, const std::string& form) { item.forms[form] |= m_Bit; }

  void AddDocs(const std::string& scope, corvane::DocSpan docs, int rank) {
    if (docs.generic) rank = 0;
    for (std::size_t i = 0; i < docs.count; ++i) {
      std::istringstream names(docs.first[i].names);
      std::vector<std::string> split{std::istream_iterator<std::string>(names), {}};
      if (split.empty()) split.emplace_back();  // the class or table itself
      for (const std::string& name : split) AddDoc(Join(scope, name), docs.first[i].text, rank);
    }
  }
  void AddDoc(const std::string& full, const char* text, int rank) {
    auto [it, added] = m_Docs.try_emplace(full, DocLine{text, rank});
    if (added || it->second.rank > rank) return;
    if (it->second.rank < rank) {
      it->second = DocLine{text, rank};
    } else if (std::strcmp(it->second.text, text) != 0) {
      m_Conflicts.insert("two different lines of the reference for \"" + full + "\"");
    }
  }
  void CollectDocs(tarn::lua::CLua& host) {
    for (const auto& [name, cls] : host.GetClasses()) {
      for (const corvane::DocSpan& docs : cls->GetDocs()) AddDocs(name, docs, 1);
    }
    for (const corvane::ScopedDocs& scoped : host.GetNamespaceDocs()) AddDocs(scoped.scope, scoped.docs, 2);
  }

  // The value on the stack top, published under name in the table owner.
  void AddValue(lua_State* L, const std::string& owner, const std::string& name) {
    const std::string full = Join(owner, name);
    if (lua_istable(L, -1)) {
      AddTable(L, full);
    } else if (lua_isfunction(L, -1)) {
      Item& item = Get(Kind::Function, owner, name);
      const auto* overloads = m_Host->FindFunctions(full);
      if (!overloads) AddForm(item, name + "(...)");
      for (const Callable* function : overloads ? *overloads : std::vector<Callable*>()) {
        AddForm(item, Signature(*function, full));
      }
    } else {
      AddConstant(owner, name, ValueText(L, -1));
    }
  }

  void AddConstant(const std::string& owner, const std::string& name, const std::string& value) {
    AddForm(Get(Kind::Constant, owner, name), value);
  }

  std::string ValueText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) {
      std::ostringstream text;
      text.precision(15);
      text << lua_tonumber(L, index);
      return text.str();
    }
    if (const auto* holder = corvane::impl::ToHolder(L, index)) return holder->cls->GetFullName();
    return lua_typename(L, lua_type(L, index));
  }

  void AddTable(lua_State* L, const std::string& full) {
    lua_pushstring(L, kClassTag);
    lua_rawget(L, -2);
    GenericClass* cls = lua_isstring(L, -1) ? m_Host->FindClassByName(lua_tostring(L, -1)) : nullptr;
    lua_pop(L, 1);
    if (cls) {
      AddClass(*cls);
    } else {
      Get(Kind::Table, "", full);
    }
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      if (lua_type(L, -2) == LUA_TSTRING && std::strcmp(lua_tostring(L, -2), kClassTag) != 0 &&
          (!cls || lua_istable(L, -1) || lua_isfunction(L, -1))) {
        AddValue(L, full, lua_tostring(L, -2));  // a class table's constants come from its description
      }
      lua_pop(L, 1);
    }
  }

  void AddClass(GenericClass& cls) {
    const std::string& full = cls.GetFullName();
    Item& item = Get(Kind::Class, "", full);
    item.hasTable = cls.HasTable();
    for (const auto& [type, adapter] : cls.GetBases()) {
      GenericClass* target = adapter->GetTargetGenericClass(*m_Host);
      if (target) (adapter->Holds() ? item.holds : item.bases).insert(target->GetFullName());
    }
    for (const Callable* ctor : cls.GetConstructors()) {
      AddForm(Get(Kind::Constructor, full, "()"), Signature(*ctor, full, false));
    }
    lua_State* L = m_Host->GetLuaState();
    for (const auto& [name, constant] : cls.GetConstants()) {
      constant->Push(*m_Host, L);
      AddConstant(full, name, ValueText(L, -1));
      lua_pop(L, 1);
    }
    for (const auto& [name, member] : cls.GetMembers()) {
      std::string type;
      member->DescribeForScripts(*m_Host, type);
      AddForm(Get(Kind::Property, full, name), name + ": " + type + (member->IsWritable() ? "" : " (read-only)"));
    }
    for (const auto& [name, set] : cls.GetMethods()) {
      Item& method = Get(Kind::Method, full, name);
      for (const Callable* overload : set.overloads) {
        AddForm(method, Signature(*overload, name) + (overload->IsConst() ? " [const]" : ""));
      }
    }
    for (int code = 0; code < corvane::impl::OperatorCount; ++code) {
      const corvane::impl::MethodSet* set = cls.FindOperator(code);
      if (!set) continue;
      Item& op = Get(Kind::Operator, full, set->name);
      for (const Callable* overload : set->overloads) AddForm(op, OperatorForm(*overload, code, full));
    }
  }

  std::string Signature(const Callable& callable, const std::string& name, bool withResult = true) {
    std::string args;
    std::string result;
    callable.DescribeForScripts(*m_Host, args, result);
    return name + "(" + args + ")" + (result.empty() || !withResult ? "" : " → " + result);
  }

  // An operator as the expression a script writes: the object is the left operand of an
  // operator bound from a member function.
  std::string OperatorForm(const Callable& op, int code, const std::string& cls) {
    std::vector<std::string> operands;
    if (op.SelfOnStack()) operands.push_back(cls);
    std::string result;
    if (const corvane::impl::ScriptSignature* signature = op.GetScriptSignature()) {
      for (int i = 0; i < signature->count; ++i) signature->params[i](*m_Host, operands.emplace_back());
      signature->result(*m_Host, result);
    }
    static const char* const kSymbols[] = {"+", "-", "*", "/", "%", "-", "==", "<", "<=", "", "..", ""};
    std::string form;
    if (code == corvane::impl::OperatorToString && operands.size() == 1) {
      form = "tostring(" + operands[0] + ")";
    } else if (code == corvane::impl::OperatorUnm && operands.size() == 1) {
      form = "-" + operands[0];
    } else if (operands.size() == 2 && *kSymbols[code]) {
      form = operands[0] + " " + kSymbols[code] + " " + operands[1];
    } else {
      form = corvane::impl::MetamethodName(code);
      for (std::size_t i = 0; i < operands.size(); ++i) form += (i ? ", " : "(") + operands[i];
      form += operands.empty() ? "()" : ")";
    }
    return result.empty() ? form : form + " → " + result;
  }

  tarn::lua::CLua* m_Host = nullptr;
  unsigned m_Bit = 0;
  std::map<std::pair<std::string, Kind>, Item> m_Items;
  std::map<std::string, DocLine> m_Docs;
  std::set<std::string> m_Conflicts;
};

// The globals of a Lua state with what every host opens before the binding library adds its
// own: the standard libraries and LuaFileSystem.
std::set<std::string> BaselineGlobals() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_pushcfunction(L, &luaopen_lfs);
  lua_call(L, 0, 0);
  std::set<std::string> names;
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX)) {
    if (lua_type(L, -2) == LUA_TSTRING) names.insert(lua_tostring(L, -2));
    lua_pop(L, 1);
  }
  lua_close(L);
  return names;
}

// A line of the reference as Markdown text: underscores and stars stay what they are.
std::string MarkdownText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '_' || c == '*') out += '\\';
    out += c;
  }
  return out;
}

// A line of the reference as a paragraph of its own: a capital and a full stop.
std::string Paragraph(const std::string& text) {
  std::string out = MarkdownText(text);
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out.empty() || out.back() == '.' ? out : out + ".";
}

// Bytes that are no UTF-8 (a name published with a byte of another code page) as Lua's
// decimal escapes, so that the page stays valid text and shows what a script writes.
std::string ValidUtf8(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length =
        c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (valid) {
      out.append(text, i, length);
      i += length;
    } else {
      out += "\\" + std::to_string(c);
      ++i;
    }
  }
  return out;
}

// Writing the Markdown.
class Writer {
 public:
  Writer(const std::vector<DescribedHost>& hosts, std::map<std::pair<std::string, Kind>, Item>& items)
      : m_Hosts(hosts), m_All((1u << hosts.size()) - 1), m_Items(items) {
    for (auto& [key, item] : items) {
      if (item.kind == Kind::Table) m_Sections[SectionKey(key.first)];
    }
    m_Sections[SectionKey("")];
    for (auto& [key, item] : items) {
      if (item.kind == Kind::Table) continue;
      const bool isClass = item.kind == Kind::Class;
      const std::string section = SectionOf(isClass ? key.first : item.owner, isClass);
      Section& s = m_Sections[SectionKey(section)];
      if (item.kind == Kind::Class) {
        s.classes.push_back(&item);
      } else if (item.owner == section) {
        s.entries.push_back(&item);
      } else {
        m_Members[item.owner].push_back(&item);
      }
    }
  }

  std::string Write() {
    m_Out << kPreamble;
    m_Out << "## Contents\n\n";
    for (const auto& [key, section] : m_Sections) {
      m_Out << "- [" << Title(key.second) << "](#" << Slug(Title(key.second)) << ")";
      const char* separator = ": ";
      for (const Item* cls : section.classes) {
        m_Out << separator << "[" << ShortName(cls->name, key.second) << "](#" << Slug(cls->name) << ")";
        separator = ", ";
      }
      m_Out << "\n";
    }
    for (const auto& [key, section] : m_Sections) WriteSection(key.second, section);
    return ValidUtf8(m_Out.str());
  }

 private:
  struct Section {
    std::vector<Item*> entries;
    std::vector<Item*> classes;
  };
  using SectionKeyT = std::pair<int, std::string>;

  // The order of the tables: the globals, the engine's "tarn", "std", the quest engine's "qe"
  // and "tminigames", then the game's "game".
  static SectionKeyT SectionKey(const std::string& name) {
    static const char* const kRoots[] = {"tarn", "std", "qe", "tminigames", "game"};
    const std::string root = name.substr(0, name.find('.'));
    int rank = name.empty() ? 0 : 6;
    for (int i = 0; i < 5 && !name.empty(); ++i) {
      if (root == kRoots[i]) rank = i + 1;
    }
    return {rank, name};
  }
  static std::string Title(const std::string& name) { return name.empty() ? "Global functions and variables" : name; }

  // The nearest table (not a class) that holds name.
  std::string SectionOf(std::string name, bool isClass) const {
    if (!isClass && !m_Items.count({name, Kind::Class})) return name;
    while (!name.empty()) {
      const std::size_t dot = name.rfind('.');
      name = dot == std::string::npos ? "" : name.substr(0, dot);
      if (m_Items.count({name, Kind::Table})) return name;
    }
    return "";
  }

  static std::string ShortName(const std::string& name, const std::string& section) {
    return section.empty() || name.rfind(section + ".", 0) != 0 ? name : name.substr(section.size() + 1);
  }
  static std::string Slug(const std::string& title) {
    std::string slug;
    for (char c : title) {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
        slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else if (c == ' ') {
        slug += '-';
      }
    }
    return slug;
  }

  // What only some of the hosts publish is marked with their words, unless what holds it is
  // marked so already.
  std::string HostsNote(unsigned hosts, unsigned around) const {
    if (hosts == around) return "";
    std::string note;
    for (std::size_t i = 0; i < m_Hosts.size(); ++i) {
      if (hosts & (1u << i)) note += (note.empty() ? "" : ", ") + std::string(m_Hosts[i].only);
    }
    return " *(" + note + ")*";
  }

  void WriteSection(const std::string& name, const Section& section) {
    m_Out << "\n## " << Title(name) << "\n\n";
    auto table = m_Items.find({name, Kind::Table});
    const unsigned hosts = table == m_Items.end() ? m_All : table->second.hosts;
    if (table != m_Items.end()) m_Out << Paragraph(table->second.doc) << HostsNote(hosts, m_All) << "\n\n";
    WriteEntries(section.entries, Kind::Function, "Functions", hosts);
    WriteEntries(section.entries, Kind::Constant, "Constants and variables", hosts);
    for (const Item* cls : section.classes) WriteClass(*cls, hosts);
  }

  void WriteClass(const Item& cls, unsigned around) {
    m_Out << "\n### " << cls.name << "\n\n" << Paragraph(cls.doc) << HostsNote(cls.hosts, around) << "\n\n";
    std::vector<std::string> facts;
    if (!cls.hasTable) facts.push_back("no class table: scripts get its objects from calls");
    for (const std::string& base : cls.bases) facts.push_back("base `" + base + "`");
    for (const std::string& held : cls.holds) facts.push_back("holds a `" + held + "` and answers its methods");
    if (!facts.empty()) {
      std::string text;
      for (const std::string& fact : facts) text += (text.empty() ? "" : "; ") + fact;
      text[0] = static_cast<char>(std::toupper(text[0]));
      m_Out << text << ".\n\n";
    }
    const std::vector<Item*>& members = m_Members[cls.name];
    WriteEntries(members, Kind::Constructor, "Construction", cls.hosts);
    WriteEntries(members, Kind::Constant, "Constants (fields of the class table)", cls.hosts);
    WriteEntries(members, Kind::Property, "Properties", cls.hosts);
    WriteEntries(members, Kind::Method, "Methods", cls.hosts);
    WriteEntries(members, Kind::Operator, "Operators", cls.hosts);
    WriteEntries(members, Kind::Function, "Functions of the class table", cls.hosts);
  }

  void WriteEntries(const std::vector<Item*>& entries, Kind kind, const char* heading, unsigned around) {
    if (kind == Kind::Constant) return WriteConstants(entries, heading, around);
    bool first = true;
    for (const Item* item : entries) {
      if (item->kind != kind) continue;
      if (first) m_Out << heading << ":\n\n";
      first = false;
      WriteEntry(*item, around);
    }
    if (!first) m_Out << "\n";
  }

  // Constants that share their line are given on one line; a family of names (one first word)
  // stays together, in the order of its values.
  void WriteConstants(const std::vector<Item*>& entries, const char* heading, unsigned around) {
    std::vector<const Item*> constants;
    for (const Item* item : entries) {
      if (item->kind == Kind::Constant) constants.push_back(item);
    }
    if (constants.empty()) return;
    const auto value = [](const Item* item) {
      return item->forms.empty() ? std::string() : item->forms.begin()->first;
    };
    const auto number = [&](const Item* item) { return std::strtod(value(item).c_str(), nullptr); };
    // The first word of a name ("Flag" of "FlagHidden"), so that a family stays together.
    const auto stem = [](const Item* item) {
      std::size_t end = 1;
      while (end < item->name.size() && !std::isupper(static_cast<unsigned char>(item->name[end]))) ++end;
      return item->name.substr(0, end);
    };
    std::stable_sort(constants.begin(), constants.end(), [&](const Item* a, const Item* b) {
      return std::make_pair(stem(a), number(a)) < std::make_pair(stem(b), number(b));
    });
    m_Out << heading << ":\n\n";
    std::set<std::string> written;
    for (const Item* item : constants) {
      if (!written.insert(item->doc + '\0' + std::to_string(item->hosts)).second) continue;
      std::vector<const Item*> group;
      for (const Item* other : constants) {
        if (other->doc == item->doc && other->hosts == item->hosts) group.push_back(other);
      }
      std::stable_sort(group.begin(), group.end(), [&](const Item* a, const Item* b) { return number(a) < number(b); });
      std::string names;
      for (const Item* other : group) {
        names += (names.empty() ? "" : ", ") + ("`" + other->name + "` = " + value(other));
      }
      m_Out << "- " << names << " — " << MarkdownText(item->doc) << HostsNote(item->hosts, around) << "\n";
    }
    m_Out << "\n";
  }

  void WriteEntry(const Item& item, unsigned around) {
    const std::string note = HostsNote(item.hosts, around);
    const std::string doc = MarkdownText(item.doc);
    if (item.forms.size() == 1) {
      const auto& [form, hosts] = *item.forms.begin();
      m_Out << "- `" << form << "` — " << doc << note << "\n";
      return;
    }
    m_Out << "- `" << (item.kind == Kind::Constructor ? item.owner : item.name) << "` — " << doc << note << "\n";
    for (const auto& [form, hosts] : item.forms) {
      m_Out << "  - `" << form << "`" << HostsNote(hosts, item.hosts) << "\n";
    }
  }

  static const char* const kPreamble;

  const std::vector<DescribedHost>& m_Hosts;
  unsigned m_All;
  std::map<std::pair<std::string, Kind>, Item>& m_Items;
  std::map<SectionKeyT, Section> m_Sections;
  std::map<std::string, std::vector<Item*>> m_Members;
  std::ostringstream m_Out;
};

const char* const Writer::kPreamble =
    "# Script API reference\n"
    "\n"
    "<!-- Made by tools/scriptref from what the game's Lua hosts publish; do not edit by hand.\n"
    "     Remake it with: cmake --build build/release --target script_api_reference -->\n"
    "\n"
    "Every table, class, function, method, property, operator and constant that the engine, the\n"
    "quest engine and the game publish to the scripts, read from the Lua hosts as the game\n"
    "registers them: the host \"main\" that runs `scripts/main.lua`, and a level host (\"qe_level\")\n"
    "as `qe.StartLevel` prepares it, with the game's classes that `__QEBindGame` gives it. What\n"
    "only one kind of host has is marked *(host \"main\" only)* or *(level hosts only)*.\n"
    "How to write a game with these is in [authoring.md](authoring.md); how long a script's\n"
    "handles of native objects live is in [script-binding.md](script-binding.md).\n"
    "\n"
    "How to read it:\n"
    "\n"
    "- Methods are called with a dot: `label.SetText(\"Hello\")`, not `label:SetText(...)`.\n"
    "- Types are what a script passes and gets: `number`, `boolean`, `string`, `character` (a\n"
    "  string of one character), or a class by its full name. `?` after a type: nil is taken\n"
    "  as well (no object), or given back when there is none. A `string` parameter also takes\n"
    "  a `std.string` or `std.wstring` object of its own kind (narrow or wide); a `string?`\n"
    "  parameter takes only a Lua string or nil: pass `tostring(x)` for an object.\n"
    "- Texts come back as `std.string` or `std.wstring` objects: `tostring(x)` gives the Lua\n"
    "  string, and `..` works with Lua strings on either side, giving an object again; `==` is\n"
    "  true only between two such objects, never with a Lua string, so compare\n"
    "  `tostring(x) == \"text\"`.\n"
    "- Several lines under one name are its overloads: the call picks the one whose arguments\n"
    "  convert best (a number picks a number parameter, a string a string parameter).\n"
    "- `[const]`: the method can be called on an object that was given out as `const`; a\n"
    "  method without it cannot. `const` before a result type: that object is given out so.\n"
    "- `→ T`: the result. An object given back by value belongs to the script; one given back\n"
    "  by reference or pointer still belongs to the engine, and this list does not tell them\n"
    "  apart: `GetSize()` and `GetOffset()` give the widget's own vector, which follows its later\n"
    "  changes. Copy one to keep the value (`tarn.misc.FloatVector(w.GetSize())`);\n"
    "  `__get_typeex(x)` ends in \" owned\" for an object the script owns.\n"
    "- A class `XPtrT` beside a class `X` is its holder: `XPtrT(x)` takes over a new object `x`\n"
    "  and keeps it alive, and a holder answers every method of `X`. Methods that keep a child\n"
    "  (`AddWidget`, `InsertObject`, ...) take holders.\n"
    "- Constants of a class are fields of its class table (`tarn.gui.CBaseWidget.FlagHidden`);\n"
    "  an object reads them too, and a class table also holds the constants of its bases.\n"
    "- A class table is called to make an object (`tarn.misc.FloatVector(1, 2)`), when the\n"
    "  class lists its construction.\n"
    "\n";

}  // namespace

Reference Describe(const std::vector<DescribedHost>& hosts) {
  const std::set<std::string> baseline = BaselineGlobals();
  Collector collector;
  for (std::size_t i = 0; i < hosts.size(); ++i) collector.Add(*hosts[i].host, 1u << i, baseline);
  Reference reference;
  collector.Resolve(reference.problems);
  reference.text = Writer(hosts, collector.Items()).Write();
  return reference;
}

Reference DescribeGameHosts() {
  tarn::core::CApplication application;  // what the constant g_Application publishes
  tarn::lua::CLua main(L"main", false);
  tarn::bindings::BindEngineApi(main);
  game::BindGameApi(main);
  qe::BindQuestEngineApi(main);
  tarn::lua::CLua level(L"qe_level", false);
  qe::BindLevelHostApis(level);
  game::BindGameToHost(level);
  return Describe({{&main, "host \"main\" only"}, {&level, "level hosts only"}});
}

}  // namespace scriptref
