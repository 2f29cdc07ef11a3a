#pragma once
// The quest engine's widget types, put into the widget factory by type name.
namespace qe {

void RegisterWidgetTypes();

}  // namespace qe
