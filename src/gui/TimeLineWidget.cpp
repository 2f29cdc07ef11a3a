/*
 * Builds and runs the time-line control from named child panels (ruler, labelled rows, two scroll
 * bars, close button) and converts between frames, pixels and milliseconds. Load reads the
 * settings, finds the panels, and then runs the sizing, scroll and placing steps in order; rows
 * can be added only after that layout, because they go into containers it creates. Selections
 * coming up from a row deselect the other rows and move the current frame. A Ctrl press on a key
 * point starts a group drag, in which later key points follow it. m_Group, m_GroupLeader and
 * m_GroupLeaderRow are shared by PrepareGroup, MoveGroup, DropFromGroup and ResetGroup. The
 * control can also be dragged inside its parent.
 */
#include "gui/TimeLineWidget.h"

#include <algorithm>
#include <cmath>

#include "app/ResourceManager.h"
#include "core/SettingsGroup.h"
#include "graphics/Image.h"
#include "gui/ControlServices.h"
#include "gui/ImageWidget.h"
#include "gui/KeepAlive.h"
#include "gui/ScrollWidget.h"
#include "gui/SettingsRead.h"
#include "gui/TimeLineRows.h"
#include "gui/TimeLineRuler.h"
#include "log/SubSystemLogClient.h"
#include "misc/NumberCast.h"

