#pragma once
// The builder that groups classes, functions and constants under a dotted name.
#include <string>
#include <vector>

#include "corvane/Docs.h"
#include "corvane/GenericClass.h"
#include "corvane/Types.h"

namespace corvane {

class LuaNamespace {
 public:
  explicit LuaNamespace(std::string name) : m_Name(std::move(name)) {}
  ~LuaNamespace();
  LuaNamespace(const LuaNamespace&) = delete;
  LuaNamespace& operator=(const LuaNamespace&) = delete;

  LuaNamespace& AddClass(impl::GenericClass* cls);
  LuaNamespace& AddFunction(impl::Callable* function);
  LuaNamespace& AddConstant(impl::GenericConstant* constant);
  // Moves every entry of the child into this namespace and deletes the child.
  LuaNamespace& AddNamespace(LuaNamespace* child);
  // Lines of the script reference, relative to this namespace (Docs.h); they go with the
  // namespace's entries into the host.
  LuaNamespace& Document(DocSpan docs);

  const std::string& GetName() const { return m_Name; }

 private:
  friend class CHost;
  std::string Prefixed(const std::string& fullName) const;

  std::vector<impl::GenericClass*> m_Classes;
  std::vector<impl::Callable*> m_Functions;
  std::vector<impl::GenericConstant*> m_Constants;
  std::vector<ScopedDocs> m_Docs;
  std::string m_Name;
};

LuaNamespace* MakeNamespace(const std::string& name = std::string());

}  // namespace corvane
