/*
 * Key points and the spans between them on one row of a time line, plus the clickable base both
 * build on. The bar keeps its key points sorted by frame with one span for each pair of
 * neighbouring key points, and adds, splits, merges and drops spans as key points come and go. A
 * press on a key point or span reaches the bar as "selected", which clears the other selections
 * and passes the choice on to the time line. Pressing a key point also starts a drag: broadcast
 * mouse moves turn into frame changes, bounded by the neighbouring key points. On each update key
 * points are placed from their frames, and spans stretch between their two key points, their look
 * following the left key point's interpolate flag.
 */
#include "gui/TimeLineRows.h"

#include <algorithm>

#include "app/ResourceManager.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Renderer.h"
#include "gui/KeepAlive.h"

namespace tarn::gui {
namespace {

// Relayer gives span i layer 100 + i and key point i layer 200 + i, so key points number above
// spans while there are at most 100 spans.
constexpr std::uint32_t kSpanLayer = 100;
constexpr std::uint32_t kKeyPointLayer = 200;

}  // namespace

// --- CSelectable -------------------------------------------------------------------------

CTimeLineWidget::CSelectable::CSelectable(const graphics::CImage& image, std::wstring id)
    : CButtonWidget(image, nullptr, std::move(id), 0, 0) {}

CTimeLineWidget::CSelectable::~CSelectable() = default;

bool CTimeLineWidget::CSelectable::OnMouseDown(const misc::IntVector& point, MouseButtons button,
                                               int modifiers, bool broadcast) {
  const CKeepAlive keep(*this);
  // Only a press the button accepts is recorded and reported; the modifiers kept here later let a
  // drag with Control pass the right neighbour.
  if (!CButtonWidget::OnMouseDown(point, button, modifiers, broadcast)) return false;
  m_PressModifiers = modifiers;
  OnSelected();
  return true;
}

// Releases are left unhandled here; the bar ends a drag in its broadcast OnMouseUp.
bool CTimeLineWidget::CSelectable::OnMouseUp(const misc::IntVector&, MouseButtons, int, bool) {
  return false;
}

void CTimeLineWidget::CSelectable::OnSelected() {
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"selected", this);
}

void CTimeLineWidget::CSelectable::SetSelected(bool selected, bool notify) {
  m_Selected = selected;
  // The pressed look marks selection; the fade runs from the look shown before to the new one, and
  // m_Shown remembers it for the next change.
  const unsigned shown = selected ? StatePressed : StateNormal;
  SetFadeStates(m_Shown, shown);
  m_Shown = shown;
  // Deselecting never notifies, and notify false lets the bar change the look without the parent
  // hearing "selected" again.
  if (selected && notify) OnSelected();
}

// --- CKeyPointWidget ---------------------------------------------------------------------

CTimeLineWidget::CKeyPointWidget::CKeyPointWidget(const CTimeLineWidget& timeLine)
    : CSelectable(graphics::CImage(timeLine.GetImageId(L"keypoint")), L"keypoint") {}

CTimeLineWidget::CKeyPointWidget::~CKeyPointWidget() = default;

void CTimeLineWidget::CKeyPointWidget::SetOffset(float x, float) {
  // The y given is ignored, so every key point sits at y 0, centred on x.
  CSelectable::SetOffset(x - GetSize().X / 2, 0);
}

void CTimeLineWidget::CKeyPointWidget::SetFrame(int frame, bool notify) {
  // While m_Lock is set, every frame change is dropped, notifying or not.
  if (m_Lock) return;
  m_Frame = frame;
  // A drag passes true, so the bar hears "value_changed" and forwards it to the time line as
  // "key_point_changed".
  if (!notify) return;
  if (CBaseWidget* parent = GetParentWidget()) {
    const CKeepAlive keep(*this);
    parent->OnChildAction(L"value_changed", this);
  }
}

void CTimeLineWidget::CKeyPointWidget::AddStateImage(int state, const std::wstring& textureId) {
  core::CResourceManager* resources = core::GetResourceManager();
  graphics::CAnimatedTexture* texture = resources ? resources->GetTexture(textureId) : nullptr;
  // A missing resource manager or texture leaves the state's earlier image, if any, in place.
  if (texture) m_StateImages[state] = texture;
}

