// The time line of "gui": the widget, its rows, key points and spans, and the iterators
// over them.
#include <string>
#include <type_traits>
#include <utility>

#include "bindings/GuiClasses.h"
#include "gui/LabelWidget.h"
#include "gui/TimeLineRows.h"
#include "gui/TimeLineWidget.h"

namespace tarn::bindings::gui_api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using gui::CTimeLineWidget;
using Row = CTimeLineWidget::CAnimationBarWidget;
using KeyPoint = CTimeLineWidget::CKeyPointWidget;
using Span = CTimeLineWidget::CAnimationWidget;

// Walks a row's or the time line's elements. Get gives a copy of the element, so that what a
// script keeps stays valid when the time line changes; the iterator keeps its owner alive.
template <class It>
struct Walk {
  using Value = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<const It&>().Get())>>;
  static void Next(It& it) {
    if (it.IsEnd()) corvane::RaiseError("iterator: Next at the end");
    it.Next();
  }
  static Value Get(const It& it) {
    if (it.IsEnd()) corvane::RaiseError("iterator: Get at the end");
    return it.Get();
  }
  static bool IsEnd(const It& it) { return it.IsEnd(); }
};

template <class It>
GenericClass* IteratorClass(const char* name) {
  auto* cls = new CustomClass<It>(name);
  cls->Method("Next", &Walk<It>::Next).Method("Get", &Walk<It>::Get).Method("IsEnd", &Walk<It>::IsEnd);
  return cls;
}

using KeyPointIteratorT = misc::CGenericIterator<Row::KeyPointsT>;
using ConstKeyPointIteratorT = misc::CConstGenericIterator<Row::KeyPointsT>;
using AnimationIteratorT = misc::CGenericIterator<Row::AnimationsT>;
using ConstAnimationIteratorT = misc::CConstGenericIterator<Row::AnimationsT>;
using AnimationBarIteratorT = misc::CGenericIterator<CTimeLineWidget::RowsT>;
using ConstAnimationBarIteratorT = misc::CConstGenericIterator<CTimeLineWidget::RowsT>;

GenericClass* KeyPointClass() {
  auto* cls = new CustomClass<KeyPoint>("CKeyPointWidget");
  cls->Method("SetInterpolate", &KeyPoint::SetInterpolate).Method("IsInterpolate", &KeyPoint::IsInterpolate);
  cls->Method("SetFrame", &KeyPoint::SetFrame).Method("GetFrame", &KeyPoint::GetFrame);
  cls->Method("SetLock", &KeyPoint::SetLock).Method("IsLock", &KeyPoint::IsLock);
  cls->Method("IsSelected", &KeyPoint::IsSelected).Method("SetState", &KeyPoint::SetState);
  cls->Method("AddStateImage", &KeyPoint::AddStateImage).Method("ClearStates", &KeyPoint::ClearStates);
  return cls;
}

GenericClass* SpanClass() {
  auto* cls = new CustomClass<Span>("CAnimationWidget");
  cls->Method("SetAssigned", &Span::SetAssigned);
  cls->Method("GetLeft", &Span::GetLeft).Method("GetRight", &Span::GetRight);
  return cls;
}

KeyPointIteratorT GetKeyPoints(Row& row) { return row.GetKeyPoints(); }
ConstKeyPointIteratorT GetKeyPointsConst(const Row& row) { return row.GetKeyPoints(); }
AnimationIteratorT GetAnimations(Row& row) { return row.GetAnimations(); }
ConstAnimationIteratorT GetAnimationsConst(const Row& row) { return row.GetAnimations(); }
KeyPoint* KeyPointByFrame(Row& row, int frame) { return row.GetKeyPointByFrame(frame); }
const KeyPoint* KeyPointByFrameConst(const Row& row, int frame) { return row.GetKeyPointByFrame(frame); }
KeyPoint* NearestKeyPoint(Row& row, int frame) { return row.GetNearestKeyPointByFrame(frame); }
const KeyPoint* NearestKeyPointConst(const Row& row, int frame) { return row.GetNearestKeyPointByFrame(frame); }
unsigned EnumKeyPoints(Row& row) { return static_cast<unsigned>(row.EnumKeyPoints()); }

