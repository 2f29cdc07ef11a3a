#pragma once
// The ruler of the time line: a strip of seconds with ticks and labels, drawn by a child
// drawer for the visible frames only, and the current-frame thumb. A press or drag on the
// ruler or the thumb moves the time line's current frame.
#include "gui/ImageWidget.h"
#include "gui/ThumbWidget.h"
#include "gui/TimeLineWidget.h"

namespace tarn::gui {

class CTimeLineWidget::CScaleBarWidget : public CImageWidget {
 public:
  CScaleBarWidget(CTimeLineWidget& timeLine, const std::wstring& textureId);
  ~CScaleBarWidget() override;

  // Also recomputes the drawer's visible frames.
  void SetOffset(float x, float y) override;
  void SetSize(float width, float height) override;
  void OnChildAction(const std::wstring& action, CWidget* sender) override;
  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  // Adds the drawer and the thumb (named by "thumb_image" in the node).
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  void DoUpdate() override;

  CThumbWidget* GetThumb() const { return m_Thumb.get(); }
  void DetachTimeLine();

 private:
  void SetFrameFromPos(int x);

  CTimeLineWidget* m_TimeLine;
  boost::intrusive_ptr<CThumbWidget> m_Thumb;
  boost::intrusive_ptr<CScaleDrawerWidget> m_Drawer;
  bool m_Dragging = false;
};

class CTimeLineWidget::CScaleDrawerWidget : public CWidget {
 public:
  explicit CScaleDrawerWidget(CTimeLineWidget& timeLine);
  ~CScaleDrawerWidget() override;

  // Ticks every frame, longer ones with a label at whole seconds; no children.
  void DoDraw(graphics::CRenderer& renderer) override;

  void SetVisibleFrames(int first, int last) {
    m_FirstVisible = first;
    m_LastVisible = last;
  }
  int GetFirstVisibleFrame() const { return m_FirstVisible; }
  int GetLastVisibleFrame() const { return m_LastVisible; }
  void DetachTimeLine() { m_TimeLine = nullptr; }
  // Frames between labels: whole seconds that leave room for one label; 0 when a frame or
  // a second is narrower than a pixel.
  static int GetLabelStep(int labelWidth, int framesPerSecond, float pixelsPerFrame);

 private:
  CTimeLineWidget* m_TimeLine;
  int m_FirstVisible = -1;
  int m_LastVisible = -1;
};

// "mm:ss" of a time in seconds.
std::wstring TimeLineLabel(float seconds);

}  // namespace tarn::gui
