#pragma once
// The engine's script host: one Lua state with the standard libraries and LuaFileSystem,
// the binding host that publishes native classes into it, script loading, error
// reporting, reloading of changed scripts, and a process-wide registry by id.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "corvane/Host.h"
#include "lua/CallLuaFunction.h"

namespace tarn::misc {
class CFileWatcher;
}

namespace tarn::lua {

class CLua;

// A liveness handle: reads null once its host is destroyed. Whatever remembers a host
// holds one of these rather than a raw pointer.
class CLuaRef {
 public:
  CLuaRef() = default;
  CLua* Get() const { return m_Cell ? *m_Cell : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  friend class CLua;
  explicit CLuaRef(std::shared_ptr<CLua*> cell) : m_Cell(std::move(cell)) {}
  std::shared_ptr<CLua*> m_Cell;
};

class CLua : public corvane::CHost {
 public:
  CLua(const std::wstring& id, bool watchFiles);
  // With a watcher of the caller's choice (tests step its clock by hand).
  CLua(const std::wstring& id, std::shared_ptr<misc::CFileWatcher> watcher);
  ~CLua() override;

  // The host registered under the id, or null. A host is registered when it is made while no
  // host holds its id; when any host of the id goes, so does the entry, and GetLua gives null
  // until a host of that id is made again (even while another of the id still lives).
  static CLua* GetLua(const std::wstring& id);

  void LoadScript(const std::wstring& path);
  bool Run(const std::string& text);
  // Errors of the text, now or when a function it defines runs later, name chunkName
  // (Lua's form: "=NAME" as it stands, "@PATH" a file) and the line in the text.
  bool Run(const std::string& text, const std::string& chunkName);
  bool Run(const std::wstring& text);
  void CheckFileChanges();
  const std::wstring& GetId() const { return m_Id; }
  lua_State* GetState() const { return m_State; }
  CLuaRef GetRef() const { return CLuaRef(m_Self); }
  // True the first time an API of this name is published into this host: publishing one
  // again would give every function a second, equal overload that no call could choose.
  bool FirstPublication(const std::string& api) { return m_Published.insert(api).second; }

  // Reports an error text through the program's one error sink (standard error, the "lua"
  // log channel, a "Lua Error!" box while a window is shown) and returns; never raises. Found
  // while a script runs, the text names the script's position and carries its traceback.
  void Error(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  void ReportRaised(const std::string& text) override;
  // Native code calls its hooks again and again (every frame, every click): a function this
  // host lacks is reported once per name.
  void ReportMissingFunction(const char* name) override;
  // Reports the error value on the stack top and pops it.
  virtual void ReportError();

  // Calls a global Lua function by dotted name (see CallLuaFunction).
  template <class R = void, class... A>
  R CallLuaFunction(const char* name, const A&... args) {
    return lua::CallLuaFunction<R>(*this, name, args...);
  }
  template <class R = void, class... A>
  CallResult<R> TryCallLuaFunction(const char* name, const A&... args) {
    return lua::TryCallLuaFunction<R>(*this, name, args...);
  }

  // Called with every reported error text after it was reported (for tools and tests).
  using ErrorObserver = std::function<void(const std::string& text)>;
  static void SetErrorObserver(ErrorObserver observer);

 private:
  void Open();
  bool CallChunk();

  lua_State* m_State = nullptr;
  std::wstring m_Id;
  std::shared_ptr<misc::CFileWatcher> m_Watcher;
  std::shared_ptr<CLua*> m_Self;
  std::set<std::string> m_Published;
  std::set<std::string> m_MissingReported;
};

}  // namespace tarn::lua