namespace tarn::gui {
namespace {

// The background uses these so it stretches with the control.
constexpr int kAllAnchors =
    CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
// Used whenever the settings give zero or fewer frames per second.
constexpr int kDefaultFramesPerSecond = 20;

// Used on the panels and rows this code lays out, so that each one is drawn and takes input.
void ShowAndEnable(CBaseWidget& widget) {
  widget.RemFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
}

}  // namespace

// Broadcast moves and releases let a drag of the whole control continue while the pointer is
// outside it.
CTimeLineWidget::CTimeLineWidget(std::wstring id, int totalFrames, int framesPerSecond,
                                 float pixelsPerFrame)
    : CWidget(std::move(id), 0, BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_TotalFrames(totalFrames),
      m_FramesPerSecond(framesPerSecond),
      m_PixelsPerFrame(pixelsPerFrame) {}

CTimeLineWidget::~CTimeLineWidget() {
  // Rows or a ruler kept alive by a script must not reach back into a destroyed time line.
  for (const RowT& row : m_Rows) row.first->DetachTimeLine();
  if (m_Ruler) m_Ruler->DetachTimeLine();
}

// An unknown key returns a function-local static, so the returned reference outlives the call.
// Load fills the keys keypoint, anim_normal, anim_assigned and anim_bar.
const std::wstring& CTimeLineWidget::GetImageId(const std::wstring& key) const {
  static const std::wstring kNone;
  const auto found = m_ImageIds.find(key);
  return found == m_ImageIds.end() ? kNone : found->second;
}

// --- Frames, pixels and milliseconds -----------------------------------------------------

int CTimeLineWidget::FrameToTime(int frame) const {
  // Zero fps would divide by zero, so it maps every frame to time 0.
  if (m_FramesPerSecond == 0) return 0;
  // The milliseconds per frame are divided first, in integers: 20 fps gives 50, so frame 7 is 350.
  // 30 fps gives 33, so frame 30 is 990, not 1000. The long long product is then clamped into int.
  const long long time = static_cast<long long>(frame) * (1000 / m_FramesPerSecond);
  return misc::ClampToInt(time);
}

int CTimeLineWidget::TimeToFrame(int milliseconds) const {
  // The long long product cannot overflow, and the division truncates toward zero: 990 ms at 20
  // fps is 19 frames, not 19.8.
  return static_cast<int>(static_cast<long long>(milliseconds) * m_FramesPerSecond / 1000);
}

int CTimeLineWidget::GetFrameByPos(float x) const {
  // The inverse of GetPosByFrame: with ppf 5 and scale offset 10, x 37 gives 5.4 before the cast
  // to int.
  return misc::NumberCast<int>((x - m_ScaleOffset) / m_PixelsPerFrame);
}

float CTimeLineWidget::GetPosByFrame(int frame) const {
  // With ppf 5 and scale offset 10, frame 5 sits at x 35.
  return static_cast<float>(frame) * m_PixelsPerFrame + m_ScaleOffset;
}

float CTimeLineWidget::GetContentWidth() const {
  // For example, 1200 frames at 5 px plus an offset of 10 gives 6010.
  return static_cast<float>(m_TotalFrames) * m_PixelsPerFrame + m_ScaleOffset;
}

float CTimeLineWidget::GetContentHeight() const {
  // Each row is made with the height of panel_animation_bar, so the first row's height stands for
  // them all.
  return m_Rows.empty() ? 0.0f
                        : static_cast<float>(m_Rows.size()) * m_Rows.front().first->GetSize().Y;
}

// There is no clamping here; the ruler clamps its own frames. The notification goes straight to
// the base handler with the control as sender, so this class's own OnChildAction, which swallows
// "value_changed", does not see it.
void CTimeLineWidget::SetCurrentFrame(int frame, bool notify) {
  m_CurrentFrame = frame;
  if (notify) CWidget::OnChildAction(L"value_changed", this);
}

// --- Loading and layout ------------------------------------------------------------------

void CTimeLineWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  // Without "length" the line has 0 seconds, and so 0 frames.
  int seconds = 0;
  ReadIntValue(node, L"length", seconds);
  // Starting from the current scale means a missing step_line keeps it; a value of zero or less is
  // logged and also keeps it.
  float pixelsPerFrame = m_PixelsPerFrame;
  ReadFloatValue(node, L"step_line", pixelsPerFrame);
  if (pixelsPerFrame > 0) {
    m_PixelsPerFrame = pixelsPerFrame;
  } else {
    // The widget's own id is read later, with the base keys.
    GetLog().LogFormat(core::Error, L"Time line \"%s\": step_line must be above 0", node.GetString(L"id"));
  }
  ReadIntValue(node, L"frames_per_second", m_FramesPerSecond);
  if (m_FramesPerSecond <= 0) m_FramesPerSecond = kDefaultFramesPerSecond;
  // The product is formed in long long and clamped, so a negative length gives 0 and a huge one
  // stops at INT32_MAX. For example, 60 seconds at 20 fps is 1200 frames.
  m_TotalFrames = static_cast<int>(std::clamp<long long>(
      static_cast<long long>(seconds) * m_FramesPerSecond, 0, INT32_MAX));
  ReadFloatValue(node, L"scale_offset", m_ScaleOffset);
  if (node.IsValue(L"draggable")) m_Draggable = node.GetBool(L"draggable");
  core::CResourceManager* resources = core::GetResourceManager();
  // The font is null when there is no resource manager or no "font" key; labels and the ruler then
  // draw no text.
  m_Font = resources && node.IsValue(L"font") ? resources->GetFont(node.GetString(L"font")) : nullptr;
  // Clearing first means a second Load replaces the ids instead of keeping stale ones.
  m_ImageIds.clear();
  m_ImageIds[L"keypoint"] = node.GetString(L"keypoint_image");
  m_ImageIds[L"anim_normal"] = node.GetString(L"anim_image_normal");
  m_ImageIds[L"anim_assigned"] = node.GetString(L"anim_image_assigned");
  m_ImageIds[L"anim_bar"] = node.GetString(L"anim_bar_image");

  // It is added before the base Load reads the other children, so it comes first among them. It
  // can be sized only after that Load, once the control's own size is known.
  boost::intrusive_ptr<CImageWidget> background(new CImageWidget(node.GetString(L"back_image"), L"", 0, 0));
  background->SetAnchors(kAllAnchors);
  graphics::CImage& image = background->GetImage();
  image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
  AddWidget(background);
  CWidget::Load(node, templates);
  background->SetSize(GetSize().X, GetSize().Y);
  for (const wchar_t* key : {L"back_image", L"scale_bar_image", L"thumb_image", L"keypoint_image",
                             L"anim_image_normal", L"anim_image_assigned", L"anim_bar_image"})
    ReportMissingPicture(L"time_line_widget", *this, node.GetValue(key));
  ReportMissingFont(L"time_line_widget", *this, node.GetValue(L"font"));

  // Without the required panels, the control keeps only its background. Every later step and
  // AddAnimationBar checks for the missing parts. The horizontal scroll step must run before the
  // ruler step, which turns its value into the ruler's offset.
  if (!LayOut(node, templates)) return;
  SizingStep();
  VerticalScrollStep();
  HorizontalScrollStep();
  RulerScrollStep();
  PlacingStep();
}

// Scroll bars come before contents because AddContents uses the main panel's height after it is
// shortened for the horizontal bar.
bool CTimeLineWidget::LayOut(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  if (!FindPanels()) return false;
  m_CloseButton->SetOffset(GetSize().X - m_CloseButton->GetSize().X, 0);
  AddScrollBars(node, templates);
  AddContents(node, templates);
  return true;
}

// Only the existence of panel_animation_bar is checked here; AddAnimationBar later reads its
// height as the row height.
bool CTimeLineWidget::FindPanels() {
  m_CloseButton = GetWidget(L"button_close");
  m_LabelsPanel = GetWidget(L"panel_labels", true);
  m_MainPanel = GetWidget(L"panel_main", true);
  m_ScalePanel = GetWidget(L"panel_scale", true);
  m_AnimationsPanel = GetWidget(L"panel_animations", true);
  const WidgetPtrT barPanel = GetWidget(L"panel_animation_bar", true);
  if (m_CloseButton && m_LabelsPanel && m_MainPanel && m_ScalePanel && m_AnimationsPanel && barPanel) return true;
  GetLog().LogFormat(core::Error,
                     L"Time line \"%s\" needs the children button_close, panel_labels, "
                     L"panel_main, panel_scale, panel_animations and panel_animation_bar",
                     GetId());
  // On failure the scale panel pointer is reset, while the other found pointers stay set.
  m_ScalePanel = nullptr;
  return false;
}

void CTimeLineWidget::AddScrollBars(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  const float h = GetSize().Y;
  const graphics::CImage none;
  // The bars start with empty images, and their own settings children fill them in through Load.
  m_VerticalScroll = new CScrollWidget(none, none, none, none, true, L"", 0, 0);
  m_VerticalScroll->Load(node.GetChild(L"vertical_scroll"), templates);
  m_VerticalScroll->SetOffset(GetSize().X - m_VerticalScroll->GetSize().X, m_ScalePanel->GetSize().Y);
  m_VerticalScroll->SetWheelStep(0);
  AddWidget(m_VerticalScroll);

  CBaseWidget& main = *m_MainPanel;
  // The main panel ends where the close button or the vertical bar begins, whichever is further
  // left. The scale panel is then stretched to the rest of that width.
  main.SetSize(std::min(m_CloseButton->GetOffset().X, m_VerticalScroll->GetOffset().X) -
                   main.GetOffset().X,
               h);
  ShowAndEnable(main);
  main.AddFlags(FlagClipDraw);
  m_ScalePanel->SetSize(main.GetSize().X - m_ScalePanel->GetOffset().X, m_ScalePanel->GetSize().Y);

  m_HorizontalScroll = new CScrollWidget(none, none, none, none, false, L"", 0, 0);
  m_HorizontalScroll->Load(node.GetChild(L"horizontal_scroll"), templates);
  // The scale panel's x inside main plus main's x puts the bar under the ruler's columns, in the
  // control's coordinates.
  m_HorizontalScroll->SetOffset(m_ScalePanel->GetOffset().X + main.GetOffset().X,
                                h - m_HorizontalScroll->GetSize().Y);
  m_HorizontalScroll->SetSize(m_ScalePanel->GetSize().X, m_HorizontalScroll->GetSize().Y);
  m_HorizontalScroll->SetWheelStep(0);
  AddWidget(m_HorizontalScroll);

  // Example: height 300, a 16-high horizontal bar and a 24-high scale panel leave main 284 high
  // and the vertical bar 260 high, starting at y 24.
  main.SetSize(main.GetSize().X, main.GetSize().Y - m_HorizontalScroll->GetSize().Y);
  m_VerticalScroll->SetSize(m_VerticalScroll->GetSize().X,
                            main.GetSize().Y - m_ScalePanel->GetSize().Y);
}

void CTimeLineWidget::AddContents(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  const CBaseWidget& main = *m_MainPanel;
  CBaseWidget& animations = *m_AnimationsPanel;
  animations.SetOffset(0, m_ScalePanel->GetSize().Y);
  animations.SetSize(main.GetSize().X, main.GetSize().Y - animations.GetOffset().Y);

  // The ruler must be sized before its Load, which sizes the drawer and thumb from it.
  m_Ruler = new CScaleBarWidget(*this, node.GetString(L"scale_bar_image"));
  m_Ruler->SetSize(m_ScalePanel->GetSize().X, m_ScalePanel->GetSize().Y);
  ShowAndEnable(*m_Ruler);
  m_Ruler->Load(node, templates);
  m_ScalePanel->AddWidget(m_Ruler);

  ShowAndEnable(animations);
  animations.AddFlags(FlagClipDraw);
  // PlacingStep sets this container's x to the scale panel's x, so frame 0 of every row lines up
  // with frame 0 of the ruler.
  m_RowsContainer = new CWidget(L"", 0, 0);
  animations.AddWidget(m_RowsContainer);

  CBaseWidget& labels = *m_LabelsPanel;
  labels.SetOffset(0, animations.GetOffset().Y);
  // The labels panel fills the strip left of the main panel, at the same height and y as the rows.
  labels.SetSize(main.GetOffset().X, animations.GetSize().Y);
  ShowAndEnable(labels);
  labels.AddFlags(FlagClipDraw);
  m_LabelsContainer = new CWidget(L"", 0, 0);
  m_LabelsContainer->SetSize(main.GetOffset().X, 0);
  labels.AddWidget(m_LabelsContainer);
}

void CTimeLineWidget::SizingStep() {
  if (!m_RowsContainer || !m_LabelsContainer) return;
  const float width = GetContentWidth(), height = GetContentHeight();
  m_RowsContainer->SetSize(width, height);
  m_LabelsContainer->SetSize(m_LabelsContainer->GetSize().X, height);
  for (const auto& [row, label] : m_Rows) {
    row->SetSize(width, row->GetSize().Y);
    label->SetSize(m_LabelsContainer->GetSize().X, row->GetSize().Y);
  }
}

// This runs after every row change, and it scrolls back to the top each time. One click moves one
// row; a page is the visible rows area.
void CTimeLineWidget::VerticalScrollStep() {
  if (!m_VerticalScroll) return;
  const CKeepAlive keep(*this);
  if (!m_Rows.empty()) m_VerticalScroll->SetButtonValue(m_Rows.front().first->GetSize().Y);
  m_VerticalScroll->SetMaxValue(GetContentHeight());
  m_VerticalScroll->SetValue(0);
  m_VerticalScroll->SetPageSize(m_AnimationsPanel ? m_AnimationsPanel->GetSize().Y : 1.0f);
}

void CTimeLineWidget::HorizontalScrollStep() {
  if (!m_HorizontalScroll) return;
  const CKeepAlive keep(*this);
  // The bar counts in frames, with the scale offset turned into frames: 1200 frames with offset 10
  // at 5 px give a maximum of 1202, a click of 60.1 and, for a 1000 px scale panel, a page of 200.
  const float maximum = static_cast<float>(m_TotalFrames) + m_ScaleOffset / m_PixelsPerFrame;
  m_HorizontalScroll->SetMaxValue(maximum);
  m_HorizontalScroll->SetButtonValue(maximum / 20);
  m_HorizontalScroll->SetValue(0);
  m_HorizontalScroll->SetPageSize((m_ScalePanel ? m_ScalePanel->GetSize().X : 0.0f) / m_PixelsPerFrame);
}

// Maps the bar's value linearly onto the content size and negates it, to move content left or up:
// value 601 of 1202 over 6010 px gives -3005. A bar that is missing, or has no positive maximum,
// gives 0.
float CTimeLineWidget::ScrollShift(const CScrollWidget* scroll, float content) const {
  if (!scroll || !(scroll->GetMaxValue() > 0)) return 0.0f;
  return -(scroll->GetValue() * content / scroll->GetMaxValue());
}

// Setting the offset also makes the ruler recompute the frames it draws.
void CTimeLineWidget::RulerScrollStep() {
  if (!m_Ruler) return;
  const float width = GetContentWidth();
  m_Ruler->SetSize(width, m_Ruler->GetSize().Y);
  m_Ruler->SetOffset(ScrollShift(m_HorizontalScroll.get(), width), 0);
}

// Rows move with both bars, while labels move only vertically. Rows are stacked in the order they
// were added.
void CTimeLineWidget::PlacingStep() {
  if (!m_RowsContainer || !m_LabelsContainer || !m_ScalePanel) return;
  const float dx = ScrollShift(m_HorizontalScroll.get(), GetContentWidth());
  const float dy = ScrollShift(m_VerticalScroll.get(), GetContentHeight());
  m_RowsContainer->SetOffset(m_ScalePanel->GetOffset().X + dx, dy);
  m_LabelsContainer->SetOffset(0, dy);
  float y = 0;
  for (const auto& [row, label] : m_Rows) {
    row->SetOffset(row->GetOffset().X, y);
    label->SetOffset(label->GetOffset().X, y);
    y += row->GetSize().Y;
  }
}

// --- Rows --------------------------------------------------------------------------------

CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::AddAnimationBar(const std::wstring& name,
                                                                       int userData) {
  // Before a successful layout there are no containers, and no row is made. The row's width stays
  // 0 until the SizingStep below.
  if (!m_RowsContainer || !m_LabelsContainer) return nullptr;
  const WidgetPtrT barPanel = GetWidget(L"panel_animation_bar", true);
  const float height = barPanel ? barPanel->GetSize().Y : 0.0f;
  AnimationBarPtrT row(new CAnimationBarWidget(*this, userData));
  row->SetSize(0, height);
  ShowAndEnable(*row);
  m_RowsContainer->AddWidget(row);
  boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget(m_Font, name, L"", 0, 0));
  label->SetJustifications(JustifyCenterH, JustifyCenterV);
  m_LabelsContainer->AddWidget(label);
  m_Rows.emplace_back(row, label);
  SizingStep();
  VerticalScrollStep();
  PlacingStep();
  return row.get();
}

