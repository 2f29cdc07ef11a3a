#pragma once
// Parts of the "qe" script table, each built in its own unit (private to src/qe), and
// the class builders they share.
#include <string>
#include <type_traits>

#include "corvane/Containers.h"
#include "corvane/Corvane.h"
#include "misc/GenericIterator.h"

namespace qe::api {

// In the order in which the host registers them:
// CLevelHintsGenerator and CLevelHints with the containers of its scope.
void AddHintClasses(corvane::LuaNamespace& table);
// CLuaThreadManager.
void AddThreadManagerClass(corvane::LuaNamespace& table);
// CSceneWidget (with ClearScriptCache in its scope) and CObjectsBoxWidget, with holders.
void AddSceneWidgetClasses(corvane::LuaNamespace& table);
// CTreeNode and the scene objects: base, group, object, picture, clip, area and points.
void AddSceneObjectClasses(corvane::LuaNamespace& table);
// CQuest and CLevel with their iterators.
void AddQuestModelClasses(corvane::LuaNamespace& table);
// CScene and its holder.
void AddSceneClasses(corvane::LuaNamespace& table);
// The two pairs, CObjectsBox with its iterators, and BoxItem.
void AddInventoryClasses(corvane::LuaNamespace& table);
// CEffectsList, CBaseEffect and CAlphaEffect.
void AddEffectClasses(corvane::LuaNamespace& table);
// CCursor and its holder.
void AddCursorClass(corvane::LuaNamespace& table);
// CAlphaImageWidget and its holder.
void AddAlphaImageWidgetClass(corvane::LuaNamespace& table);
// The singleton scopes g_Cursor, g_EffectsList and g_LuaThreadManager.
void AddSingletonScopes(corvane::LuaNamespace& table);

// A holder type: the intrusive pointer to T, named after the class with PtrT appended.
template <class T>
corvane::impl::GenericClass* Holder(const std::string& className) {
  return corvane::impl::BindIntrusivePtr<T>(className + "PtrT");
}

// A walk over an engine container whose Get gives a copy of the element (a holder or an
// item of holders), so that what a script keeps stays valid when the container changes. The
// read-only walk and the const overload give const copies.
template <class It>
struct CopyingWalk {
  using Element = std::remove_const_t<typename It::ValueT>;
  static void Next(It& it) {
    if (it.IsEnd()) corvane::RaiseError("iterator: Next at the end");
    it.Next();
  }
  static typename It::ValueT Get(It& it) { return CGet(it); }
  static const Element CGet(const It& it) {
    if (it.IsEnd()) corvane::RaiseError("iterator: Get at the end");
    return it.Get();
  }
  static bool IsEnd(const It& it) { return it.IsEnd(); }
};

template <class It>
corvane::impl::GenericClass* IteratorClass(const std::string& name) {
  using W = CopyingWalk<It>;
  auto* cls = new corvane::impl::CustomClass<It>(name);
  cls->Document(corvane::impl::GenericIteratorDocs());
  cls->Method("Next", &W::Next).Method("Get", &W::CGet).Method("Get", &W::Get).Method("IsEnd", &W::IsEnd);
  return cls;
}

// The modifiable and read-only iterator types over Container in the scope of a class.
template <class Container>
corvane::LuaNamespace* IteratorScope(const std::string& className, const std::string& name) {
  auto* scope = corvane::MakeNamespace(className);
  scope->AddClass(IteratorClass<tarn::misc::CGenericIterator<Container>>(name));
  scope->AddClass(IteratorClass<tarn::misc::CConstGenericIterator<Container>>("Const" + name));
  return scope;
}

}  // namespace qe::api
