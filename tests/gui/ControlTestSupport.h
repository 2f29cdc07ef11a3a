#pragma once
// A stage for the controls: a hand-stepped time manager for their fades, textures and a font
// in a resource manager, a record of the sounds played and a parent that records actions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/ResourceManager.h"
#include "core/TimeManager.h"
#include "graphics/AnimatedTexture.h"
#include "gui/ControlServices.h"
#include "gui/Cursor.h"
#include "platform/Clock.h"
#include "support/GuiTestSupport.h"
#include "support/SyntheticFont.h"

namespace tarn::gui::test {

// Records every action its children report, with the sender.
class CActionParent : public CWidget {
 public:
  CActionParent() : CWidget(L"parent", 0, 0) { SetSize(1000, 1000); }
  void OnChildAction(const std::wstring& action, CWidget* sender) override {
    actions.emplace_back(action, sender);
  }
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (const auto& entry : actions) names.push_back(entry.first);
    return names;
  }
  std::vector<std::pair<std::wstring, CWidget*>> actions;
};

class ControlFixture : public testing::Test {
 protected:
  void SetUp() override {
    SetControlTimeManager(&time);
    SetControlSoundSink([this](const std::wstring& id) { sounds.push_back(id); });
    ASSERT_TRUE(synthetic.Build());
    resources.AddFont(L"plain", synthetic.font);
  }
  void TearDown() override {
    SetControlSoundSink(nullptr);
    SetControlTimeManager(nullptr);
  }
  // Registers a texture of the given size under id.
  void AddTexture(const std::wstring& id, int width, int height) {
    graphics::CAnimatedTexture texture;
    texture.SetSize(width, height);
    resources.AddTexture(id, texture);
  }
  // Moves time on by ms and lets the time manager pass it to the timers.
  void Step(double ms) {
    clock.Advance(ms);
    time.Update();
  }

  platform::CManualClock clock;
  core::CTimeManager time{clock};
  core::CResourceManager resources;
  graphics::test::SyntheticFont synthetic;
  std::vector<std::wstring> sounds;
  std::shared_ptr<core::CSettingsGroup> templates = Node(L"templates");
  boost::intrusive_ptr<CActionParent> parent{new CActionParent};
};

}  // namespace tarn::gui::test
