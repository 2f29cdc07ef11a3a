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
  // Raises a script error at the end instead of stepping the iterator past its last element.
  static void Next(It& it) {
    if (it.IsEnd()) corvane::RaiseError("iterator: Next at the end");
    it.Next();
  }
  // Raises a script error at the end, then returns Value, the element type with const and
  // reference stripped, so the script gets its own copy.
  static Value Get(const It& it) {
    if (it.IsEnd()) corvane::RaiseError("iterator: Get at the end");
    return it.Get();
  }
  // Passes IsEnd straight through; scripts loop while it is false, calling Get then Next.
  static bool IsEnd(const It& it) { return it.IsEnd(); }
};

// Builds one iterator class for iterator type It, using the shared iterator help text and Walk's
// checked Next and Get; it has no constructor, so iterators come from the rows and the time line.
template <class It>
GenericClass* IteratorClass(const char* name) {
  auto* cls = new CustomClass<It>(name);
  cls->Document(corvane::impl::GenericIteratorDocs());
  cls->Method("Next", &Walk<It>::Next).Method("Get", &Walk<It>::Get).Method("IsEnd", &Walk<It>::IsEnd);
  return cls;
}

using KeyPointIteratorT = misc::CGenericIterator<Row::KeyPointsT>;
using ConstKeyPointIteratorT = misc::CConstGenericIterator<Row::KeyPointsT>;
using AnimationIteratorT = misc::CGenericIterator<Row::AnimationsT>;
using ConstAnimationIteratorT = misc::CConstGenericIterator<Row::AnimationsT>;
using AnimationBarIteratorT = misc::CGenericIterator<CTimeLineWidget::RowsT>;
using ConstAnimationBarIteratorT = misc::CConstGenericIterator<CTimeLineWidget::RowsT>;

// Help text for key points; SetFrame does nothing while the key point is locked, and its notify
// flag decides whether the time line hears "value_changed".
const corvane::Doc kKeyPointDocs[] = {
    {"", "a key point of a time line row: a frame, marked by a button that stays pressed while selected"},
    {"SetInterpolate IsInterpolate", "whether the way to the next key point is interpolated"},
    {"SetFrame",
     "(frame, notify): moves the key point (nothing while locked); notify tells the time line \"value_changed\""},
    {"GetFrame", "the key point's frame"},
    {"SetLock IsLock", "whether the key point is locked in place"},
    {"IsSelected", "true while the key point is selected"},
    {"SetState", "the state whose picture the key point shows (AddStateImage)"},
    {"AddStateImage", "(state, texture id): the picture of a state"},
    {"ClearStates", "forgets the state pictures"},
};

// Builds the key point class with no constructor; key points come from a row's InsertKeyPoint,
// lookups and iterators.
GenericClass* KeyPointClass() {
  auto* cls = new CustomClass<KeyPoint>("CKeyPointWidget");
  cls->Document(corvane::Docs(kKeyPointDocs));
  cls->Method("SetInterpolate", &KeyPoint::SetInterpolate).Method("IsInterpolate", &KeyPoint::IsInterpolate);
  cls->Method("SetFrame", &KeyPoint::SetFrame).Method("GetFrame", &KeyPoint::GetFrame);
  cls->Method("SetLock", &KeyPoint::SetLock).Method("IsLock", &KeyPoint::IsLock);
  cls->Method("IsSelected", &KeyPoint::IsSelected).Method("SetState", &KeyPoint::SetState);
  cls->Method("AddStateImage", &KeyPoint::AddStateImage).Method("ClearStates", &KeyPoint::ClearStates);
  return cls;
}

// Help text for spans; a span joins two neighbouring key points, and SetAssigned also sets its
// left key point's interpolation.
const corvane::Doc kSpanDocs[] = {
    {"", "the span between two neighbouring key points of a row"},
    {"SetAssigned", "marks the span as animated (its left key point interpolates) or not"},
    {"GetLeft GetRight", "the key point at the span's start or end"},
};

// Builds the span class with no constructor; spans come from a row's GetAnimations and
// GetSelectedAnimation.
GenericClass* SpanClass() {
  auto* cls = new CustomClass<Span>("CAnimationWidget");
  cls->Document(corvane::Docs(kSpanDocs));
  cls->Method("SetAssigned", &Span::SetAssigned);
  cls->Method("GetLeft", &Span::GetLeft).Method("GetRight", &Span::GetRight);
  return cls;
}

