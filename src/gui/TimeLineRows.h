#pragma once
// The rows of the time line: selectable buttons for key points and for the spans between
// them, and the row that owns both, keeps them in frame order and drags its selected key
// point between its neighbours.
#include <list>
#include <map>

#include "graphics/Image.h"
#include "gui/ButtonWidget.h"
#include "gui/ImageWidget.h"
#include "gui/TimeLineWidget.h"

namespace tarn::graphics {
class CAnimatedTexture;
}

namespace tarn::gui {

// A button that stays pressed while selected; a press selects it and tells the parent
// "selected".
class CTimeLineWidget::CSelectable : public CButtonWidget {
 public:
  CSelectable(const graphics::CImage& image, std::wstring id);
  ~CSelectable() override;

  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  // Tells the parent "selected".
  virtual void OnSelected();

  bool IsSelected() const { return m_Selected; }
  // Shows the pressed look while selected, the normal one otherwise; the logical button
  // state stays as it is.
  void SetSelected(bool selected, bool notify);
  int GetPressModifiers() const { return m_PressModifiers; }

 private:
  bool m_Selected = false;
  int m_PressModifiers = 0;
  unsigned m_Shown = StateNormal;
};

class CTimeLineWidget::CKeyPointWidget : public CSelectable {
 public:
  explicit CKeyPointWidget(const CTimeLineWidget& timeLine);
  ~CKeyPointWidget() override;

  // Centres the key point on x; it always sits at the top of its row.
  void SetOffset(float x, float y) override;
  void DoDraw(graphics::CRenderer& renderer) override;

  // Nothing while locked; with notify tells the parent "value_changed", changed or not.
  void SetFrame(int frame, bool notify);
  int GetFrame() const { return m_Frame; }
  void SetInterpolate(bool interpolate) { m_Interpolate = interpolate; }
  bool IsInterpolate() const { return m_Interpolate; }
  void SetLock(bool lock) { m_Lock = lock; }
  bool IsLock() const { return m_Lock; }
  void SetState(int state) { m_State = state; }
  int GetState() const { return m_State; }
  void SetUserValue(int value) { m_UserValue = value; }
  int GetUserValue() const { return m_UserValue; }
  // Maps the state to the texture registered under the id; an unknown id changes nothing.
  void AddStateImage(int state, const std::wstring& textureId);
  void ClearStates() { m_StateImages.clear(); }

 private:
  int m_UserValue = 0;
  bool m_Interpolate = false;
  int m_Frame = 0;
  bool m_Lock = false;
  int m_State = -1;
  std::map<int, corvane::LifeWatch<graphics::CAnimatedTexture>> m_StateImages;  // null once removed
};

class CTimeLineWidget::CAnimationWidget : public CSelectable {
 public:
  CAnimationWidget(const CTimeLineWidget& timeLine, KeyPointPtrT left, KeyPointPtrT right);
  ~CAnimationWidget() override;

  void DoUpdate() override;

  const CKeyPointWidget* GetLeft() const { return m_Left.get(); }
  const CKeyPointWidget* GetRight() const { return m_Right.get(); }
  const KeyPointPtrT& GetLeftPtr() const { return m_Left; }
  const KeyPointPtrT& GetRightPtr() const { return m_Right; }
  void SetLeft(KeyPointPtrT left) { m_Left = std::move(left); }
  void SetRight(KeyPointPtrT right) { m_Right = std::move(right); }
  bool IsAssigned() const { return m_Assigned; }
  // Also makes the left key point interpolate (or not) and refreshes the look.
  void SetAssigned(bool assigned);

 private:
  bool CanShow() const;
  void Place();
  void RefreshImage();

  KeyPointPtrT m_Left;
  KeyPointPtrT m_Right;
  bool m_Assigned = false;
  graphics::CImage m_NormalImage;
  graphics::CImage m_AssignedImage;
};

class CTimeLineWidget::CAnimationBarWidget : public CImageWidget {
 public:
  using KeyPointsT = std::vector<KeyPointPtrT>;
  using AnimationPtrT = boost::intrusive_ptr<CAnimationWidget>;
  using AnimationsT = std::vector<AnimationPtrT>;

  CAnimationBarWidget(CTimeLineWidget& timeLine, int userData);
  ~CAnimationBarWidget() override;

  void OnChildAction(const std::wstring& action, CWidget* sender) override;
  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  void DoUpdate() override;

  int GetUserData() const { return m_UserData; }
  int EnumKeyPoints() const { return static_cast<int>(m_KeyPoints.size()); }
  misc::CConstGenericIterator<KeyPointsT> GetKeyPoints() const {
    return misc::CConstGenericIterator<KeyPointsT>(&m_KeyPoints);
  }
  misc::CGenericIterator<KeyPointsT> GetKeyPoints() {
    return misc::CGenericIterator<KeyPointsT>(&m_KeyPoints);
  }
  misc::CConstGenericIterator<AnimationsT> GetAnimations() const {
    return misc::CConstGenericIterator<AnimationsT>(&m_Animations);
  }
  misc::CGenericIterator<AnimationsT> GetAnimations() {
    return misc::CGenericIterator<AnimationsT>(&m_Animations);
  }

  // The key point at frame: the one already there, or a new one.
  CKeyPointWidget* InsertKeyPoint(int frame, bool interpolate, int userValue);
  bool RemoveKeyPoint(const CKeyPointWidget* keyPoint);
  CKeyPointWidget* GetKeyPointByFrame(int frame) const;
  // The last key point at or before frame.
  CKeyPointWidget* GetNearestKeyPointByFrame(int frame) const;
  bool IsKeyPointSelected() const { return m_Selected != nullptr; }
  CKeyPointWidget* GetSelectedKeyPoint() const { return m_Selected.get(); }
  CAnimationWidget* GetSelectedAnimation() const;
  void Clear();
  // Every key point and span unselected without notification; none selected.
  void Deselect();
  // Selects keyPoint (or none). With select, stores the drag bounds: a left bound of -1
  // becomes the previous key point's frame, a missing right neighbour the next key point.
  void SelectKeyPoint(CKeyPointWidget* keyPoint, bool select, int leftBound,
                      CKeyPointWidget* rightNeighbour);
  // Keeps the selected key point's drag below frame `bound` (until the next selection), so
  // that the key points a group drag takes along stay inside the line.
  void LimitRight(int bound) { m_RightBound = bound; }
  // The time line lets go of the row (it was removed, or the time line is going away).
  void DetachTimeLine() { m_TimeLine = nullptr; }

 private:
  KeyPointsT::const_iterator Find(const CKeyPointWidget* keyPoint) const;
  void AddSpan(const KeyPointPtrT& inserted);
  // A key point added beside the one being dragged bounds the drag from then on.
  void BoundDrag(const KeyPointPtrT& added);
  void RemoveSpan(AnimationsT::iterator span);
  void Relayer();

  CTimeLineWidget* m_TimeLine;
  KeyPointsT m_KeyPoints;
  AnimationsT m_Animations;
  KeyPointPtrT m_Selected;
  int m_LeftBound = -1;
  KeyPointPtrT m_RightNeighbour;
  int m_RightBound = -1;  // -1: no limit beyond the neighbour or the line's end
  bool m_Dragging = false;
  int m_UserData;
};

}  // namespace tarn::gui
