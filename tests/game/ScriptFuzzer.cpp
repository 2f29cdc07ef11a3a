#include "ScriptFuzzer.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "bindings/EngineApi.h"
#include "corvane/Convert.h"
#include "game/GameApi.h"
#include "graphics/Renderer.h"
#include "lua/Lua.h"
#include "platform/Switches.h"
#include "qe/QuestEngineApi.h"
#include "qe/minigames/MiniGamesApi.h"
#include "support/FakeHost.h"
#include "support/RecordingDevice.h"

extern "C" {
#include <lauxlib.h>
}

namespace tarn::fuzz {

namespace {

// What the fuzzer never calls, and why. Everything else that a host publishes is called.
// Names are full script names of functions and constructors, or "Class.method" for
// methods and properties (a method excluded on a class is excluded on its subclasses).
// The working folder of a run is a fresh temporary folder, and the saves and data
// folders point into it, so relative paths that scripts pass stay inside it; the
// fuzzer's own strings hold no absolute path and no "..".
const char* const kExcluded[] = {
    // Makes a Lua state per call, and with a true argument a file-watching thread; hosts
    // made and released by scripts are covered by the lifetime tests.
    "tarn.lua.CLua",
    // Network clients: they open connections.
    "tarn.gui.CreateHTTPClient",
    "tarn.gui.CWinHTTPClient",
    "tarn.gui.CBaseHTTPClient",
    "tarn.gui.CSocketHTTPClient",
    "tarn.gui.CSocketHTTPClientPtrT",
    "tarn.gui.CSMTPClient",
    "tarn.gui.CSMTPClientPtrT",
    // Ends the application.
    "tarn.core.CApplication.Shutdown",
    // Open windows or dialogs.
    "tarn.misc.MessageBox",
    "tarn.misc.MessageBoxW",
    "tarn.misc.ShowColorDialog",
    // Leave the temporary folder: the working folder moves, files are deleted.
    "tarn.misc.SetCurrentDirectory",
    "tarn.misc.ShDeleteFile",
    // Starts a file-watching thread per call.
    "tarn.misc.CFileWatcher",
    // Registers the whole script API into the host again on every call.
    "qe.StartLevel",
};

// Methods never called on any class: a modal loop blocks until the window closes.
const char* const kExcludedMethods[] = {"DoModal"};

// The host of a fuzz run: counts the errors it reports instead of showing them.
class QuietHost : public lua::CLua {
 public:
  using CLua::CLua;
  void Error(const char*, ...) override { ++errors; }
  std::uint64_t errors = 0;
};

void SplitSignature(std::string text, bool reversed, std::vector<std::string>& out) {
  std::size_t open = text.find('(');
  std::size_t close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close <= open) return;
  std::string inner = text.substr(open + 1, close - open - 1);
  std::size_t start = 0;
  while (start < inner.size()) {
    std::size_t comma = inner.find(", ", start);
    out.push_back(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 2;
  }
  if (reversed) std::reverse(out.begin(), out.end());
}

// Pushes a table of signatures, each a table of parameter type names.
void PushSignatures(corvane::CHost& host, lua_State* L, const std::vector<corvane::impl::Callable*>& overloads,
                    bool reversed) {
  lua_createtable(L, static_cast<int>(overloads.size()), 0);
  int n = 0;
  for (corvane::impl::Callable* overload : overloads) {
    std::string text;
    overload->Describe(host, text);
    std::vector<std::string> params;
    SplitSignature(text, reversed, params);
    lua_createtable(L, static_cast<int>(params.size()), 0);
    for (std::size_t i = 0; i < params.size(); ++i) {
      lua_pushstring(L, params[i].c_str());
      lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_rawseti(L, -2, ++n);
  }
}

void CollectClass(corvane::CHost& host, lua_State* L, corvane::impl::GenericClass& cls, int methods, int props,
                  int depth) {
  for (const auto& [name, set] : cls.GetMethods()) {
    lua_getfield(L, methods, name.c_str());
    bool known = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (known) continue;  // the derived class's own overloads hide the base's
    PushSignatures(host, L, set.overloads, false);
    lua_setfield(L, methods, name.c_str());
  }
  for (const auto& entry : cls.GetMembers()) {
    lua_pushboolean(L, 1);
    lua_setfield(L, props, entry.first.c_str());
  }
  if (depth > 16) return;
  for (const auto& entry : cls.GetBases()) {
    if (corvane::impl::GenericClass* base = entry.second->GetTargetGenericClass(host)) {
      CollectClass(host, L, *base, methods, props, depth + 1);
    }
  }
}

// __fuzz_api(): { functions = { [name] = signatures }, classes = { [name] = { ctors =
// signatures, methods = { [name] = signatures }, props = { [name] = true } } }, excluded = { [name] = true } }
int FuzzApi(lua_State* L) {
  corvane::CHost* host = corvane::GetHost(L);
  lua_newtable(L);
  lua_newtable(L);
  for (const auto& [name, overloads] : host->GetFunctions()) {
    PushSignatures(*host, L, overloads, false);
    lua_setfield(L, -2, name.c_str());
  }
  lua_setfield(L, -2, "functions");
  lua_newtable(L);
  for (const auto& [name, cls] : host->GetClasses()) {
    lua_newtable(L);
    PushSignatures(*host, L, cls->GetConstructors(), true);
    lua_setfield(L, -2, "ctors");
    lua_newtable(L);
    int methods = lua_gettop(L);
    lua_newtable(L);
    int props = lua_gettop(L);
    CollectClass(*host, L, *cls, methods, props, 0);
    lua_setfield(L, -3, "props");
    lua_setfield(L, -2, "methods");
    lua_setfield(L, -2, name.c_str());
  }
  lua_setfield(L, -2, "classes");
  lua_newtable(L);
  for (const char* name : kExcluded) {
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, name);
  }
  // A long run may pass over names whose fault is known and being mended elsewhere:
  // TARN_FUZZ_EXCLUDE holds more names, separated by commas.
  if (const char* more = tarn::platform::ReadSwitch(tarn::platform::Switch::FuzzExclude)) {
    std::string names = more;
    for (std::size_t start = 0; start <= names.size();) {
      std::size_t comma = std::min(names.find(',', start), names.size());
      if (comma > start) {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, names.substr(start, comma - start).c_str());
      }
      start = comma + 1;
    }
  }
  lua_setfield(L, -2, "excluded");
  lua_newtable(L);
  for (const char* name : kExcludedMethods) {
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, name);
  }
  lua_setfield(L, -2, "excludedMethods");
  return 1;
}

