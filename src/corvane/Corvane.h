#pragma once
// The binding library: publishes native classes, functions and constants to Lua.
//
//   auto* ns = corvane::MakeNamespace("tarn");
//   ns->AddClass(&(new corvane::impl::CustomClass<CWidget>("CWidget"))
//                     ->Inherits<CBaseWidget>()              // bases are registered first
//                     .Constructor<const std::wstring&>()
//                     .Method("SetText", &CWidget::SetText)
//                     .Member("Flags", &CWidget::m_Flags)
//                     .Enum("FlagHidden", 1));
//   ns->AddFunction(corvane::MakeFunction("GetLog", &GetLog));
//   host.RegisterNamespace(ns);                            // consumes the namespace
//
// Scripts call methods with a dot (obj.SetText(t)); overloads are chosen by conversion
// cost; errors go through CHost::Error. Containers, pairs, intrusive pointers and
// generic iterators are bound with the functions of corvane/Containers.h.
//
// Lifetimes: a script's value of a native object either owns it, holds a reference of a
// counted object, or shares the life mark of a CLifeMarked object (corvane/LifeMark.h),
// which every use checks. docs/script-binding.md has the rule and the choice per class.
#include "corvane/Bind.h"
#include "corvane/Host.h"
#include "corvane/Namespace.h"