GenericClass* RowClass() {
  auto* cls = new CustomClass<Row>("CAnimationBarWidget");
  cls->Method("EnumKeyPoints", &EnumKeyPoints).Method("InsertKeyPoint", &Row::InsertKeyPoint);
  cls->Method("RemoveKeyPoint", &Row::RemoveKeyPoint);
  cls->Method("GetKeyPoints", &GetKeyPoints, corvane::impl::KeepAlive());
  cls->Method("GetKeyPoints", &GetKeyPointsConst, corvane::impl::KeepAlive());
  cls->Method("GetKeyPointByFrame", &KeyPointByFrame).Method("GetKeyPointByFrame", &KeyPointByFrameConst);
  cls->Method("GetNearestKeyPointByFrame", &NearestKeyPoint);
  cls->Method("GetNearestKeyPointByFrame", &NearestKeyPointConst);
  cls->Method("IsKeyPointSelected", &Row::IsKeyPointSelected);
  cls->Method("GetAnimations", &GetAnimations, corvane::impl::KeepAlive());
  cls->Method("GetAnimations", &GetAnimationsConst, corvane::impl::KeepAlive());
  cls->Method("Clear", &Row::Clear).Method("GetSelectedKeyPoint", &Row::GetSelectedKeyPoint);
  cls->Method("GetSelectedAnimation", &Row::GetSelectedAnimation).Method("GetUserData", &Row::GetUserData);
  return cls;
}

AnimationBarIteratorT GetRows(CTimeLineWidget& line) { return line.GetAnimationBars(); }
ConstAnimationBarIteratorT GetRowsConst(const CTimeLineWidget& line) { return line.GetAnimationBars(); }
Row* RowByUserData(CTimeLineWidget& line, int value) { return line.GetAnimationBarByUserData(value); }
const Row* RowByUserDataConst(const CTimeLineWidget& line, int value) {
  return line.GetAnimationBarByUserData(value);
}
unsigned EnumRows(const CTimeLineWidget& line) { return static_cast<unsigned>(line.EnumAnimationBars()); }

void AddFrameMethods(CustomClass<CTimeLineWidget>& cls) {
  using W = CTimeLineWidget;
  cls.Method("GetCurrentFrame", &W::GetCurrentFrame).Method("SetCurrentFrame", &W::SetCurrentFrame);
  cls.Method("GetFramesPerSecond", &W::GetFramesPerSecond).Method("GetTotalFrames", &W::GetTotalFrames);
  cls.Method("IsDraggable", &W::IsDraggable).Method("SetDraggable", &W::SetDraggable);
  cls.Method("FrameToTime", &W::FrameToTime).Method("TimeToFrame", &W::TimeToFrame);
  cls.Method("GetFrameByPos", &W::GetFrameByPos).Method("GetPosByFrame", &W::GetPosByFrame);
  cls.Method("SetScrollValue", &W::SetScrollValue).Method("GetScrollValue", &W::GetScrollValue);
}

GenericClass* TimeLineClass() {
  using W = CTimeLineWidget;
  auto* cls = new CustomClass<W>("CTimeLineWidget");
  cls->Inherits<gui::CWidget>();
  AddFrameMethods(*cls);
  cls->Method("EnumAnimationBars", &EnumRows).Method("AddAnimationBar", &W::AddAnimationBar);
  cls->Method("GetAnimationBarByUserData", &RowByUserData);
  cls->Method("GetAnimationBarByUserData", &RowByUserDataConst);
  cls->Method("GetSelectedKeyPoint", &W::GetSelectedKeyPoint);
  cls->Method("GetSelectedAnimation", &W::GetSelectedAnimation);
  cls->Method("RemoveAnimationBar", &W::RemoveAnimationBar).Method("Clear", &W::Clear);
  cls->Method("GetAnimationBars", &GetRows, corvane::impl::KeepAlive());
  cls->Method("GetAnimationBars", &GetRowsConst, corvane::impl::KeepAlive());
  return cls;
}

}  // namespace

void AddTimeLineClasses(corvane::LuaNamespace& table) {
  table.AddClass(TimeLineClass());
  auto* scope = corvane::MakeNamespace("CTimeLineWidget");
  scope->AddClass(RowClass());
  scope->AddClass(SpanClass());
  scope->AddClass(KeyPointClass());
  scope->AddClass(Holder<Row>("CAnimationBarWidget"));
  scope->AddClass(Holder<KeyPoint>("CKeyPointWidget"));
  scope->AddClass(Holder<Span>("CAnimationWidget"));
  scope->AddClass(IteratorClass<KeyPointIteratorT>("KeyPointIteratorT"));
  scope->AddClass(IteratorClass<ConstKeyPointIteratorT>("ConstKeyPointIteratorT"));
  scope->AddClass(IteratorClass<AnimationIteratorT>("AnimationIteratorT"));
  scope->AddClass(IteratorClass<ConstAnimationIteratorT>("ConstAnimationIteratorT"));
  scope->AddClass(IteratorClass<AnimationBarIteratorT>("AnimationBarIteratorT"));
  scope->AddClass(IteratorClass<ConstAnimationBarIteratorT>("ConstAnimationBarIteratorT"));
  scope->AddClass(corvane::impl::BindPair<CTimeLineWidget::AnimationBarPtrT, gui::LabelPtrT>(""));
  table.AddNamespace(scope);
}

}  // namespace tarn::bindings::gui_api
