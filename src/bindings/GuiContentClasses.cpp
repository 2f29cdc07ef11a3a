// The content widgets and network clients of "gui": image and label widgets, the HTTP
// and mail clients, and the Time record.
#include <cstdint>
#include <string>

#include "bindings/GuiClasses.h"
#include "graphics/Font.h"
#include "gui/HTTPClient.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/SMTPClient.h"
#include "gui/SocketHTTPClient.h"
#include "gui/WinHTTPClient.h"
#include "lua/ErrorSink.h"
#include "misc/StringTable.h"
#include "platform/Text.h"

namespace tarn::bindings::gui_api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using gui::CBaseHTTPClient;
using gui::CImageWidget;
using gui::CLabelWidget;
using gui::CSMTPClient;
using Id = const std::wstring&;

// A calendar date and time of day, laid out field by field as the system's time record.
struct SystemTime {
  // Eight 16-bit fields, each starting at 0, so a default-built Time is all zeros. TimeClass
  // exposes every one by name, so a field added or renamed here needs its own Member line there as
  // well.
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;
  std::uint16_t wDayOfWeek = 0;
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
};

// Pairs of a key and its text, handed to corvane::Docs in ImageWidgetClass. The key "SetImage" and
// the key "GetImage" each cover two overloads registered under that one name.
const corvane::Doc kImageWidgetDocs[] = {
    {"", "a widget that shows one picture over its rectangle; it takes no input, clicks reach the widgets beneath"},
    {"()", "(texture id or image, id, layer, broadcast mask)"},
    {"SetImage", "shows the picture of a texture id, or a copy of an image"},
    {"GetImage", "the image shown, changeable in place"},
};

// Allocates the script class with new and returns it. AddContentClasses passes the pointer
// straight to table.AddClass, then adds the holder registered for the same class name.
GenericClass* ImageWidgetClass() {
  auto* cls = new CustomClass<CImageWidget>("CImageWidget");
  cls->Document(corvane::Docs(kImageWidgetDocs));
  cls->Inherits<gui::CWidget>();
  // Two constructors that differ only in their first argument, a wide string or a
  // graphics::CImage. The other three, id, layer and mask, are the same in both.
  cls->Constructor<const std::wstring&, Id, std::uint32_t, int>();
  cls->Constructor<const graphics::CImage&, Id, std::uint32_t, int>();
  // Each overload of SetImage needs a static_cast to its exact member-function type, since the
  // bare name &CImageWidget::SetImage cannot be resolved to one overload on its own.
  cls->Method("SetImage", static_cast<void (CImageWidget::*)(const std::wstring&)>(&CImageWidget::SetImage));
  cls->Method("SetImage", static_cast<void (CImageWidget::*)(const graphics::CImage&)>(&CImageWidget::SetImage));
  // Both the const and the non-const GetImage go in under one name. The non-const form returns a
  // CImage&, through which the shown image can be changed.
  cls->Method("GetImage", static_cast<const graphics::CImage& (CImageWidget::*)() const>(&CImageWidget::GetImage));
  cls->Method("GetImage", static_cast<graphics::CImage& (CImageWidget::*)()>(&CImageWidget::GetImage));
  return cls;
}

// A free function standing in for the member: it receives the label as its first parameter and
// returns its text as a std::wstring by value.
std::wstring GetLabelText(const CLabelWidget& label) { return label.GetText(); }

// A "$" reference to a string the table lacks names the script line that set the text. A text
// without one, which a script may set every frame, is set without looking up the line.
void SetLabelText(CLabelWidget& label, const std::wstring& text) {
  // A text such as L"Score" returns here straight away, while L"$title" contains a '$' and goes on
  // to open the reference scope below. Returning SetText's result works because both functions
  // return void.
  if (text.find(L'$') == std::wstring::npos) return label.SetText(text);
  // The scope object lives until the function returns, so it surrounds the SetText call below. The
  // script position of the calling thread comes as UTF-8 and is widened before the scope gets it.
  const misc::CStringTable::CReferenceScope where(
      platform::Utf8ToWide(lua::ScriptPosition(corvane::GetCallingThread())));
  label.SetText(text);
}

const corvane::Doc kLabelWidgetDocs[] = {
    {"", "a text in a bitmap font inside the widget's rectangle; it takes no input"},
    {"()", "(): no font, no text; (font, text, id, layer, broadcast mask)"},
    {"ResizeToFitText", "sizes the label to its text (false: it only grows)"},
    {"SetText GetText",
     "the text: SetText's may refer to the string table with \"$id\", GetText gives it with those references "
     "resolved"},
    {"SetJustifications", "(horizontal, vertical): the text's place (tarn.gui.JustifyLeft ... JustifyBottom)"},
    {"SetFontScale", "the scale the font is drawn at (0.1 to 100)"},
    {"SetWordBreak", "whether long lines break between words"},
};