// With duplicate user data, the row added first wins.
CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::GetAnimationBarByUserData(int value) const {
  for (const RowT& row : m_Rows) {
    if (row.first->GetUserData() == value) return row.first.get();
  }
  return nullptr;
}

// Rows are searched in the order they were added. OnChildAction deselects the other rows on each
// selection from a row.
CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::GetSelectedKeyPoint() const {
  for (const RowT& row : m_Rows) {
    if (CKeyPointWidget* keyPoint = row.first->GetSelectedKeyPoint()) return keyPoint;
  }
  return nullptr;
}

CTimeLineWidget::CAnimationWidget* CTimeLineWidget::GetSelectedAnimation() const {
  for (const RowT& row : m_Rows) {
    if (CAnimationWidget* animation = row.first->GetSelectedAnimation()) return animation;
  }
  return nullptr;
}

// An unknown row changes nothing and returns false. The row is detached before removal, so a
// reference held elsewhere no longer calls back. It leaves the group before being erased from the
// row list.
bool CTimeLineWidget::RemoveAnimationBar(const CAnimationBarWidget* row) {
  const auto found = std::find_if(m_Rows.begin(), m_Rows.end(),
                                  [&](const RowT& candidate) { return candidate.first.get() == row; });
  if (found == m_Rows.end()) return false;
  found->first->DetachTimeLine();
  m_RowsContainer->RemoveWidget(found->first);
  m_LabelsContainer->RemoveWidget(found->second);
  DropFromGroup(*row);
  m_Rows.erase(found);
  SizingStep();
  VerticalScrollStep();
  PlacingStep();
  return true;
}

