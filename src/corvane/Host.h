#pragma once
// The binding host of one Lua state: the registries of bound classes and functions,
// the stack of implicit temporaries and the error report.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/Docs.h"
#include "corvane/GenericClass.h"
#include "corvane/Types.h"

namespace corvane {

class LuaNamespace;

// The host does not own the state. Close the state first: closing collects the scripts'
// objects, whose finalisers still need the host's classes.
// Scripts' handles of a host know when it has gone (life-marked), and a host that a script
// releases while native code is running it is deleted once that code returns (Dispose).
class CHost : public CLifeMarked {
 public:
  explicit CHost(lua_State* L);
  virtual ~CHost();
  CHost(const CHost&) = delete;
  CHost& operator=(const CHost&) = delete;

  // Reports an error. This host raises it as a Lua error (valid only inside a call from
  // Lua); a host may override it to show the text and let the operation go on.
  virtual void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Reports an error that a script raised; its text already says where it was raised and is
  // taken as it stands (never as a format).
  virtual void ReportRaised(const std::string& text) { Error("%s", text.c_str()); }
  // Reports that native code called a global function by a name that finds none.
  virtual void ReportMissingFunction(const char* name) {
    Error("CallLuaFunction: error - can't find function %s.", name);
  }

  void RegisterNamespace(LuaNamespace* ns);
  void RegisterClass(impl::GenericClass* cls);
  void RegisterFunction(impl::Callable* function);
  void RegisterConstant(impl::GenericConstant* constant);

  impl::GenericClass* FindClassByType(const std::type_info& type) const;
  impl::GenericClass* FindClassByName(std::string_view fullName) const;
  impl::GenericClass* FindClass(const impl::TypeKey& key) const {
    return key.index < static_cast<int>(m_ByIndex.size()) ? m_ByIndex[key.index] : nullptr;
  }
  template <class T>
  impl::GenericClass* FindClass() const {
    return FindClass(impl::KeyOf<T>());
  }
  const std::vector<impl::Callable*>* FindFunctions(std::string_view fullName) const;
  // Every registered class and global function by full name (for tools that walk the API).
  const std::map<std::string, impl::GenericClass*, std::less<>>& GetClasses() const { return m_ClassesByName; }
  const std::map<std::string, std::vector<impl::Callable*>, std::less<>>& GetFunctions() const {
    return m_Functions;
  }

  // The lines of the script reference that came with the registered namespaces.
  const std::vector<ScopedDocs>& GetNamespaceDocs() const { return m_Docs; }

  lua_State* GetLuaState() const { return m_State; }

  // Marks native code running in the host's state; the host outlives the scope.
  class BusyScope {
   public:
    explicit BusyScope(CHost& host) : m_Host(host) { ++host.m_Busy; }
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    CHost& m_Host;
  };
  // Deletes the host now, or when the last BusyScope of it closes.
  static void Dispose(CHost* host);

  // Implicit temporaries live until the call that made them returns.
  std::size_t TemporariesDepth() const { return m_Temporaries.size(); }
  void PushTemporary(void* object, impl::GenericClass* cls);
  void PopTemporaries(std::size_t depth) {
    if (m_Temporaries.size() > depth) DestroyTemporaries(depth);
  }

 protected:
  // For a host that closes its state before it is destroyed.
  void DetachState() { m_State = nullptr; }

 private:
  void SetGlobals();
  void DestroyTemporaries(std::size_t depth);

  std::map<std::string, impl::GenericClass*> m_ClassesByType;
  std::map<std::string, impl::GenericClass*, std::less<>> m_ClassesByName;
  std::map<std::string, std::vector<impl::Callable*>, std::less<>> m_Functions;
  std::vector<impl::ImplicitCreatedHolder*> m_Temporaries;
  std::vector<ScopedDocs> m_Docs;
  lua_State* m_State;
  int m_Busy = 0;
  bool m_DisposePending = false;
  std::vector<impl::GenericClass*> m_ByIndex;
  std::vector<std::unique_ptr<impl::GenericClass>> m_OwnedClasses;  // replaced ones too
};

// The host of a Lua state (null when the state has none).
CHost* GetHost(lua_State* L);

// The Lua thread (a state or a coroutine of it) whose call into a bound function runs now on
// this thread of the program; null when none does. The dispatchers set it and put the earlier
// one back; a Lua error that leaves a dispatcher skips that, so whatever calls into Lua puts
// back the one it found once its protected call returns (CallingThreadScope).
lua_State* GetCallingThread();
void SetCallingThread(lua_State* L);

class CallingThreadScope {
 public:
  CallingThreadScope() : m_Outer(GetCallingThread()) {}
  ~CallingThreadScope() { SetCallingThread(m_Outer); }
  CallingThreadScope(const CallingThreadScope&) = delete;
  CallingThreadScope& operator=(const CallingThreadScope&) = delete;

 private:
  lua_State* m_Outer;
};

namespace impl {
// Closes the scope of implicit temporaries opened at construction.
class TemporariesScope {
 public:
  explicit TemporariesScope(CHost& host) : m_Host(host), m_Depth(host.TemporariesDepth()) {}
  ~TemporariesScope() { m_Host.PopTemporaries(m_Depth); }
  TemporariesScope(const TemporariesScope&) = delete;
  TemporariesScope& operator=(const TemporariesScope&) = delete;

 private:
  CHost& m_Host;
  std::size_t m_Depth;
};
}  // namespace impl

}  // namespace corvane