void CTimeLineWidget::CKeyPointWidget::DoDraw(graphics::CRenderer& renderer) {
  CSelectable::DoDraw(renderer);
  const auto found = m_StateImages.find(m_State);
  // States with no image, or whose texture has no frames, draw only the button; otherwise the
  // first frame is drawn centred over it.
  if (found == m_StateImages.end() || !found->second || found->second->GetFrames().empty()) return;
  const graphics::CAnimatedTexture& texture = *found->second;
  // A 16 by 16 image on a 24 by 20 key point lands at 4, 2.
  const float x = (GetSize().X - static_cast<float>(texture.GetWidth())) / 2;
  const float y = (GetSize().Y - static_cast<float>(texture.GetHeight())) / 2;
  renderer.RenderTexture(&texture.GetFrames().front().texture, x, y, graphics::Color());
}

// --- CAnimationWidget --------------------------------------------------------------------

CTimeLineWidget::CAnimationWidget::CAnimationWidget(const CTimeLineWidget& timeLine,
                                                    KeyPointPtrT left, KeyPointPtrT right)
    : CSelectable(graphics::CImage(), L"animation"),
      m_Left(std::move(left)),
      m_Right(std::move(right)),
      m_NormalImage(timeLine.GetImageId(L"anim_normal")),
      m_AssignedImage(timeLine.GetImageId(L"anim_assigned")) {
  // Built with an empty image; the real state images come from RefreshImage once both key points
  // and both textures are there.
  RefreshImage();
}

CTimeLineWidget::CAnimationWidget::~CAnimationWidget() = default;

void CTimeLineWidget::CAnimationWidget::SetAssigned(bool assigned) {
  m_Assigned = assigned;
  // The left key point's interpolate flag mirrors the assigned look, so assigning a span marks the
  // key point it starts from.
  if (m_Left) m_Left->SetInterpolate(assigned);
  RefreshImage();
}

bool CTimeLineWidget::CAnimationWidget::CanShow() const {
  // Without both key points and both textures, the span keeps its images, size and offset as they
  // are.
  return m_Left && m_Right && m_NormalImage.GetTexture() && m_AssignedImage.GetTexture();
}

void CTimeLineWidget::CAnimationWidget::RefreshImage() {
  if (!CanShow()) return;
  CreateStateImages(m_Assigned ? m_AssignedImage : m_NormalImage);
  // Re-applies the current selection without notifying, so the new state images show the right
  // look.
  SetSelected(IsSelected(), false);
}

void CTimeLineWidget::CAnimationWidget::Place() {
  if (!CanShow()) return;
  const graphics::CImage& image = m_Assigned ? m_AssignedImage : m_NormalImage;
  // Key points at offsets 40 and 100, 8 wide, give a span 60 wide starting at 44, the left key
  // point's centre, and ending at the right one's centre.
  float width = m_Right->GetOffset().X - m_Left->GetOffset().X;
  // A key point dragged onto or past its right neighbour would give a zero or negative width; a
  // tiny width keeps the size positive.
  if (width <= 0) width = 0.001f;
  SetSize(width, static_cast<float>(image.GetTextureSize().Y));
  SetOffset(m_Left->GetOffset().X + m_Left->GetSize().X / 2, 0);
}

void CTimeLineWidget::CAnimationWidget::DoUpdate() {
  CSelectable::DoUpdate();
  Place();
  // The left key point's interpolate flag can change elsewhere; each update copies it into the
  // span's look.
  if (m_Left && m_Assigned != m_Left->IsInterpolate()) SetAssigned(m_Left->IsInterpolate());
}

// --- CAnimationBarWidget -----------------------------------------------------------------

