#include "game/EffectSupport.h"

#include <cmath>
#include <cwchar>
#include <exception>

#include "app/Application.h"
#include "core/SettingsGroup.h"
#include "graphics/RenderStateStack.h"
#include "graphics/Renderer.h"
#include "log/SubSystemLogClient.h"
#include "misc/Matrix.h"
#include "misc/Poly.h"

namespace game {
namespace {

void ReadEffectTime(const tarn::core::CSettingsGroup& settings, const wchar_t* name, float& target) {
  const float previous = target;
  try {
    settings.ReadFloat(name, target);
    if (std::isfinite(target)) return;
  } catch (const std::exception&) {
  }
  target = previous;
  // Each effect made reads its settings: a hide effect, for one, makes another for its stand-in.
  tarn::gui::GetLog().LogStringOnce(tarn::core::Error, L"Effects: the value \"" + std::wstring(name) + L"\" of \"" +
                                                            settings.GetValue(L"id") + L"\" is not a number");
}

// Whether the text starts with two finite numbers, as "%f %f" reads them.
bool HoldsTwoNumbers(const std::wstring& text) {
  const wchar_t* pos = text.c_str();
  for (int i = 0; i < 2; ++i) {
    wchar_t* end = nullptr;
    const float value = std::wcstof(pos, &end);
    if (end == pos || !std::isfinite(value)) return false;
    pos = end;
  }
  return true;
}

}  // namespace

void ReadEffectScale(const tarn::core::CSettingsGroup& settings, const wchar_t* name, tarn::misc::FloatVector& target) {
  if (!settings.IsValue(name)) return;
  const tarn::misc::FloatVector previous = target;
  settings.ReadFloatVector(name, target);
  if (HoldsTwoNumbers(settings.GetValue(name))) return;
  if (!std::isfinite(target.X) || !std::isfinite(target.Y)) target = previous;
  tarn::gui::GetLog().LogStringOnce(tarn::core::Error, L"Effects: the value \"" + std::wstring(name) + L"\" of \"" +
                                                            settings.GetValue(L"id") + L"\" is not two numbers");
}

const tarn::core::CSettingsGroup* FindEffectSettings(const std::wstring& id) {
  if (!tarn::core::g_Application) return nullptr;
  return tarn::core::g_Application->GetSettings().GetChild(L"Effects").GetChildByAttributeRef(
      L"gui_effect", L"id", id, true);
}

EffectTimes ReadEffectTimes(const tarn::core::CSettingsGroup& settings) {
  EffectTimes times;
  ReadEffectTime(settings, L"time", times.time);
  ReadEffectTime(settings, L"shift_time", times.shift);
  return times;
}

void ShadeGameArea(tarn::graphics::CRenderer& renderer, const tarn::graphics::Color& color) {
  tarn::graphics::CRenderer::CStateGuard guard(renderer);
  // Set, not undone by the inverse: a window drawn flat (a scale with a 0) has none.
  renderer.GetStates().SetMatrix(tarn::misc::MatrixIdentity());
  const auto area = renderer.GetSourceResolution();
  renderer.RenderFilledPoly4(tarn::misc::Poly4FromRect(tarn::misc::FloatRect(
                                 0.0f, 0.0f, static_cast<float>(area.X), static_cast<float>(area.Y))),
                             color);
}

}  // namespace game
