/*
 * Draws the time line's ruler and moves its current frame. Load gives the scale bar two children
 * at the time line's scale offset: a drawer and the current-frame thumb. When scrolling moves the
 * bar, SetOffset works out which frames the drawer should tick, and DoDraw draws only those. A
 * press on the bar, or a selection of the thumb, starts a drag; broadcast moves set the time
 * line's current frame, and DoUpdate puts the thumb back at that frame. Both widgets keep a plain
 * pointer to the time line; once DetachTimeLine clears it, they do nothing.
 */
#include "gui/TimeLineRuler.h"

#include <algorithm>
#include <cmath>

#include "core/SettingsGroup.h"
#include "graphics/Font.h"
#include "graphics/Renderer.h"
#include "gui/KeepAlive.h"
#include "log/Format.h"
#include "misc/NumberCast.h"

namespace tarn::gui {
namespace {

// lo when the range is empty, so a ruler narrower than its margins shows nothing.
float ClampLow(float value, float lo, float hi) { return std::max(lo, std::min(hi, value)); }

}  // namespace

// Minutes are not wrapped at an hour: 125 seconds gives "02:05" and 3700 seconds gives "61:40".
std::wstring TimeLineLabel(float seconds) {
  const int whole = misc::NumberCast<int>(seconds);
  return misc::FormatW(L"%02d:%02d", whole / 60, whole % 60);
}

// --- CScaleBarWidget ---------------------------------------------------------------------

CTimeLineWidget::CScaleBarWidget::CScaleBarWidget(CTimeLineWidget& timeLine,
                                                  const std::wstring& textureId)
    : CImageWidget(textureId, L"scale_bar", 0, BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_TimeLine(&timeLine) {}

CTimeLineWidget::CScaleBarWidget::~CScaleBarWidget() = default;

// The drawer is told as well, so its DoDraw stops reaching into the time line.
void CTimeLineWidget::CScaleBarWidget::DetachTimeLine() {
  m_TimeLine = nullptr;
  if (m_Drawer) m_Drawer->DetachTimeLine();
}

// Once the time line is detached, no drawer or thumb is made, and every later use of them is
// skipped. The drawer's size comes from the bar's current size, so the bar must be sized before
// Load.
void CTimeLineWidget::CScaleBarWidget::Load(const core::CSettingsGroup& node,
                                            const core::CSettingsGroup&) {
  if (!m_TimeLine) return;
  const float scaleOffset = m_TimeLine->GetScaleOffset();
  m_Drawer = new CScaleDrawerWidget(*m_TimeLine);
  m_Drawer->SetSize(GetSize().X - scaleOffset, GetSize().Y);
  m_Drawer->SetOffset(scaleOffset, 0);
  AddWidget(m_Drawer);
  m_Thumb = new CThumbWidget(node.GetString(L"thumb_image"));
  m_Thumb->SetOffset(scaleOffset, 0);
  m_Thumb->RemFlags(FlagHidden | FlagDisabled);
  AddWidget(m_Thumb);
}

// The drawer is found by the id "drawer" that its constructor sets. Before Load there is no such
// child, so only the bar is resized.
void CTimeLineWidget::CScaleBarWidget::SetSize(float width, float height) {
  CImageWidget::SetSize(width, height);
  if (const WidgetPtrT drawer = GetWidget(L"drawer")) drawer->SetSize(width, height);
}

// Scrolling makes the bar's x offset negative. left is how far the frame area is hidden past the
// panel offset a and the scale offset s; hidden is how much of a+s is covered. For example, with
// ppf 5, a 0, s 10, offset -60 and a panel 200 wide: left 50, so f is 10 and first is 10; hidden
// is 10, so last is 10 + 210/5 = 52. The negated test also rejects a NaN scale.
void CTimeLineWidget::CScaleBarWidget::SetOffset(float x, float y) {
  CImageWidget::SetOffset(x, y);
  if (!m_TimeLine || !m_Drawer) return;
  const float ppf = m_TimeLine->GetPixelsPerFrame();
  if (!(ppf > 0)) return;
  const CBaseWidget* panel = m_TimeLine->GetScalePanel();
  const float width = GetSize().X;
  const float a = panel ? panel->GetOffset().X : 0.0f;
  const float panelWidth = panel ? panel->GetSize().X : 0.0f;
  const float s = m_TimeLine->GetScaleOffset();
  const float left = ClampLow(-GetOffset().X - a - s, 0, width - a - s);
  const float hidden = ClampLow(-GetOffset().X, 0, a + s);
  const float f = left / ppf;
  const float whole = std::trunc(f);
  // A fraction under 0.001 counts as a whole frame, so rounding error does not skip a frame that
  // is just at the edge.
  const float first = f - whole < 0.001f ? whole : whole + 1;
  m_Drawer->SetVisibleFrames(misc::NumberCast<int>(first),
                             misc::NumberCast<int>(first + (panelWidth + hidden) / ppf));
}

// GetPosByFrame includes the scale offset, so frame 0 puts the thumb where Load placed it.
void CTimeLineWidget::CScaleBarWidget::DoUpdate() {
  if (m_TimeLine && m_Thumb)
    m_Thumb->SetOffset(m_TimeLine->GetPosByFrame(m_TimeLine->GetCurrentFrame()), 0);
  CImageWidget::DoUpdate();
}

// With no frames, last is 0 and the frame becomes 0. The time line reports the change because
// notify is true.
void CTimeLineWidget::CScaleBarWidget::SetFrameFromPos(int x) {
  if (!m_TimeLine) return;
  const int last = std::max(0, m_TimeLine->GetTotalFrames() - 1);
  const int frame = std::clamp(m_TimeLine->GetFrameByPos(static_cast<float>(x)), 0, last);
  m_TimeLine->SetCurrentFrame(frame, true);
}

bool CTimeLineWidget::CScaleBarWidget::OnMouseDown(const misc::IntVector& point,
                                                   MouseButtons button, int modifiers,
                                                   bool broadcast) {
  const CKeepAlive keep(*this);
  CImageWidget::OnMouseDown(point, button, modifiers, broadcast);
  SetFrameFromPos(point.X);
  m_Dragging = true;
  return true;
}

// The constructor asks for broadcast moves and releases, so a drag keeps following the pointer off
// the bar. Direct, non-broadcast calls are refused.
bool CTimeLineWidget::CScaleBarWidget::OnMouseMove(const misc::IntVector& point, int modifiers,
                                                   bool broadcast) {
  if (!broadcast) return false;
  const CKeepAlive keep(*this);
  if (m_Dragging) SetFrameFromPos(point.X);
  return CImageWidget::OnMouseMove(point, modifiers, broadcast);
}

// Only the broadcast release ends the drag, so a release outside the bar ends it too.
bool CTimeLineWidget::CScaleBarWidget::OnMouseUp(const misc::IntVector& point, MouseButtons button,
                                                 int modifiers, bool broadcast) {
  if (!broadcast) return false;
  m_Dragging = false;
  return CImageWidget::OnMouseUp(point, button, modifiers, broadcast);
}

// Other actions stop here. The thumb's selection starts the same drag a press on the bar starts.
void CTimeLineWidget::CScaleBarWidget::OnChildAction(const std::wstring& action, CWidget* sender) {
  if (action == L"selected" && sender && sender->GetId() == L"thumb") m_Dragging = true;
}

// --- CScaleDrawerWidget ------------------------------------------------------------------

CTimeLineWidget::CScaleDrawerWidget::CScaleDrawerWidget(CTimeLineWidget& timeLine)
    : CWidget(L"drawer", 0, 0), m_TimeLine(&timeLine) {}

CTimeLineWidget::CScaleDrawerWidget::~CScaleDrawerWidget() = default;

// Integer division keeps the labels more than one label width apart. With labelWidth 30, 20 fps
// and ppf 5, there are 100 px per second, so the step is (0+1)*20 = 20 frames, one label per
// second. A label 250 px wide gives (2+1)*20 = 60.
int CTimeLineWidget::CScaleDrawerWidget::GetLabelStep(int labelWidth, int framesPerSecond,
                                                       float pixelsPerFrame) {
  const int pixelsPerSecond =
      misc::NumberCast<int>(static_cast<float>(framesPerSecond) * pixelsPerFrame);
  if (framesPerSecond < 1 || misc::NumberCast<int>(pixelsPerFrame) < 1 || pixelsPerSecond < 1)
    return 0;
  return (labelWidth / pixelsPerSecond + 1) * framesPerSecond;
}

// x is measured from the drawer's own left edge, which Load places at the scale offset inside the
// bar.
void CTimeLineWidget::CScaleDrawerWidget::DoDraw(graphics::CRenderer& renderer) {
  if (!m_TimeLine) return;
  const graphics::CFont* font = m_TimeLine->GetFont();
  const int fps = m_TimeLine->GetFramesPerSecond();
  const float ppf = m_TimeLine->GetPixelsPerFrame();
  const int labelWidth = font ? font->GetStringWidth(L"00:00") : 0;
  const int labelStep = GetLabelStep(labelWidth, fps, ppf);
  // Scales below a pixel per frame or per second have no room for ticks.
  if (labelStep == 0) return;
  // It is at least 1 here, because a nonzero label step requires that, so the division below
  // cannot be by zero.
  const int wholePpf = misc::NumberCast<int>(ppf);
  const float height = GetSize().Y;
  const graphics::Color white;
  const graphics::Color none(0, 0, 0, 0);
  // The last visible frame is ticked too: when a frame is wider than the scale offset, it
  // stands inside the ruler. The ruler's panel clips what lies beyond.
  const int total = m_TimeLine->GetTotalFrames();
  const int end = m_LastVisible < total ? m_LastVisible + 1 : total;
  // Labels left of the first visible frame still show their right halves; there are no
  // labels before frame 0.
  for (int i = std::max(0, m_FirstVisible - labelWidth / wholePpf); i < end; ++i) {
    const float x = static_cast<float>(i) * ppf;
    const bool visible = i >= m_FirstVisible;
    // An ordinary tick is a third of the height; a labelled frame gets half the height and its
    // label, centred below the tick. Frame 40 at 20 fps reads "00:02".
    if (i % labelStep != 0) {
      if (visible) renderer.RenderLine({x, 0}, {x, height / 3}, white);
      continue;
    }
    if (visible) renderer.RenderLine({x, 0}, {x, height / 2}, white);
    if (!font) continue;
    const std::wstring label = TimeLineLabel(static_cast<float>(i) / static_cast<float>(fps));
    const float width = static_cast<float>(font->GetStringWidth(label));
    renderer.RenderString(font, label, x - width / 2, height / 2, -1, -1, 1.0f, white, none);
  }
}

}  // namespace tarn::gui
