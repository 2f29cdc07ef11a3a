#pragma once
// Panels chosen by tab buttons. The tabs run along the top edge or down the left edge and
// may overlap (earlier tabs over later ones, the selected one over all); the panels share
// one size on a framed background, and only the selected panel is shown and enabled.
// Selecting a panel tells the parent "panel_selected".
#include <boost/intrusive_ptr.hpp>
#include <string>
#include <utility>
#include <vector>

#include "gui/ButtonWidget.h"
#include "gui/ImageWidget.h"
#include "gui/Widget.h"

namespace tarn::gui {

class CTabWidget : public CWidget {
 public:
  using PanelPtrT = boost::intrusive_ptr<CWidget>;

  CTabWidget(std::wstring id, std::uint32_t layer, int broadcastMask);
  ~CTabWidget() override;

  misc::FloatVector GetPreferredSize() const override;
  void OnChildAction(const std::wstring& action, CWidget* sender) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  // Tells the parent "panel_selected".
  virtual void OnPanelSelected();

  unsigned EnumPanels() const { return static_cast<unsigned>(m_Tabs.size()); }
  // Ignored for an index out of range or already selected.
  void SelectPanel(int index);
  int GetSelectedPanel() const { return m_Selected; }
  CWidget* GetPanelContent(int index) const;
  CWidget* GetPanelContent(const std::wstring& id) const;
  CButtonWidget* GetTabButton(int index) const;
  CImageWidget* GetFrame() const { return m_Frame.get(); }
  bool IsTabsOnLeft() const { return m_TabsOnLeft; }

 private:
  struct Tab {
    ButtonPtrT button;
    PanelPtrT panel;
  };

  std::uint32_t TabLayer(std::size_t index) const;
  void LoadTab(const core::CSettingsGroup& group, const core::CSettingsGroup& look,
               const core::CSettingsGroup& templates, const FloatInsets& insets, float space);
  void LayOutPanels();
  void AddFrame();
  // Takes out the tabs and the frame of an earlier load.
  void DropParts();

  boost::intrusive_ptr<CImageWidget> m_Frame;
  std::vector<Tab> m_Tabs;
  int m_Selected = -1;
  float m_TabOffsetLeft = 0.0f;
  float m_TabOffsetRight = 0.0f;
  float m_TabOffsetBottom = 0.0f;
  bool m_TabsOnLeft = false;
};

}  // namespace tarn::gui
