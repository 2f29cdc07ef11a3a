#pragma once
// The editor control in which key-framed animations are laid out over time: a ruler of
// seconds with a current-frame thumb on top, and below it one row per animated thing, each
// holding key points (frames) and the spans between neighbouring key points. The user moves
// the current frame on the ruler, selects and drags key points (alone or with every later
// key point of the row or of all rows), scrolls rows and time, and may drag the whole
// control around its parent.
//
// It tells its parent "value_changed" (current frame), "key_point_selected",
// "animation_selected", "key_point_changed", "key_point_changing_ended" and
// "timeline_close". The rows, key points, spans and ruler are nested classes, defined in
// TimeLineRows.h and TimeLineRuler.h.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "graphics/Font.h"
#include "gui/LabelWidget.h"
#include "gui/Widget.h"
#include "misc/GenericIterator.h"

namespace tarn::graphics {
class CFont;
}

namespace tarn::gui {

class CImageWidget;
class CScrollWidget;

class CTimeLineWidget : public CWidget {
 public:
  class CSelectable;
  class CKeyPointWidget;
  class CAnimationWidget;
  class CAnimationBarWidget;
  class CScaleBarWidget;
  class CScaleDrawerWidget;

  using AnimationBarPtrT = boost::intrusive_ptr<CAnimationBarWidget>;
  using KeyPointPtrT = boost::intrusive_ptr<CKeyPointWidget>;
  using RowT = std::pair<AnimationBarPtrT, boost::intrusive_ptr<CLabelWidget>>;
  using RowsT = std::vector<RowT>;

  CTimeLineWidget(std::wstring id, int totalFrames, int framesPerSecond, float pixelsPerFrame);
  ~CTimeLineWidget() override;

  void OnChildAction(const std::wstring& action, CWidget* sender) override;
  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

  int GetCurrentFrame() const { return m_CurrentFrame; }
  void SetCurrentFrame(int frame, bool notify);
  int GetFramesPerSecond() const { return m_FramesPerSecond; }
  int GetTotalFrames() const { return m_TotalFrames; }
  float GetPixelsPerFrame() const { return m_PixelsPerFrame; }
  float GetScaleOffset() const { return m_ScaleOffset; }
  bool IsDraggable() const { return m_Draggable; }
  void SetDraggable(bool draggable) { m_Draggable = draggable; }
  const graphics::CFont* GetFont() const { return m_Font; }
  // The image id for "keypoint", "anim_normal", "anim_assigned" or "anim_bar".
  const std::wstring& GetImageId(const std::wstring& key) const;
  CBaseWidget* GetScalePanel() const { return m_ScalePanel.get(); }

  int FrameToTime(int frame) const;
  int TimeToFrame(int milliseconds) const;
  int GetFrameByPos(float x) const;
  float GetPosByFrame(int frame) const;
  // Of the rows and the ruler, and of the rows.
  float GetContentWidth() const;
  float GetContentHeight() const;

  CAnimationBarWidget* AddAnimationBar(const std::wstring& name, int userData);
  int EnumAnimationBars() const { return static_cast<int>(m_Rows.size()); }
  misc::CGenericIterator<RowsT> GetAnimationBars() { return misc::CGenericIterator<RowsT>(&m_Rows); }
  misc::CConstGenericIterator<RowsT> GetAnimationBars() const {
    return misc::CConstGenericIterator<RowsT>(&m_Rows);
  }
  CAnimationBarWidget* GetAnimationBarByUserData(int value) const;
  CKeyPointWidget* GetSelectedKeyPoint() const;
  CAnimationWidget* GetSelectedAnimation() const;
  bool RemoveAnimationBar(const CAnimationBarWidget* row);
  void Clear();
  void SetScrollValue(bool vertical, float value);
  float GetScrollValue(bool vertical) const;

 private:
  using GroupT = std::vector<std::pair<AnimationBarPtrT, std::vector<std::pair<KeyPointPtrT, int>>>>;

  bool LayOut(const core::CSettingsGroup& node, const core::CSettingsGroup& templates);
  // The children that the definition must give; false, logged, when one is missing.
  bool FindPanels();
  // The scroll bars, and the main panel fitted between them.
  void AddScrollBars(const core::CSettingsGroup& node, const core::CSettingsGroup& templates);
  // The ruler, and the containers of the rows and their labels.
  void AddContents(const core::CSettingsGroup& node, const core::CSettingsGroup& templates);
  void SizingStep();
  void VerticalScrollStep();
  void HorizontalScrollStep();
  void RulerScrollStep();
  void PlacingStep();
  float ScrollShift(const CScrollWidget* scroll, float content) const;
  misc::FloatVector ToParent(const misc::IntVector& point) const;
  void MoveGroup();
  void PrepareGroup(CAnimationBarWidget& row, CKeyPointWidget& leader);
  void ResetGroup();
  // Leaves the row out of the group drag; the whole group when the row leads it.
  void DropFromGroup(const CAnimationBarWidget& row);

  int m_TotalFrames;
  int m_FramesPerSecond;
  float m_PixelsPerFrame;
  int m_CurrentFrame = 0;
  bool m_Draggable = true;
  corvane::LifeWatch<const graphics::CFont> m_Font;  // from the resource table: null once removed
  WidgetPtrT m_ScalePanel;
  WidgetPtrT m_RowsContainer;
  WidgetPtrT m_LabelsContainer;
  boost::intrusive_ptr<CScaleBarWidget> m_Ruler;
  RowsT m_Rows;
  boost::intrusive_ptr<CScrollWidget> m_HorizontalScroll;
  boost::intrusive_ptr<CScrollWidget> m_VerticalScroll;
  std::map<std::wstring, std::wstring> m_ImageIds;
  bool m_Dragging = false;
  misc::FloatVector m_PressPoint;
  misc::FloatVector m_OffsetAtPress;
  GroupT m_Group;
  AnimationBarPtrT m_GroupLeaderRow;
  KeyPointPtrT m_GroupLeader;
  float m_ScaleOffset = 20.0f;
  // Layout children found by Load.
  WidgetPtrT m_MainPanel;
  WidgetPtrT m_AnimationsPanel;
  WidgetPtrT m_LabelsPanel;
  WidgetPtrT m_CloseButton;
};

// The widget factory's creator for "time_line_widget".
CWidget* CreateTimeLineWidget();

}  // namespace tarn::gui
