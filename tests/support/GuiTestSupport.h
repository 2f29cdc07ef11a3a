/*
 * Test doubles for the widget toolkit. CProbe widgets append "<id>:<event>" lines to a shared
 * journal as the toolkit calls them, mark broadcast deliveries with a star, and answer input as
 * their handles field says. RendererFixture gives each test a renderer over a FakeHost whose batch
 * draws into a RecordingDevice. Node and Add build settings trees in code.
 */
#pragma once
// Widgets and effects that record what the toolkit asks of them, a renderer over a fake
// host, and settings nodes built in code.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/Widget.h"
#include "support/FakeHost.h"
#include "support/LogCapture.h"
#include "support/RecordingDevice.h"

namespace tarn::gui::test {

using graphics::test::CaptureLog;

// A shared journal of "<id>:<event>" lines.
using JournalT = std::vector<std::string>;

class CProbe : public CWidget {
 public:
  // A null journal is allowed; the probe then records nothing.
  CProbe(const std::wstring& id, JournalT* journal, std::uint32_t layer = 0, int mask = 0)
      : CWidget(id, layer, mask), m_Journal(journal) {}

  // What a handler answers, and something it does first.
  bool handles = false;
  // Run only by OnMouseDown, after its journal line and before its answer is worked out.
  std::function<void()> onEvent;
  misc::IntVector lastPoint;

  void DoUpdate() override { Note("update"); }
  void DoDraw(graphics::CRenderer& renderer) override {
    Note("draw");
    CWidget::DoDraw(renderer);
  }
  void OnParentResize(float w, float h) override {
    Note("resize");
    CWidget::OnParentResize(w, h);
  }
  // The base handler still runs, but its answer is dropped: the result is handles alone.
  bool OnKeyDown(int key, int modifiers, int keyData, bool broadcast) override {
    Note(broadcast ? "key*" : "key");
    CWidget::OnKeyDown(key, modifiers, keyData, broadcast);
    return handles;
  }
  bool OnMouseDown(const misc::IntVector& p, MouseButtons b, int m, bool broadcast) override {
    lastPoint = p;
    Note(broadcast ? "down*" : "down");
    if (onEvent) onEvent();
    // Short-circuit: when handles is true the base handler is never called.
    return handles || CWidget::OnMouseDown(p, b, m, broadcast);
  }
  bool OnMouseMove(const misc::IntVector& p, int m, bool broadcast) override {
    lastPoint = p;
    Note(broadcast ? "move*" : "move");
    // Here the base handler always runs first, and handles can only add to its answer.
    return CWidget::OnMouseMove(p, m, broadcast) || handles;
  }

 private:
  void Note(const char* event) {
    // Each wide character of the id is narrowed to one char.
    if (m_Journal) m_Journal->push_back(std::string(GetId().begin(), GetId().end()) + ":" + event);
  }
  JournalT* m_Journal;
};

using ProbePtrT = boost::intrusive_ptr<CProbe>;

inline ProbePtrT MakeProbe(const std::wstring& id, JournalT* journal, std::uint32_t layer = 0,
                           int mask = 0) {
  return ProbePtrT(new CProbe(id, journal, layer, mask));
}

// The ids of a widget's children, top-most first.
inline std::wstring ChildIds(const CBaseWidget& widget) {
  std::wstring ids;
  // Ids are joined with no separator: children "a" above "b" give "ab".
  for (auto it = widget.GetWidgets(); !it.IsEnd(); it.Next()) ids += it.Get()->GetId();
  return ids;
}

class RendererFixture : public testing::Test {
 protected:
  void SetUp() override {
    renderer = std::make_unique<graphics::CRenderer>(host);
    // The batch draws into the recording device, which is set before the batch is reset.
    renderer->GetBatch().SetDevice(&device);
    renderer->GetBatch().Reset();
  }
  // Unhooks the device so the batch keeps no pointer to it once the test ends.
  void TearDown() override { renderer->GetBatch().SetDevice(nullptr); }

  graphics::test::FakeHost host;
  graphics::test::RecordingDevice device;
  std::unique_ptr<graphics::CRenderer> renderer;
};

// A settings node: Node(L"name", {{L"key", L"value"}, ...}) with children added by Add.
inline std::shared_ptr<core::CSettingsGroup> Node(
    const std::wstring& name, std::vector<std::pair<std::wstring, std::wstring>> values = {}) {
  auto node = std::make_shared<core::CSettingsGroup>(name);
  for (const auto& [key, text] : values) node->AddValue(key, text);
  return node;
}

inline std::shared_ptr<core::CSettingsGroup> Add(
    const std::shared_ptr<core::CSettingsGroup>& parent,
    std::shared_ptr<core::CSettingsGroup> child) {
  // The child is filed under its own id and returned, so calls nest: Add(Add(root, Node(L"a")),
  // Node(L"b")) puts b under a.
  parent->AddChild(child, child->GetId());
  return child;
}

}  // namespace tarn::gui::test