// Each row getter has a modifiable and a const wrapper, so a const row gives out only const
// iterators and const key points.
KeyPointIteratorT GetKeyPoints(Row& row) { return row.GetKeyPoints(); }
ConstKeyPointIteratorT GetKeyPointsConst(const Row& row) { return row.GetKeyPoints(); }
AnimationIteratorT GetAnimations(Row& row) { return row.GetAnimations(); }
ConstAnimationIteratorT GetAnimationsConst(const Row& row) { return row.GetAnimations(); }
KeyPoint* KeyPointByFrame(Row& row, int frame) { return row.GetKeyPointByFrame(frame); }
const KeyPoint* KeyPointByFrameConst(const Row& row, int frame) { return row.GetKeyPointByFrame(frame); }
// Nearest means the last key point at or before the frame; with key points at 0 and 10, frame 7
// gives the one at 0, and a frame before the first gives nil.
KeyPoint* NearestKeyPoint(Row& row, int frame) { return row.GetNearestKeyPointByFrame(frame); }
const KeyPoint* NearestKeyPointConst(const Row& row, int frame) { return row.GetNearestKeyPointByFrame(frame); }
// Narrows the row's key point count to unsigned for the script.
unsigned EnumKeyPoints(Row& row) { return static_cast<unsigned>(row.EnumKeyPoints()); }

// Help text for rows; InsertKeyPoint returns the key point already at that frame instead of adding
// a second one.
const corvane::Doc kRowDocs[] = {
    {"", "a row of a time line: its key points in frame order and the spans between them"},
    {"EnumKeyPoints", "the number of key points"},
    {"InsertKeyPoint", "(frame, interpolate, user value): the key point at that frame, made when there is none"},
    {"RemoveKeyPoint", "removes a key point; false when it is none of the row's"},
    {"GetKeyPoints", "an iterator over the key points (elements CKeyPointWidgetPtrT)"},
    {"GetKeyPointByFrame", "the key point at a frame, nil when none"},
    {"GetNearestKeyPointByFrame", "the last key point at or before a frame, nil when none"},
    {"IsKeyPointSelected", "true when one of the row's key points is selected"},
    {"GetAnimations", "an iterator over the spans (elements CAnimationWidgetPtrT)"},
    {"Clear", "removes every key point"},
    {"GetSelectedKeyPoint", "the selected key point, nil when none"},
    {"GetSelectedAnimation", "the selected span, nil when none"},
    {"GetUserData", "the number the row was added with"},
};

