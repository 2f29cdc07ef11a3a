// The window effects "properties/effects.xml": with the input as the application's
// "Effects", a dialog is shown over a main window and hidden again (the scale, colour and
// shadow effects the file times and colours play out and are drawn), then shown once more.
#include "FuzzSupport.h"
#include "HeadlessGame.h"
#include "core/Settings.h"
#include "gui/Window.h"

namespace {

void Frames(tarn::gui::CBaseWindow& main, int count, double step) {
  auto& game = tarn::fuzz::CHeadlessGame::Instance();
  for (int i = 0; i < count; ++i) {
    game.Advance(step);
    main.Update();
    game.DrawFrame(main);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarn::fuzz::CHeadlessGame::Instance().StartRun();
  tarn::core::CSettings& settings = tarn::fuzz::CHeadlessGame::Instance().App().GetSettings();
  while (const auto* old = settings.GetFirstChildRef()) settings.RemoveChild(*old);
  tarn::fuzz::WriteFile("properties/effects.xml", data, size);
  settings.LoadXml(L"properties/effects.xml");

  boost::intrusive_ptr<tarn::gui::CBaseWindow> main(new tarn::gui::CBaseWindow(L"main"));
  boost::intrusive_ptr<tarn::gui::CWindow> dialog(new tarn::gui::CWindow());
  dialog->SetSize(200, 100);
  dialog->SetOffset(50, 60);
  for (int showing = 0; showing < 2; ++showing) {
    dialog->SetShowEffect(L"show_window_effect");
    dialog->SetHideEffect(L"hide_window_effect");
    main->AddChildWindow(dialog);
    Frames(*main, 4, 60.0);
    main->RemoveChildWindow();
    Frames(*main, 4, 60.0);
    Frames(*main, 2, 1e6);
  }
  return 0;
}
