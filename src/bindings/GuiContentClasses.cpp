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
#include "gui/WinHTTPClient.h"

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
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;
  std::uint16_t wDayOfWeek = 0;
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
};

GenericClass* ImageWidgetClass() {
  auto* cls = new CustomClass<CImageWidget>("CImageWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const std::wstring&, Id, std::uint32_t, int>();
  cls->Constructor<const graphics::CImage&, Id, std::uint32_t, int>();
  cls->Method("SetImage", static_cast<void (CImageWidget::*)(const std::wstring&)>(&CImageWidget::SetImage));
  cls->Method("SetImage", static_cast<void (CImageWidget::*)(const graphics::CImage&)>(&CImageWidget::SetImage));
  cls->Method("GetImage", static_cast<const graphics::CImage& (CImageWidget::*)() const>(&CImageWidget::GetImage));
  cls->Method("GetImage", static_cast<graphics::CImage& (CImageWidget::*)()>(&CImageWidget::GetImage));
  return cls;
}

std::wstring GetLabelText(const CLabelWidget& label) { return label.GetText(); }

GenericClass* LabelWidgetClass() {
  auto* cls = new CustomClass<CLabelWidget>("CLabelWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<>().Constructor<const graphics::CFont*, const std::wstring&, Id, std::uint32_t, int>();
  cls->Method("ResizeToFitText", &CLabelWidget::ResizeToFitText);
  cls->Method("SetText", &CLabelWidget::SetText).Method("GetText", &GetLabelText);
  cls->Method("SetJustifications", &CLabelWidget::SetJustifications);
  cls->Method("SetFontScale", &CLabelWidget::SetFontScale).Method("SetWordBreak", &CLabelWidget::SetWordBreak);
  return cls;
}

template <class T>
void AddTransferStates(CustomClass<T>& cls) {
  cls.Enum("StateConnecting", T::StateConnecting).Enum("StateConnectingFailed", T::StateConnectingFailed);
  cls.Enum("StateConnectingSuccessful", T::StateConnectingSuccessful);
  cls.Enum("StateTransferring", T::StateTransferring);
  cls.Enum("StateTransferringFailed", T::StateTransferringFailed);
  cls.Enum("StateTransferringSuccessful", T::StateTransferringSuccessful);
  cls.Enum("StateCancelled", T::StateCancelled);
}

GenericClass* SMTPClientClass() {
  auto* cls = new CustomClass<CSMTPClient>("CSMTPClient");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<Id>();
  AddTransferStates(*cls);
  cls->Method("Send", &CSMTPClient::Send).Method("Abort", &CSMTPClient::Abort);
  cls->Method("Pause", &CSMTPClient::Pause).Method("GetState", &CSMTPClient::GetState);
  cls->Method("GetProgress", &CSMTPClient::GetProgress);
  return cls;
}

GenericClass* HTTPClientClass() {
  auto* cls = new CustomClass<CBaseHTTPClient>("CBaseHTTPClient");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<Id, bool>();
  AddTransferStates(*cls);
  cls->Method("Get", &CBaseHTTPClient::Get).Method("Post", &CBaseHTTPClient::Post);
  cls->Method("Abort", &CBaseHTTPClient::Abort).Method("Pause", &CBaseHTTPClient::Pause);
  cls->Method("GetState", &CBaseHTTPClient::GetState).Method("GetProgress", &CBaseHTTPClient::GetProgress);
  return cls;
}

// The two kinds publish no methods of their own: a script uses either like the base.
template <class T>
GenericClass* HTTPClientKindClass(const std::string& name) {
  auto* cls = new CustomClass<T>(name);
  cls->template Inherits<CBaseHTTPClient>();
  cls->template Constructor<Id, bool>();
  return cls;
}

GenericClass* TimeClass() {
  auto* cls = new CustomClass<SystemTime>("Time");
  cls->Constructor<>();
  cls->Member("wYear", &SystemTime::wYear).Member("wMonth", &SystemTime::wMonth);
  cls->Member("wDayOfWeek", &SystemTime::wDayOfWeek).Member("wDay", &SystemTime::wDay);
  cls->Member("wHour", &SystemTime::wHour).Member("wMinute", &SystemTime::wMinute);
  cls->Member("wSecond", &SystemTime::wSecond).Member("wMilliseconds", &SystemTime::wMilliseconds);
  return cls;
}

}  // namespace

void AddContentClasses(corvane::LuaNamespace& table) {
  table.AddClass(ImageWidgetClass());
  table.AddClass(Holder<CImageWidget>("CImageWidget"));
  table.AddClass(LabelWidgetClass());
  table.AddClass(Holder<CLabelWidget>("CLabelWidget"));
  table.AddClass(HTTPClientClass());
  table.AddClass(HTTPClientKindClass<gui::CSocketHTTPClient>("CSocketHTTPClient"));
  table.AddClass(Holder<gui::CSocketHTTPClient>("CSocketHTTPClient"));
  table.AddClass(HTTPClientKindClass<gui::CWinHTTPClient>("CWinHTTPClient"));
  table.AddClass(Holder<gui::CWinHTTPClient>("CWinHTTPClient"));
  table.AddClass(SMTPClientClass());
  table.AddClass(Holder<CSMTPClient>("CSMTPClient"));
  table.AddClass(TimeClass());
}

}  // namespace tarn::bindings::gui_api