// The driver: a deterministic generator of calls (Park-Miller numbers, sorted names).
const char* const kDriver = R"LUA(
local api = __fuzz_api()
local seeds = __fuzz_seeds or {}
local state = 1
local function Rand(n) state = (state * 16807) % 2147483647 return state % n end
local function Pick(list) return list[Rand(#list) + 1] end
local function Sorted(t) local k = {} for name in pairs(t) do k[#k + 1] = name end table.sort(k) return k end

local function Resolve(name)
  local value = _G
  for part in string.gmatch(name, '[^%.]+') do
    if type(value) ~= 'table' then return nil end
    value = rawget(value, part)
  end
  return value
end

local function Excluded(name)
  if api.excluded[name] then return true end
  local prefix = name
  while true do
    prefix = string.match(prefix, '^(.*)%.[^%.]+$')
    if not prefix then return false end
    if api.excluded[prefix] then return true end
  end
end

local functions = {}
for _, name in ipairs(Sorted(api.functions)) do
  local fn = Resolve(name)
  if type(fn) == 'function' and not Excluded(name) then functions[#functions + 1] = {name, fn, api.functions[name]} end
end
local constructors = {}
for _, name in ipairs(Sorted(api.classes)) do
  local cls = api.classes[name]
  cls.methodNames, cls.propNames = {}, Sorted(cls.props)
  for _, m in ipairs(Sorted(cls.methods)) do
    if not Excluded(name .. '.' .. m) and not api.excludedMethods[m] then cls.methodNames[#cls.methodNames + 1] = m end
  end
  local table_ = Resolve(name)
  if #cls.ctors > 0 and type(table_) == 'table' and not Excluded(name) then
    constructors[#constructors + 1] = {name, table_, cls.ctors}
  end
end

local numbers = {0, 1, -1, 2, 3, 7, 10, 100, 255, 256, 1000, 65535, -65536, 2147483647, -2147483648,
  4294967296, 2^53, 1e308, -1e308, 1/0, -1/0, 0/0, 0.5, -0.5, 1e-300}
local strings = {'', 'a', 'main', 'qe_level', 'fuzz', 'id', 'x.y', 'none.png', 'data/none.xml', 'sound',
  string.rep('w', 300), '%s%d%n%%', 'a\0b', '\195\156\226\130\172\240\159\152\128', '\255\254', 'true', '-1', '1e309',
  'scene', 'object', 'level', 'settings', 'Records', '<x a="1"/>', 'return 1', 'Init'}
local pool, byType = {}, {}
local seedValues = {}
for _, v in ipairs(seeds) do seedValues[#seedValues + 1] = v end

local function Keep(v)
  if type(v) ~= 'userdata' then return end
  local t = __get_type(v)
  if #pool < 300 then pool[#pool + 1] = v else pool[Rand(#pool) + 1] = v end
  local list = byType[t]
  if not list then list = {} byType[t] = list end
  if #list < 6 then list[#list + 1] = v else list[Rand(#list) + 1] = v end
end
local function Forget()
  pool, byType = {}, {}
  for _, v in ipairs(seedValues) do Keep(v) end
  collectgarbage('collect')
end

local Value, Argument
function Value(depth)
  local r = Rand(100)
  if r < 10 then return nil
  elseif r < 32 then return Pick(numbers)
  elseif r < 50 then return Pick(strings)
  elseif r < 55 then return Rand(2) == 0
  elseif r < 59 then
    local t = {}
    if depth < 2 then for i = 1, Rand(3) do t[i] = Value(depth + 1) end end
    return t
  elseif r < 61 then return function() return Value(2) end
  elseif #pool > 0 then return pool[Rand(#pool) + 1]
  else return Pick(numbers) end
end

local function ClassOf(param)
  local name = string.gsub(param, '^const ', '')
  name = string.gsub(name, '[%*&]+$', '')
  return name
end

local Construct
function Argument(param, depth)
  if Rand(100) < 8 then return Value(depth) end
  if param == 'int' or param == 'unsigned' or param == 'float' or param == 'double' then
    return Rand(3) == 0 and Pick(numbers) or Rand(8)
  elseif param == 'bool' then return Rand(2) == 0
  elseif param == 'const char*' or param == 'const wchar_t*' then return Rand(10) == 0 and nil or Pick(strings)
  elseif param == 'char' or param == 'wchar_t' then return Pick({'a', ' ', '\195\156', '0'})
  end
  local name = ClassOf(param)
  if string.find(name, 'string', 1, true) and Rand(4) > 0 then return Pick(strings) end
  local list = byType[name]
  if list and Rand(5) > 0 then return list[Rand(#list) + 1] end
  if string.sub(param, -1) == '*' and Rand(4) == 0 then return nil end
  return Construct(name, depth + 1)
end

local calls = 0
local function Call(fn, params, depth)
  local args = {}
  local n = #params
  local shape = Rand(100)
  if shape < 5 then n = math.max(0, n - 1) elseif shape < 8 then n = n + 1 end
  for i = 1, n do
    if params[i] then args[i] = Argument(params[i], depth) else args[i] = Value(depth) end
  end
  calls = calls + 1
  local results = {pcall(fn, unpack(args, 1, n))}
  if results[1] then for i = 2, #results do Keep(results[i]) end end
  return results[1] and results[2]
end

function Construct(name, depth)
  local cls = api.classes[name]
  if depth > 3 or not cls or #cls.ctors == 0 or Excluded(name) then return Value(depth) end
  local class = Resolve(name)
  if type(class) ~= 'table' then return Value(depth) end
  return Call(class, Pick(cls.ctors), depth)
end

local function CallMethod(object)
  local cls = api.classes[__get_type(object)]
  if not cls then return end
  local r = Rand(100)
  if r < 85 and #cls.methodNames > 0 then
    local name = Pick(cls.methodNames)
    local ok, method = pcall(function() return object[name] end)
    if ok and type(method) == 'function' then
      local sigs = cls.methods[name]
      Call(method, Pick(sigs) or {}, 0)
    end
  elseif #cls.propNames > 0 then
    local name = Pick(cls.propNames)
    calls = calls + 1
    if Rand(2) == 0 then
      local ok, v = pcall(function() return object[name] end)
      if ok then Keep(v) end
    else
      pcall(function() object[name] = Value(0) end)
    end
  end
end

local function Operate(a, b)
  calls = calls + 1
  local r = Rand(8)
  pcall(function()
    if r == 0 then return tostring(a) elseif r == 1 then return a == b elseif r == 2 then return a + b
    elseif r == 3 then return a * b elseif r == 4 then return a < b elseif r == 5 then return -a
    elseif r == 6 then return a .. b else return __cast(a, __get_type(b)) end
  end)
end

function __fuzz_run(seed, count)
  state = seed % 2147483646 + 1
  calls = 0
  Forget()
  while calls < count do
    local r = Rand(1000)
    if r < 250 and #functions > 0 then
      local f = Pick(functions)
      Call(f[2], Pick(f[3]) or {}, 0)
    elseif r < 400 and #constructors > 0 then
      local c = Pick(constructors)
      Call(c[2], Pick(c[3]), 0)
    elseif r < 930 and #pool > 0 then
      CallMethod(pool[Rand(#pool) + 1])
    elseif r < 980 and #pool > 0 then
      Operate(pool[Rand(#pool) + 1], Rand(2) == 0 and pool[Rand(#pool) + 1] or Value(0))
    elseif r < 990 then
      pool[Rand(#pool + 1)] = nil
      collectgarbage('step', 20)
    elseif r < 992 then
      Forget()
    else
      calls = calls + 1
    end
  end
  Forget()
  return calls
end

function __fuzz_list()
  local out = {}
  for _, f in ipairs(functions) do out[#out + 1] = f[1] end
  for _, c in ipairs(constructors) do out[#out + 1] = c[1] .. '()' end
  for _, name in ipairs(Sorted(api.classes)) do
    for _, m in ipairs(api.classes[name].methodNames) do out[#out + 1] = name .. '.' .. m end
    for _, p in ipairs(api.classes[name].propNames) do out[#out + 1] = name .. '.' .. p .. ' (property)' end
  end
  return table.concat(out, '\n')
end
)LUA";

// A new folder of a name no other run has: a folder named after the process could be taken
// by a file that an earlier run's scripts wrote beside its own folder.
std::filesystem::path MakeScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarn_script_fuzz_XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    throw std::filesystem::filesystem_error("cannot make a scratch folder", pattern,
                                            std::error_code(errno, std::generic_category()));
  }
  return pattern;
}

}  // namespace

struct CScriptFuzzer::State {
  std::filesystem::path scratch;
  std::filesystem::path previousFolder;
  std::unique_ptr<core::CApplication> app;
  graphics::test::FakeHost graphicsHost;
  graphics::test::RecordingDevice device;
  std::unique_ptr<graphics::CRenderer> renderer;
  std::unique_ptr<QuietHost> main;
  std::unique_ptr<QuietHost> level;
};

CScriptFuzzer::CScriptFuzzer() : m_State(std::make_unique<State>()) {
  State& s = *m_State;
  // Scripts make paths by appending to the working folder's name (its path, as the saves
  // folder gives it, and a text): those land beside it, in the scratch folder, and go with it.
  s.scratch = MakeScratchFolder();
  const std::filesystem::path folder = s.scratch / "work";
  std::filesystem::create_directory(folder);
  s.previousFolder = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  s.app = std::make_unique<core::CApplication>();
  s.renderer = std::make_unique<graphics::CRenderer>(s.graphicsHost);
  s.renderer->GetBatch().SetDevice(&s.device);
  s.renderer->GetBatch().Reset();

  s.main = std::make_unique<QuietHost>(L"main", false);
  bindings::BindEngineApi(*s.main);
  game::BindGameApi(*s.main);
  qe::BindQuestEngineApi(*s.main);
  s.level = std::make_unique<QuietHost>(L"qe_level", false);
  bindings::BindEngineApi(*s.level);
  qe::BindQuestEngineApi(*s.level);
  tminigames::BindMiniGamesApi(*s.level);
  for (QuietHost* host : {s.main.get(), s.level.get()}) {
    lua_State* L = host->GetLuaState();
    lua_register(L, "__fuzz_api", &FuzzApi);
    lua_newtable(L);
    corvane::impl::PushValue<graphics::CRenderer*>(*host, L, s.renderer.get());
    lua_rawseti(L, -2, 1);
    corvane::impl::PushValue<core::CApplication*>(*host, L, s.app.get());
    lua_rawseti(L, -2, 2);
    lua_setglobal(L, "__fuzz_seeds");
    host->Run(kDriver);
  }
}

CScriptFuzzer::~CScriptFuzzer() {
  State& s = *m_State;
  s.level.reset();
  s.main.reset();
  s.renderer->GetBatch().SetDevice(nullptr);
  s.renderer.reset();
  s.app.reset();
  std::filesystem::current_path(s.previousFolder);
  std::error_code ignored;
  std::filesystem::remove_all(s.scratch, ignored);
}

FuzzReport CScriptFuzzer::Run(std::uint32_t seed, std::uint64_t calls, std::FILE* progress) {
  FuzzReport report;
  const std::uint64_t slice = 2000;
  std::uint32_t round = 0;
  std::uint64_t nextProgress = 10000;
  while (report.calls < calls) {
    QuietHost& host = round % 2 == 0 ? *m_State->main : *m_State->level;
    std::uint64_t errorsBefore = host.errors;
    lua_State* L = host.GetLuaState();
    lua_getglobal(L, "__fuzz_run");
    lua_pushnumber(L, static_cast<double>(seed) * 7919.0 + round);
    lua_pushnumber(L, static_cast<double>(std::min(slice, calls - report.calls)));
    if (lua_pcall(L, 2, 1, 0) == 0) {
      report.calls += static_cast<std::uint64_t>(lua_tonumber(L, -1));
    } else {
      report.calls += slice;  // the driver itself failed; counted so a run always ends
    }
    lua_pop(L, 1);
    report.errors += host.errors - errorsBefore;
    ++round;
    if (progress && report.calls >= nextProgress) {
      nextProgress = report.calls + 10000;
      std::fprintf(progress, "%llu calls, %llu reported errors\n", static_cast<unsigned long long>(report.calls),
                   static_cast<unsigned long long>(report.errors));
      std::fflush(progress);
    }
  }
  return report;
}

std::string CScriptFuzzer::ListApi() {
  std::string out;
  for (QuietHost* host : {m_State->main.get(), m_State->level.get()}) {
    lua_State* L = host->GetLuaState();
    lua_getglobal(L, "__fuzz_list");
    if (lua_pcall(L, 0, 1, 0) == 0 && lua_isstring(L, -1)) out += lua_tostring(L, -1);
    lua_pop(L, 1);
    out += "\n";
  }
  return out;
}

}  // namespace tarn::fuzz
