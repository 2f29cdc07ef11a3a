#pragma once
// The class builders of the table "gui" of "tarn", split over several units (private to
// src/bindings). Each adds its classes, with their holder types and scopes, in the order
// in which the host registers them.
#include <string>

#include "corvane/Containers.h"
#include "corvane/Corvane.h"

namespace tarn::bindings::gui_api {

// A holder type: the intrusive pointer to T, named after the class with PtrT appended.
template <class T>
corvane::impl::GenericClass* Holder(const std::string& className) {
  return corvane::impl::BindIntrusivePtr<T>(className + "PtrT");
}

// FloatInsets, IntInsets, CCursor (with the scope g_Cursor) and CEffect.
void AddSupportClasses(corvane::LuaNamespace& table);
// CBaseWidget and CWidget with their holders and the children iterators.
void AddWidgetClasses(corvane::LuaNamespace& table);
// CBaseWindow and CWindow with their holders.
void AddWindowClasses(corvane::LuaNamespace& table);
// The image and label widgets, the HTTP and mail clients and the Time record.
void AddContentClasses(corvane::LuaNamespace& table);
// The controls: buttons, boxes, lists, edits, scroll bars, sliders, tables, tabs and the rest.
void AddControlClasses(corvane::LuaNamespace& table);
// The change effects, the Lua and transformation widgets and the tree with its nodes.
void AddEditorClasses(corvane::LuaNamespace& table);
// The time line with its rows, key points, spans and their iterators.
void AddTimeLineClasses(corvane::LuaNamespace& table);

}  // namespace tarn::bindings::gui_api