CTimeLineWidget::CAnimationBarWidget::CAnimationBarWidget(CTimeLineWidget& timeLine, int userData)
    : CImageWidget(timeLine.GetImageId(L"anim_bar"), L"animation_bar", 0,
                   BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_TimeLine(&timeLine),
      m_UserData(userData) {}

CTimeLineWidget::CAnimationBarWidget::~CAnimationBarWidget() = default;

CTimeLineWidget::CAnimationBarWidget::KeyPointsT::const_iterator
CTimeLineWidget::CAnimationBarWidget::Find(const CKeyPointWidget* keyPoint) const {
  return std::find_if(m_KeyPoints.begin(), m_KeyPoints.end(),
                      [&](const KeyPointPtrT& candidate) { return candidate.get() == keyPoint; });
}

CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::CAnimationBarWidget::InsertKeyPoint(
    int frame, bool interpolate, int userValue) {
  // The scan stops at the first later frame, keeping the list sorted; an equal frame returns the
  // key point already there, leaving its interpolate flag and user value unchanged.
  auto place = m_KeyPoints.begin();
  for (; place != m_KeyPoints.end(); ++place) {
    if ((*place)->GetFrame() == frame) return place->get();
    if ((*place)->GetFrame() > frame) break;
  }
  // Without a time line there are no image ids for a key point, so nothing is inserted.
  if (!m_TimeLine) return nullptr;
  KeyPointPtrT keyPoint(new CKeyPointWidget(*m_TimeLine));
  keyPoint->SetUserValue(userValue);
  keyPoint->SetFrame(frame, false);
  keyPoint->SetInterpolate(interpolate);
  m_KeyPoints.insert(place, keyPoint);
  AddWidget(keyPoint);
  // A single key point has no span; from the second on, each insertion adds exactly one span.
  if (m_KeyPoints.size() >= 2) AddSpan(keyPoint);
  // Insertion shifts list positions, so every layer is numbered again.
  Relayer();
  // A key point added mid-drag can narrow the dragged key point's range.
  if (m_Dragging && m_Selected) BoundDrag(keyPoint);
  return keyPoint.get();
}

void CTimeLineWidget::CAnimationBarWidget::BoundDrag(const KeyPointPtrT& added) {
  const int frame = added->GetFrame();
  const int selected = m_Selected->GetFrame();
  // Dragging frame 30 with its neighbour at 50 and left bound 10: adding 40 makes 40 the
  // neighbour, adding 20 raises the left bound to 20, and a frame equal to 30 changes nothing.
  if (frame > selected && (!m_RightNeighbour || frame < m_RightNeighbour->GetFrame())) {
    m_RightNeighbour = added;
  } else if (frame < selected && frame > m_LeftBound) {
    m_LeftBound = frame;
  }
}

void CTimeLineWidget::CAnimationBarWidget::AddSpan(const KeyPointPtrT& inserted) {
  const int frame = inserted->GetFrame();
  // These defaults serve the second key point, when no span exists yet: the loop does not run and
  // the new span joins the first two key points.
  KeyPointPtrT left = m_KeyPoints[0];
  KeyPointPtrT right = m_KeyPoints[1];
  auto where = m_Animations.end();
  for (auto span = m_Animations.begin(); span != m_Animations.end(); ++span) {
    CAnimationWidget& existing = **span;
    // Only the first span can match here, since spans are in frame order; the new span goes in
    // front of it.
    if (frame < existing.GetLeft()->GetFrame()) {
      left = inserted;
      right = existing.GetLeftPtr();
      where = span;
      break;
    }
    // Spans 10-20 and 20-30 with 25 inserted become 10-20, 20-25 and 25-30: the new span takes the
    // left part and the existing one keeps the right.
    if (frame > existing.GetLeft()->GetFrame() && frame < existing.GetRight()->GetFrame()) {
      left = existing.GetLeftPtr();
      right = inserted;
      existing.SetLeft(inserted);
      where = span;
      break;
    }
    // Past the last span's right end the new span is appended, where staying at end(); frames
    // equal to a span end never get here, since InsertKeyPoint returns early on them.
    if (frame > existing.GetRight()->GetFrame() && span + 1 == m_Animations.end()) {
      left = existing.GetRightPtr();
      right = inserted;
      break;
    }
  }
  AnimationPtrT animation(new CAnimationWidget(*m_TimeLine, left, right));
  m_Animations.insert(where, animation);
  AddWidget(animation);
}

void CTimeLineWidget::CAnimationBarWidget::Relayer() {
  for (std::size_t i = 0; i < m_Animations.size(); ++i)
    m_Animations[i]->SetLayer(kSpanLayer + static_cast<std::uint32_t>(i));
  for (std::size_t i = 0; i < m_KeyPoints.size(); ++i)
    m_KeyPoints[i]->SetLayer(kKeyPointLayer + static_cast<std::uint32_t>(i));
}

void CTimeLineWidget::CAnimationBarWidget::RemoveSpan(AnimationsT::iterator span) {
  RemoveWidget(*span);
  m_Animations.erase(span);
}

bool CTimeLineWidget::CAnimationBarWidget::RemoveKeyPoint(const CKeyPointWidget* keyPoint) {
  const auto found = Find(keyPoint);
  if (found == m_KeyPoints.end()) return false;
  // Holds the key point while it leaves the spans, the children and the list.
  const KeyPointPtrT keep = *found;
  if (!m_Animations.empty()) {
    // The first and last key points each end one span, which goes; a middle one joins the span
    // ending at it with the next, so 10-20 and 20-30 losing 20 become 10-30.
    if (found == m_KeyPoints.begin()) {
      RemoveSpan(m_Animations.begin());
    } else if (found + 1 == m_KeyPoints.end()) {
      RemoveSpan(m_Animations.end() - 1);
    } else {
      const auto ending = std::find_if(m_Animations.begin(), m_Animations.end(),
                                       [&](const AnimationPtrT& s) { return s->GetRight() == keyPoint; });
      if (ending != m_Animations.end() && ending + 1 != m_Animations.end()) {
        (*ending)->SetRight((*(ending + 1))->GetRightPtr());
        RemoveSpan(ending + 1);
      }
    }
  }
  // Removing the selected key point ends any drag on it.
  if (m_Selected == keep) {
    m_Selected = nullptr;
    m_Dragging = false;
  }
  // A drag under way goes on stopping short of the key point that now follows.
  if (m_RightNeighbour == keep)
    m_RightNeighbour = found + 1 != m_KeyPoints.end() ? *(found + 1) : nullptr;
  RemoveWidget(keep);
  m_KeyPoints.erase(Find(keyPoint));
  return true;
}

CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::CAnimationBarWidget::GetKeyPointByFrame(
    int frame) const {
  for (const KeyPointPtrT& keyPoint : m_KeyPoints) {
    if (keyPoint->GetFrame() == frame) return keyPoint.get();
  }
  return nullptr;
}

// The list is sorted, so the last key point at or before frame wins; null when every key point
// comes later.
CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::CAnimationBarWidget::GetNearestKeyPointByFrame(
    int frame) const {
  CKeyPointWidget* nearest = nullptr;
  for (const KeyPointPtrT& keyPoint : m_KeyPoints) {
    if (keyPoint->GetFrame() <= frame) nearest = keyPoint.get();
  }
  return nearest;
}

CTimeLineWidget::CAnimationWidget* CTimeLineWidget::CAnimationBarWidget::GetSelectedAnimation() const {
  for (const AnimationPtrT& animation : m_Animations) {
    if (animation->IsSelected()) return animation.get();
  }
  return nullptr;
}

// Drops every span and key point as children and resets the selection and drag state.
void CTimeLineWidget::CAnimationBarWidget::Clear() {
  for (const AnimationPtrT& animation : m_Animations) RemoveWidget(animation);
  for (const KeyPointPtrT& keyPoint : m_KeyPoints) RemoveWidget(keyPoint);
  m_Animations.clear();
  m_KeyPoints.clear();
  m_Selected = nullptr;
  m_RightNeighbour = nullptr;
  m_Dragging = false;
}

void CTimeLineWidget::CAnimationBarWidget::Deselect() {
  // Only the looks change: nothing is notified and m_Dragging stays as it was.
  for (const KeyPointPtrT& keyPoint : m_KeyPoints) keyPoint->SetSelected(false, false);
  for (const AnimationPtrT& animation : m_Animations) animation->SetSelected(false, false);
  m_Selected = nullptr;
}

void CTimeLineWidget::CAnimationBarWidget::SelectKeyPoint(CKeyPointWidget* keyPoint, bool select,
                                                          int leftBound,
                                                          CKeyPointWidget* rightNeighbour) {
  // m_Selected is set even when select is false or keyPoint is null; the drag bounds are worked
  // out only for a real selection.
  m_Selected = keyPoint;
  if (!keyPoint || !select) return;
  m_LeftBound = leftBound;
  m_RightNeighbour = rightNeighbour;
  // -1 adds no limit beyond the right neighbour or the total frame count.
  m_RightBound = -1;
  const auto found = Find(keyPoint);
  if (found == m_KeyPoints.end()) return;
  // -1 asks for the previous key point's frame; on the first key point it stays -1, letting a drag
  // reach frame 0.
  if (m_LeftBound == -1 && found != m_KeyPoints.begin()) m_LeftBound = (*(found - 1))->GetFrame();
  // With no neighbour given, the next key point, if any, becomes it.
  if (!m_RightNeighbour && found + 1 != m_KeyPoints.end()) m_RightNeighbour = *(found + 1);
}

void CTimeLineWidget::CAnimationBarWidget::OnChildAction(const std::wstring& action,
                                                         CWidget* sender) {
  if (!sender || !m_TimeLine) return;
  const CKeepAlive keep(*this);
  auto* keyPoint = dynamic_cast<CKeyPointWidget*>(sender);
  auto* animation = dynamic_cast<CAnimationWidget*>(sender);
  if (action == L"selected") {
    // Clears every selection first, then marks the sender without it notifying again.
    Deselect();
    if (keyPoint) {
      SelectKeyPoint(keyPoint, true, -1, nullptr);
      keyPoint->SetSelected(true, false);
      // The press starts a drag carried on by broadcast mouse moves until a broadcast release.
      m_Dragging = true;
      // The time line hears of selections with the bar as sender, and of frame changes with the
      // key point as sender.
      m_TimeLine->OnChildAction(L"key_point_selected", this);
    } else if (animation) {
      animation->SetSelected(true, false);
      m_TimeLine->OnChildAction(L"animation_selected", this);
    }
  } else if (action == L"value_changed" && keyPoint) {
    m_TimeLine->OnChildAction(L"key_point_changed", keyPoint);
  }
}

bool CTimeLineWidget::CAnimationBarWidget::OnMouseMove(const misc::IntVector& point, int,
                                                       bool broadcast) {
  // Only broadcast moves drive the drag, and any broadcast move is consumed even when no drag
  // runs.
  if (!broadcast) return false;
  if (!m_Dragging || !m_Selected || !m_TimeLine) return true;
  // Control held at the press, or no key point to the right, lets the drag run up to the total
  // frame count.
  const bool free = (m_Selected->GetPressModifiers() & ControlPressed) != 0 || !m_RightNeighbour;
  int rightLimit = free ? m_TimeLine->GetTotalFrames() : m_RightNeighbour->GetFrame();
  if (m_RightBound >= 0) rightLimit = std::min(rightLimit, m_RightBound);
  // Left bound 10, neighbour at 20, pointer at frame 25: min(19, 25) gives 19, and max(11, 19)
  // keeps it; if the bounds cross, the left one wins, as max comes last.
  const int frame = std::max(m_LeftBound + 1,
                             std::min(rightLimit - 1, m_TimeLine->GetFrameByPos(static_cast<float>(point.X))));
  // Only real changes notify, so the time line hears "key_point_changed" once for each new frame.
  if (frame != m_Selected->GetFrame()) m_Selected->SetFrame(frame, true);
  return true;
}

bool CTimeLineWidget::CAnimationBarWidget::OnMouseUp(const misc::IntVector& point,
                                                     MouseButtons button, int modifiers,
                                                     bool broadcast) {
  if (!broadcast) return false;
  const CKeepAlive keep(*this);
  // Any broadcast release ends the drag, and the time line is told which key point stopped moving.
  if (m_Dragging) {
    m_Dragging = false;
    if (m_TimeLine && m_Selected) m_TimeLine->OnChildAction(L"key_point_changing_ended", m_Selected.get());
  }
  return CImageWidget::OnMouseUp(point, button, modifiers, broadcast);
}

void CTimeLineWidget::CAnimationBarWidget::DoUpdate() {
  if (m_TimeLine) {
    // Key points follow their frames on every update, so a frame set by a drag or by the time line
    // moves the widget then.
    for (const KeyPointPtrT& keyPoint : m_KeyPoints)
      keyPoint->SetOffset(m_TimeLine->GetPosByFrame(keyPoint->GetFrame()), 0);
  }
  CImageWidget::DoUpdate();
}

}  // namespace tarn::gui
