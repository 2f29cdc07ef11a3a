#pragma once
// Textures of known sizes registered for a test, and a parent that records the actions
// its children send.
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "app/ResourceManager.h"
#include "graphics/AnimatedTexture.h"
#include "support/GuiTestSupport.h"

namespace tarn::gui::test {

class CActionSink : public CWidget {
 public:
  CActionSink() : CWidget(L"sink", 0, 0) {}
  void OnChildAction(const std::wstring& action, CWidget* sender) override {
    actions.push_back(action);
    senders.push_back(sender);
  }
  std::vector<std::wstring> actions;
  std::vector<CWidget*> senders;
};

using SinkPtrT = boost::intrusive_ptr<CActionSink>;

class TexturesFixture : public RendererFixture {
 protected:
  void AddTextures(std::initializer_list<std::tuple<const wchar_t*, int, int>> textures) {
    for (auto [id, w, h] : textures) {
      graphics::CAnimatedTexture texture;
      texture.SetSize(w, h);
      resources.AddTexture(id, texture);
    }
  }
  core::CResourceManager resources;
};

}  // namespace tarn::gui::test