// Each row's key points are cleared before it is detached and removed. The group is reset because
// its rows are gone.
void CTimeLineWidget::Clear() {
  for (const RowT& row : m_Rows) {
    row.first->Clear();
    row.first->DetachTimeLine();
    m_RowsContainer->RemoveWidget(row.first);
    m_LabelsContainer->RemoveWidget(row.second);
  }
  m_Rows.clear();
  ResetGroup();
  VerticalScrollStep();
}

// Before layout there are no bars, so setting does nothing and getting returns 0.
void CTimeLineWidget::SetScrollValue(bool vertical, float value) {
  CScrollWidget* scroll = vertical ? m_VerticalScroll.get() : m_HorizontalScroll.get();
  if (scroll) scroll->SetValue(value);
}

float CTimeLineWidget::GetScrollValue(bool vertical) const {
  const CScrollWidget* scroll = vertical ? m_VerticalScroll.get() : m_HorizontalScroll.get();
  return scroll ? scroll->GetValue() : 0.0f;
}

// --- Actions and group drags -------------------------------------------------------------

void CTimeLineWidget::ResetGroup() {
  m_Group.clear();
  m_GroupLeader = nullptr;
  m_GroupLeaderRow = nullptr;
}

// Removing the leader's row ends the whole group drag.
void CTimeLineWidget::DropFromGroup(const CAnimationBarWidget& row) {
  if (m_GroupLeaderRow == &row) {
    ResetGroup();
    return;
  }
  // The other rows of a group drag under way keep following their leader.
  m_Group.erase(std::remove_if(m_Group.begin(), m_Group.end(),
                               [&](const auto& entry) { return entry.first.get() == &row; }),
                m_Group.end());
}

