/*
 * Collects heap-allocated classes, functions and constants and owns each one it holds, deleting
 * them when the namespace is destroyed. Every Add call puts this namespace's dotted name in front
 * of the entry's full name. AddNamespace re-adds a child's entries through those same calls, so a
 * nested entry gains both prefixes, and then deletes the emptied child.
 */
#include "corvane/Namespace.h"

namespace corvane {

LuaNamespace::~LuaNamespace() {
  for (auto* cls : m_Classes) delete cls;
  for (auto* function : m_Functions) delete function;
  for (auto* constant : m_Constants) delete constant;
}

// An empty name leaves the text unchanged, so a root namespace adds no leading dot; for example,
// "ui" and "Button" give "ui.Button".
std::string LuaNamespace::Prefixed(const std::string& fullName) const {
  return m_Name.empty() ? fullName : m_Name + "." + fullName;
}

LuaNamespace& LuaNamespace::AddClass(impl::GenericClass* cls) {
  cls->SetFullName(Prefixed(cls->GetFullName()));
  m_Classes.push_back(cls);
  return *this;
}

LuaNamespace& LuaNamespace::AddFunction(impl::Callable* function) {
  function->SetFullName(Prefixed(function->GetFullName()));
  m_Functions.push_back(function);
  return *this;
}

LuaNamespace& LuaNamespace::AddConstant(impl::GenericConstant* constant) {
  constant->SetFullName(Prefixed(constant->GetFullName()));
  m_Constants.push_back(constant);
  return *this;
}

// Adding the namespace to itself is refused, since the last step would delete this. The child's
// lists are cleared before it is deleted so that its destructor leaves alone the entries that now
// live here. Docs with no scope take this namespace's name, and scoped ones get the prefix.
LuaNamespace& LuaNamespace::AddNamespace(LuaNamespace* child) {
  if (!child || child == this) return *this;
  for (auto& scoped : child->m_Docs) {
    m_Docs.push_back({scoped.scope.empty() ? m_Name : Prefixed(scoped.scope), scoped.docs});
  }
  for (auto* cls : child->m_Classes) AddClass(cls);
  for (auto* function : child->m_Functions) AddFunction(function);
  for (auto* constant : child->m_Constants) AddConstant(constant);
  child->m_Classes.clear();
  child->m_Functions.clear();
  child->m_Constants.clear();
  delete child;
  return *this;
}

LuaNamespace& LuaNamespace::Document(DocSpan docs) {
  m_Docs.push_back({m_Name, docs});
  return *this;
}

LuaNamespace* MakeNamespace(const std::string& name) { return new LuaNamespace(name); }

}  // namespace corvane
