#pragma once
// A parent widget that records the actions its children send and, like a window, moves the
// focus to the child that asks for it.
#include <string>
#include <vector>

#include "gui/Widget.h"

namespace tarn::gui::test {

class CRecordingParent : public CWidget {
 public:
  CRecordingParent() : CWidget(L"parent", 0, 0) {}

  void OnChildAction(const std::wstring& action, CWidget* sender) override {
    actions.push_back(action);
    senders.push_back(sender);
  }
  void SetChildFocused(CWidget* widget) override {
    if (widget == focused) return;
    if (focused) focused->SetFocused(false);
    if (widget) widget->SetFocused(true);
    focused = widget;
  }
  std::wstring Joined() const {
    std::wstring all;
    for (const std::wstring& a : actions) all += (all.empty() ? L"" : L",") + a;
    return all;
  }
  void Clear() {
    actions.clear();
    senders.clear();
  }

  std::vector<std::wstring> actions;
  std::vector<CWidget*> senders;
  CWidget* focused = nullptr;
};

}  // namespace tarn::gui::test
