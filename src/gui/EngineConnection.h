#pragma once
// Gives the application the GUI's widget-type registration, the process's cursor manager
// (CCursor::Instance) and the colour dialog through the application's hooks. Call once at start-up,
// before the application's Init.
namespace tarn::gui {

void ConnectToApplication();

}  // namespace tarn::gui
