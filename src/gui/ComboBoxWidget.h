#pragma once
// A drop-down selector: a box that shows the selected line's text, a drop button at its
// right and a list of lines that opens below the box. Opening the list grows the combo box
// downward to take it in, so the list receives input through the normal routing. It tells
// its parent "list_showed" when the list opens and "line_selected" when a line was chosen.
//
// The parts come from Load; a combo box that was never loaded has only its (empty) list and
// keeps a height of 0 with the list closed.
#include <optional>
#include <string>

#include "gui/ButtonWidget.h"
#include "gui/ListWidget.h"

namespace tarn::gui {

class CImageWidget;

class CComboBoxWidget : public CWidget {
 public:
  CComboBoxWidget(std::wstring id, std::uint32_t layer, int broadcastMask);
  ~CComboBoxWidget() override;

  // Takes the width; the height is the drop button's, plus the list's while open.
  void SetSize(float width, float height) override;
  misc::FloatVector GetPreferredSize() const override;
  void OnChildAction(const std::wstring& action, CWidget* sender) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  // Tells the parent "line_selected".
  virtual void OnLineSelected();

  void AddLine(const std::wstring& text) { m_List->AddLine(text); }
  std::wstring GetLine(unsigned index) const { return m_List->GetLine(index); }
  unsigned FindLine(const std::wstring& text) const { return m_List->FindLine(text); }
  void SetLine(unsigned index, const std::wstring& text) { m_List->SetLine(index, text); }
  void RemoveLine(unsigned index) { m_List->RemoveLine(index); }
  unsigned EnumLines() const { return m_List->EnumLines(); }
  void ClearLines();
  int GetSelectedLine() const { return m_List->GetSelectedLine(); }
  void SelectLine(int index, bool notify);
  void ShowList(bool show);
  bool IsListShown() const;
  void SetTextAndNotify(const std::wstring& text);

  CListWidget* GetList() const { return m_List.get(); }
  CButtonWidget* GetDropButton() const { return m_Button.get(); }
  CLabelWidget* GetBoxLabel() const { return m_Label.get(); }
  CImageWidget* GetBackground() const { return m_Background.get(); }

 private:
  float ButtonHeight() const;
  // The selected line's text as the box label is to be given it (empty for none).
  std::wstring SelectedText() const;
  bool InPart(const CWidget* part, const misc::FloatVector& point) const;
  // The button, label, background and list of a look.
  void MakeParts(const core::CSettingsGroup& look, const core::CSettingsGroup& templates);
  // Sizes the box to its preferred size and lays its parts out in it.
  void PlaceParts();

  LabelPtrT m_Label;
  ButtonPtrT m_Button;
  boost::intrusive_ptr<CImageWidget> m_Background;
  ListPtrT m_List;
  std::wstring m_OpenSound;
  // While the list is open the box lies over its neighbours, so that the list is drawn over
  // the controls after it and a press on it reaches nothing beneath; this is its own layer.
  std::optional<std::uint32_t> m_LayerWhileClosed;
  std::wstring m_SelectSound;
  // The hit pass of the current press came here (the broadcast pass follows it).
  bool m_PressOffered = false;
};

}  // namespace tarn::gui
