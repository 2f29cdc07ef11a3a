#pragma once
// The process-wide factories that build widgets by type name and effects by effect name
// (exact, case-sensitive wide names), and the lookup of a control's template.
//
//   CWidgetFactory::Instance().Register(L"my_widget", &CreateMyWidget);
//   WidgetPtrT widget(CWidgetFactory::Instance().CreateObject(L"my_widget"));
//
// CreateObject throws (what() "Unknown Type") for a name nobody registered.
#include <loki/Factory.h>
#include <loki/Singleton.h>

#include <string>
#include <string_view>

#include "gui/Effect.h"
#include "gui/Widget.h"

namespace tarn::core {
class CSettingsGroup;
}

namespace tarn::gui {

using CWidgetFactory = Loki::SingletonHolder<Loki::Factory<CWidget, std::wstring>>;
using CEffectFactory = Loki::SingletonHolder<Loki::Factory<CEffect, std::wstring>>;

// Registers the engine's widget types with the widget factory.
void RegisterWidgetTypes();

// Creates a widget of a registered type; null for an unknown type.
WidgetPtrT CreateWidget(const std::wstring& type);
// Creates an effect of a registered name; null for an unknown name.
EffectPtrT CreateEffect(const std::wstring& name);

// The template a control's node names under key: the first direct child of templates
// named key whose "id" equals the node's value of key; the shared empty group when none.
const core::CSettingsGroup& GetTemplate(const core::CSettingsGroup& node,
                                        const core::CSettingsGroup& templates,
                                        std::wstring_view key);

}  // namespace tarn::gui