// Builds the row class with no constructor; rows come from the time line's AddAnimationBar,
// lookups and iterators.
GenericClass* RowClass() {
  auto* cls = new CustomClass<Row>("CAnimationBarWidget");
  cls->Document(corvane::Docs(kRowDocs));
  cls->Method("EnumKeyPoints", &EnumKeyPoints).Method("InsertKeyPoint", &Row::InsertKeyPoint);
  cls->Method("RemoveKeyPoint", &Row::RemoveKeyPoint);
  // KeepAlive is passed for both forms of each iterator-returning method, so the iterator keeps
  // the row alive while a script holds it.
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
// Narrows the row count to unsigned for the script.
unsigned EnumRows(const CTimeLineWidget& line) { return static_cast<unsigned>(line.EnumAnimationBars()); }

// Adds the frame, timing, dragging, position and scroll methods to the time line class;
// TimeLineClass calls it before registering the row methods.
void AddFrameMethods(CustomClass<CTimeLineWidget>& cls) {
  using W = CTimeLineWidget;
  cls.Method("GetCurrentFrame", &W::GetCurrentFrame).Method("SetCurrentFrame", &W::SetCurrentFrame);
  cls.Method("GetFramesPerSecond", &W::GetFramesPerSecond).Method("GetTotalFrames", &W::GetTotalFrames);
  cls.Method("IsDraggable", &W::IsDraggable).Method("SetDraggable", &W::SetDraggable);
  // FrameToTime and TimeToFrame convert between frames and milliseconds; GetFrameByPos and
  // GetPosByFrame convert between frames and x positions.
  cls.Method("FrameToTime", &W::FrameToTime).Method("TimeToFrame", &W::TimeToFrame);
  cls.Method("GetFrameByPos", &W::GetFrameByPos).Method("GetPosByFrame", &W::GetPosByFrame);
  cls.Method("SetScrollValue", &W::SetScrollValue).Method("GetScrollValue", &W::GetScrollValue);
}

// Help text for the time line; it lists the messages sent to the parent and which object raises
// each.
const corvane::Doc kTimeLineDocs[] = {
    {"",
     "the editor's time line: a ruler with a current-frame thumb and rows of key points; it tells its parent "
     "\"value_changed\", \"key_point_selected\", \"animation_selected\", \"key_point_changed\", "
     "\"key_point_changing_ended\" and \"timeline_close\" (made from GUI definitions only); the two selections "
     "come from the row, the key point's changes from the key point"},
    {"KeyPointIteratorT ConstKeyPointIteratorT", "walks a row's key points; Get gives a CKeyPointWidgetPtrT"},
    {"AnimationIteratorT ConstAnimationIteratorT", "walks a row's spans; Get gives a CAnimationWidgetPtrT"},
    {"AnimationBarIteratorT ConstAnimationBarIteratorT",
     "walks the rows; Get gives a pair of the row (first) and its name label (second)"},
    {"GetCurrentFrame", "the current frame"},
    {"SetCurrentFrame", "(frame, notify): moves the current frame; notify tells the parent \"value_changed\""},
    {"GetFramesPerSecond", "the frames a second"},
    {"GetTotalFrames", "the number of frames"},
    {"IsDraggable SetDraggable", "whether the player can drag the whole time line around"},
    {"FrameToTime", "the time in milliseconds of a frame"},
    {"TimeToFrame", "the frame at a time in milliseconds"},
    {"GetFrameByPos", "the frame at an x position"},
    {"GetPosByFrame", "the x position of a frame"},
    {"SetScrollValue GetScrollValue", "(vertical [, value]): the position of the vertical or horizontal scroll bar"},
    {"EnumAnimationBars", "the number of rows"},
    {"AddAnimationBar", "(name, user data): appends a row"},
    {"GetAnimationBarByUserData", "the row added with that user data, nil when none"},
    {"GetSelectedKeyPoint", "the selected key point, nil when none"},
    {"GetSelectedAnimation", "the selected span, nil when none"},
    {"RemoveAnimationBar", "removes a row; false when it is none"},
    {"Clear", "removes every row"},
    {"GetAnimationBars", "an iterator over the rows"},
};

// Builds the time line class with no constructor, since it is made from GUI definitions only.
GenericClass* TimeLineClass() {
  using W = CTimeLineWidget;
  auto* cls = new CustomClass<W>("CTimeLineWidget");
  cls->Document(corvane::Docs(kTimeLineDocs));
  cls->Inherits<gui::CWidget>();
  AddFrameMethods(*cls);
  cls->Method("EnumAnimationBars", &EnumRows).Method("AddAnimationBar", &W::AddAnimationBar);
  cls->Method("GetAnimationBarByUserData", &RowByUserData);
  cls->Method("GetAnimationBarByUserData", &RowByUserDataConst);
  cls->Method("GetSelectedKeyPoint", &W::GetSelectedKeyPoint);
  cls->Method("GetSelectedAnimation", &W::GetSelectedAnimation);
  cls->Method("RemoveAnimationBar", &W::RemoveAnimationBar).Method("Clear", &W::Clear);
  // Both forms of GetAnimationBars pass KeepAlive, so the row iterator keeps the time line alive.
  cls->Method("GetAnimationBars", &GetRows, corvane::impl::KeepAlive());
  cls->Method("GetAnimationBars", &GetRowsConst, corvane::impl::KeepAlive());
  return cls;
}

}  // namespace

// Registers the time line into the gui table and the rest into a nested CTimeLineWidget namespace:
// row, span and key point with their Holders, the six iterator classes and the pair type.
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
  // The pair binding lets scripts read first (the row) and second (its name label) from each
  // element of the row iterators.
  scope->AddClass(corvane::impl::BindPair<CTimeLineWidget::AnimationBarPtrT, gui::LabelPtrT>(""));
  table.AddNamespace(scope);
}

}  // namespace tarn::bindings::gui_api
