// The branding file "branch/branch.xml": the loading window's branding widget is built
// from the input, plays its splash slides to the end and shows its logos, each of which is
// pressed (no address is opened).
#include "FuzzSupport.h"
#include "HeadlessGame.h"
#include "game/Branch.h"
#include "gui/Window.h"
#include "platform/OpenLink.h"
#include "platform/Text.h"

namespace {

void SetUp() {
  auto& game = tarn::fuzz::CHeadlessGame::Instance();
  tarn::platform::SetLinkLauncher([](const std::vector<std::string>&) { return true; });
  std::string list = "<Resources>";
  for (const char* id : {"splash", "logo", "beta"}) {
    list += std::string("<image id=\"") + id + "\" file=\"" + tarn::fuzz::kPictureFile + "\"/>";
  }
  game.LoadResourceList(list + "</Resources>");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (SetUp(), true);
  (void)ready;
  auto& game = tarn::fuzz::CHeadlessGame::Instance();
  game.StartRun();
  tarn::fuzz::WriteFile("branch/branch.xml", data, size);
  boost::intrusive_ptr<tarn::gui::CBaseWindow> loading(new tarn::gui::CBaseWindow(L"loading"));
  boost::intrusive_ptr<game::CBranch> branch(
      new game::CBranch(tarn::platform::Utf8ToWide(tarn::fuzz::WorkFolder().string()), L"branch\\branch.xml",
                        L"loading"));
  loading->AddWidget(branch);
  for (int frame = 0; frame < 64 && !branch->IsDone(); ++frame) {
    game.Advance(frame < 4 ? 100.0 : 3e9);
    loading->Update();
    game.DrawFrame(*loading);
  }
  for (auto it = branch->GetWidgets(); !it.IsEnd(); it.Next()) branch->OnChildAction(L"pressed", it.Get().get());
  return 0;
}