// Local copies keep the group and its widgets referenced, even if a notification sent by SetFrame
// resets m_Group. Each member is briefly made its row's selected key point and given the leader's
// frame plus its recorded distance: a member 10 frames after a leader now at 45 goes to 55. The
// leader is then selected again so its drag continues.
void CTimeLineWidget::MoveGroup() {
  const KeyPointPtrT leader = m_GroupLeader;
  const AnimationBarPtrT leaderRow = m_GroupLeaderRow;
  const GroupT group = m_Group;
  const int base = leader->GetFrame();
  leaderRow->SelectKeyPoint(nullptr, false, 0, nullptr);
  leader->SetSelected(false, false);
  for (const auto& [row, members] : group) {
    for (const auto& [keyPoint, distance] : members) {
      row->SelectKeyPoint(keyPoint.get(), false, 0, nullptr);
      keyPoint->SetSelected(true, false);
      keyPoint->SetFrame(base + distance, true);
      keyPoint->SetSelected(false, false);
    }
    row->SelectKeyPoint(nullptr, false, 0, nullptr);
  }
  leaderRow->SelectKeyPoint(leader.get(), false, 0, nullptr);
  leader->SetSelected(true, false);
}

// Key points at or after the leader's frame join the group with their distances: those in the
// leader's row only, or in all rows when Alt was held. This relies on each row keeping its key
// points in frame order.
void CTimeLineWidget::PrepareGroup(CAnimationBarWidget& leaderRow, CKeyPointWidget& leader) {
  m_GroupLeader = &leader;
  m_GroupLeaderRow = &leaderRow;
  const bool allRows = (leader.GetPressModifiers() & AltPressed) != 0;
  const int leaderFrame = leader.GetFrame();
  int smallestGap = -1;
  int farthest = 0;
  for (const RowT& entry : m_Rows) {
    CAnimationBarWidget& row = *entry.first;
    if (!allRows && &row != &leaderRow) continue;
    std::vector<std::pair<KeyPointPtrT, int>> members;
    bool measured = false;
    const CKeyPointWidget* previous = nullptr;
    for (auto it = row.GetKeyPoints(); !it.IsEnd(); it.Next()) {
      const KeyPointPtrT& keyPoint = it.Get();
      const int frame = keyPoint->GetFrame();
      if (frame >= leaderFrame) {
        if (keyPoint.get() != &leader) {
          members.emplace_back(keyPoint, frame - leaderFrame);
          farthest = std::max(farthest, frame - leaderFrame);
        }
        // In each row, the first key point at or after the leader's frame is checked against the
        // one before it. The smallest such gap over all rows bounds the leader's move to the left.
        // For example, with the leader at 40, row A at 30,40,50 and row B at 35,60, the gaps are
        // 10 and 25, so the left bound is 30.
        if (!measured && previous) {
          const int gap = frame - previous->GetFrame();
          if (smallestGap < 0 || gap < smallestGap) smallestGap = gap;
        }
        measured = true;
      }
      previous = keyPoint.get();
    }
    if (!members.empty()) m_Group.emplace_back(&row, std::move(members));
  }
  // Without a measured gap, no bounds are set here. A farthest member 20 frames out, with 100
  // frames in total, limits the leader to below 80.
  if (smallestGap >= 0) leaderRow.SelectKeyPoint(&leader, true, leaderFrame - smallestGap, nullptr);
  // The last member may go no further than the last frame; one that a script put beyond it
  // keeps the group from going right, rather than pulling the leader left at the first move.
  leaderRow.LimitRight(std::max(m_TotalFrames - farthest, leaderFrame + 1));
}

