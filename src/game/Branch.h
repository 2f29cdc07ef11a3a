#pragma once
// The branding widget of the loading window: reads the branding file, loads its images at
// once, plays splash slides (pictures centred in the game area that fade in and out) and
// then shows the logos, some of which open a web or mail address when pressed.
#include <list>
#include <map>
#include <string>
#include <vector>

#include "gui/ImageWidget.h"
#include "gui/Widget.h"

namespace tarn::core {
class CSettingsGroup;
}

namespace game {

// The alpha of a slide t ms after it appeared, with its time and fade (show) time.
int SlideAlpha(float t, int time, int showTime);

// Where a row of logos goes: offsets of logos of the given sizes for a "LogosGroup".
struct LogoRow {
  enum Align : int { AlignTop = 0, AlignCenter = 1, AlignBottom = 2 };
  enum Direction : int { DirectionRight = 0, DirectionLeft = 1 };
  int x = -1;
  int y = -1;
  int dx = -1;
  int align = AlignTop;
  int direction = DirectionRight;
};
std::vector<tarn::misc::FloatVector> LayOutLogoRow(const LogoRow& row,
                                                  const std::vector<tarn::misc::FloatVector>& sizes);

class CBranch : public tarn::gui::CWidget {
 public:
  struct Slide {
    std::wstring image;
    int time = 1000;
    int showTime = 200;
    std::wstring crc;  // beta brandings: the CRC-32 of the slide's picture file
  };

  CBranch(const std::wstring& startFolder, const std::wstring& file, const std::wstring& branchId);
  ~CBranch() override;

  bool IsDone() const { return m_Done; }
  bool IsBeta() const { return m_Beta; }

  void OnChildAction(const std::wstring& action, tarn::gui::CWidget* sender) override;
  void DoDraw(tarn::graphics::CRenderer& renderer) override;
  void DoUpdate() override;
  void SetParent(tarn::gui::CBaseWidget* parent) override;

 private:
  void Build(const tarn::core::CSettingsGroup& root, const std::wstring& branchId);
  bool IsSplashUnaltered(const tarn::core::CSettingsGroup& root) const;
  tarn::gui::WidgetPtrT CreateLogo(const tarn::core::CSettingsGroup& logo);
  void LayOutGroup(const tarn::core::CSettingsGroup& group);
  void ShowNextSlide();
  void ReportUnloaded(const std::wstring& what, const std::wstring& image, const std::wstring& consequence) const;

  std::wstring m_File;  // named in the log
  std::map<const tarn::gui::CWidget*, std::wstring> m_Links;
  std::list<tarn::gui::WidgetPtrT> m_PendingLogos;
  std::list<Slide> m_Slides;
  boost::intrusive_ptr<tarn::gui::CImageWidget> m_SplashImage;
  float m_SlideStart = 0.0f;
  bool m_Done = false;
  bool m_Beta = false;
};

}  // namespace game