// Registers two constructors, one with no arguments and one with a font pointer, text, id, layer
// and mask, chained on what the first Constructor call returns.
GenericClass* LabelWidgetClass() {
  auto* cls = new CustomClass<CLabelWidget>("CLabelWidget");
  cls->Document(corvane::Docs(kLabelWidgetDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<>().Constructor<const graphics::CFont*, const std::wstring&, Id, std::uint32_t, int>();
  cls->Method("ResizeToFitText", &CLabelWidget::ResizeToFitText);
  // SetText and GetText are bound to the free functions above, not to the members, so every script
  // call to SetText passes through the '$' check.
  cls->Method("SetText", &SetLabelText).Method("GetText", &GetLabelText);
  cls->Method("SetJustifications", &CLabelWidget::SetJustifications);
  cls->Method("SetFontScale", &CLabelWidget::SetFontScale).Method("SetWordBreak", &CLabelWidget::SetWordBreak);
  return cls;
}

// Registers the seven transfer-state constants under the same names for any T that declares them.
// The values are read from T, so each class publishes its own numbers. SMTPClientClass and
// HTTPClientClass both call it.
template <class T>
void AddTransferStates(CustomClass<T>& cls) {
  cls.Enum("StateConnecting", T::StateConnecting).Enum("StateConnectingFailed", T::StateConnectingFailed);
  cls.Enum("StateConnectingSuccessful", T::StateConnectingSuccessful);
  cls.Enum("StateTransferring", T::StateTransferring);
  cls.Enum("StateTransferringFailed", T::StateTransferringFailed);
  cls.Enum("StateTransferringSuccessful", T::StateTransferringSuccessful);
  cls.Enum("StateCancelled", T::StateCancelled);
}

const corvane::Doc kSMTPClientDocs[] = {
    {"",
     "the mail client widget: sends one mail at a time in the background and tells its parent \"changed\" while its "
     "state or progress moves"},
    {"()", "(id)"},
    {"StateConnecting StateConnectingFailed StateConnectingSuccessful StateTransferring StateTransferringFailed "
     "StateTransferringSuccessful StateCancelled",
     "a state of the transfer, as GetState gives it"},
    {"Send",
     "(server, to, from, subject, body, attachment file): starts sending to the server's port 25, without login "
     "or encryption; false (nothing sent) while a mail is being sent, when a header holds a control character or "
     "the recipient an angle bracket"},
    {"Abort", "stops the mail being sent"},
    {"Pause",
     "true holds back the \"changed\" notices to the parent (the transfer goes on), false lets them through again"},
    {"GetState", "the transfer's state (State...)"},
    {"GetProgress", "how much of the mail went out, 0 to 1"},
};

// Builds the mail client class: one constructor taking only the id, the seven states, and five
// methods bound directly to the members.
GenericClass* SMTPClientClass() {
  auto* cls = new CustomClass<CSMTPClient>("CSMTPClient");
  cls->Document(corvane::Docs(kSMTPClientDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<Id>();
  AddTransferStates(*cls);
  cls->Method("Send", &CSMTPClient::Send).Method("Abort", &CSMTPClient::Abort);
  cls->Method("Pause", &CSMTPClient::Pause).Method("GetState", &CSMTPClient::GetState);
  cls->Method("GetProgress", &CSMTPClient::GetProgress);
  return cls;
}

const corvane::Doc kHTTPClientDocs[] = {
    {"",
     "the HTTP client widget: one GET or POST at a time in plain HTTP (an https URL fails to connect, logged), "
     "saving the body of a 2xx response, up to 64 MB, to a file (a redirect or any other answer is a failure); it "
     "tells its parent \"changed\" while its state or progress moves"},
    {"()", "(id, use system proxy)"},
    {"StateConnecting StateConnectingFailed StateConnectingSuccessful StateTransferring StateTransferringFailed "
     "StateTransferringSuccessful StateCancelled",
     "a state of the transfer, as GetState gives it"},
    {"Get",
     "(url, destination file, asynchronous): starts a GET; false (nothing started) while a request runs; not "
     "asynchronous, it holds the game's frame until it ends (up to two minutes against a silent peer)"},
    {"Post", "(url, data, destination file, asynchronous): starts a POST of the data; false while a request runs"},
    {"Abort", "stops the request"},
    {"Pause",
     "true holds back the \"changed\" notices to the parent (the transfer goes on), false lets them through again"},
    {"GetState", "the transfer's state (State...)"},
    {"GetProgress", "how much of the response arrived, 0 to 1"},
};

// Builds the class for CBaseHTTPClient, which carries the states and every method. The two kinds
// built by HTTPClientKindClass inherit these from it and register none of their own.
GenericClass* HTTPClientClass() {
  auto* cls = new CustomClass<CBaseHTTPClient>("CBaseHTTPClient");
  cls->Document(corvane::Docs(kHTTPClientDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<Id, bool>();
  AddTransferStates(*cls);
  cls->Method("Get", &CBaseHTTPClient::Get).Method("Post", &CBaseHTTPClient::Post);
  cls->Method("Abort", &CBaseHTTPClient::Abort).Method("Pause", &CBaseHTTPClient::Pause);
  cls->Method("GetState", &CBaseHTTPClient::GetState).Method("GetProgress", &CBaseHTTPClient::GetProgress);
  return cls;
}

// The two kinds publish no methods of their own: a script uses either like the base.
const corvane::Doc kHTTPClientKindDocs[] = {
    {"", "an HTTP client by the name scripts construct it by; both kinds speak HTTP/1.1 themselves here"},
    {"()", "(id, use system proxy)"},
};

// One builder serves both kinds. It names the class as given, shares the one doc table and adds
// only the inheritance and the (id, bool) constructor.
template <class T>
GenericClass* HTTPClientKindClass(const std::string& name) {
  auto* cls = new CustomClass<T>(name);
  cls->Document(corvane::Docs(kHTTPClientKindDocs));
  // The template keyword is needed because cls has a type that depends on T, so Inherits and
  // Constructor are member templates of a dependent type.
  cls->template Inherits<CBaseHTTPClient>();
  cls->template Constructor<Id, bool>();
  return cls;
}

const corvane::Doc kTimeDocs[] = {
    {"", "a calendar date and time of day, field by field"},
    {"()", "(): every field 0"},
    {"wYear wMonth wDay", "the year, month (1 to 12) and day of the month"},
    {"wDayOfWeek", "the day of the week, 0 for Sunday"},
    {"wHour wMinute wSecond wMilliseconds", "the time of day"},
};

// Time has no base class and only the default constructor, which leaves every field at its initial
// 0.
GenericClass* TimeClass() {
  auto* cls = new CustomClass<SystemTime>("Time");
  cls->Document(corvane::Docs(kTimeDocs));
  cls->Constructor<>();
  // Each Member call binds one field by pointer to member and exposes it under its C++ name.
  cls->Member("wYear", &SystemTime::wYear).Member("wMonth", &SystemTime::wMonth);
  cls->Member("wDayOfWeek", &SystemTime::wDayOfWeek).Member("wDay", &SystemTime::wDay);
  cls->Member("wHour", &SystemTime::wHour).Member("wMinute", &SystemTime::wMinute);
  cls->Member("wSecond", &SystemTime::wSecond).Member("wMilliseconds", &SystemTime::wMilliseconds);
  return cls;
}

}  // namespace

// Adds each widget class and then, under the same name, its holder. CBaseHTTPClient is added
// before the two kinds that inherit it.
void AddContentClasses(corvane::LuaNamespace& table) {
  table.AddClass(ImageWidgetClass());
  table.AddClass(Holder<CImageWidget>("CImageWidget"));
  table.AddClass(LabelWidgetClass());
  table.AddClass(Holder<CLabelWidget>("CLabelWidget"));
  // The base HTTP class gets no holder. Only CSocketHTTPClient and CWinHTTPClient below get one
  // each.
  table.AddClass(HTTPClientClass());
  table.AddClass(HTTPClientKindClass<gui::CSocketHTTPClient>("CSocketHTTPClient"));
  table.AddClass(Holder<gui::CSocketHTTPClient>("CSocketHTTPClient"));
  table.AddClass(HTTPClientKindClass<gui::CWinHTTPClient>("CWinHTTPClient"));
  table.AddClass(Holder<gui::CWinHTTPClient>("CWinHTTPClient"));
  table.AddClass(SMTPClientClass());
  table.AddClass(Holder<CSMTPClient>("CSMTPClient"));
  // Time is added last and without a holder.
  table.AddClass(TimeClass());
}

}  // namespace tarn::bindings::gui_api