// Actions without a sender are ignored.
void CTimeLineWidget::OnChildAction(const std::wstring& action, CWidget* sender) {
  if (!sender) return;
  const CKeepAlive keep(*this);
  if (action == L"key_point_changed") {
    // The group follows only while its leader is still its row's selected key point.
    if (m_GroupLeader && m_GroupLeaderRow &&
        m_GroupLeaderRow->GetSelectedKeyPoint() == m_GroupLeader.get()) {
      MoveGroup();
    }
    CWidget::OnChildAction(action, sender);
    return;
  }
  if (action == L"key_point_changing_ended") {
    CWidget::OnChildAction(action, sender);
    return;
  }
  // Scroll changes only re-place the content, and they go no further up.
  if (action == L"value_changed") {
    if (sender == m_HorizontalScroll.get()) {
      RulerScrollStep();
      PlacingStep();
    } else if (sender == m_VerticalScroll.get()) {
      PlacingStep();
    }
    return;
  }
  // The close button's press is reported upward as "timeline_close", with the control as sender.
  if (action == L"pressed" && sender->GetId() == L"button_close") {
    CWidget::OnChildAction(L"timeline_close", this);
    return;
  }
  if (action != L"key_point_selected" && action != L"animation_selected") return;
  // A selection from something other than a row is still passed on, but no other row is
  // deselected.
  auto* row = dynamic_cast<CAnimationBarWidget*>(sender);
  if (row) {
    for (const RowT& entry : m_Rows) {
      if (entry.first.get() != row) entry.first->Deselect();
    }
    CKeyPointWidget* keyPoint = row->GetSelectedKeyPoint();
    if (action == L"key_point_selected" && keyPoint) {
      // Every new key point selection ends any earlier group, moves the current frame to the key
      // point, and starts a group only if Ctrl was held at the press.
      ResetGroup();
      SetCurrentFrame(keyPoint->GetFrame(), true);
      if (keyPoint->GetPressModifiers() & ControlPressed) PrepareGroup(*row, *keyPoint);
    }
  }
  CWidget::OnChildAction(action, sender);
}

// --- Dragging the control ----------------------------------------------------------------

misc::FloatVector CTimeLineWidget::ToParent(const misc::IntVector& point) const {
  // Turns a point given relative to the control into the parent's frame. The drag math stays
  // stable this way while the control's own offset changes.
  return misc::FloatVector(point) * GetRotation() + GetOffset();
}

bool CTimeLineWidget::OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                                  bool broadcast) {
  // Children get the press first; only an unhandled press on a draggable control that has a parent
  // starts moving it.
  if (CWidget::OnMouseDown(point, button, modifiers, broadcast)) return true;
  if (!m_Draggable || !GetParentWidget()) return false;
  m_PressPoint = ToParent(point);
  m_OffsetAtPress = GetOffset();
  m_Dragging = true;
  return true;
}

bool CTimeLineWidget::OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) {
  if (!broadcast) return false;
  CWidget::OnMouseMove(point, modifiers, broadcast);
  if (m_Dragging) {
    // The new offset is the offset at the press plus the pointer's travel: pressed at (100,50)
    // with offset (20,20) and moved to (130,45), it becomes (50,15).
    const misc::FloatVector offset = m_OffsetAtPress + (ToParent(point) - m_PressPoint);
    SetOffset(offset.X, offset.Y);
  }
  return true;
}

bool CTimeLineWidget::OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                                bool broadcast) {
  // The base handler sees every release; only the broadcast one ends the drag, at the release
  // point.
  CWidget::OnMouseUp(point, button, modifiers, broadcast);
  if (!broadcast) return false;
  if (m_Dragging) {
    const misc::FloatVector offset = m_OffsetAtPress + (ToParent(point) - m_PressPoint);
    SetOffset(offset.X, offset.Y);
    m_Dragging = false;
  }
  return true;
}

// These values apply only until Load reads the settings.
CWidget* CreateTimeLineWidget() { return new CTimeLineWidget(std::wstring(), 0, 10, 5.0f); }

}  // namespace tarn::gui
