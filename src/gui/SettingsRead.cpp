/*
 * Reads numeric and colour settings through one checked path: each public reader hands a lambda to
 * ReadChecked, which runs it on a copy, rejects thrown parse errors and non-finite floats with a
 * warning naming the key and node, and writes the target only on success.
 */
#include "gui/SettingsRead.h"

#include <cmath>
#include <exception>

#include "core/SettingsGroup.h"
#include "gui/Window.h"
#include "log/Format.h"
#include "log/LogLevel.h"

namespace tarn::gui {
namespace {

// The warning quotes the raw text, the key, the node's tag and id and the window being loaded,
// then says the value is ignored.
void ReportBadValue(const core::CSettingsGroup& node, std::wstring_view name) {
  CWindow::ReportDefinitionMistake(
      core::Warning, misc::FormatW(L"Bad number \"%s\" for \"%s\" in <%s id=\"%s\">%s ignored", node.GetValue(name),
                                   std::wstring(name), node.GetId(), node.GetValue(L"id"), CWindow::OfLoadingWindow()));
}

// Runs read (which may throw on text that is no number) and keeps the old value on failure.
template <class T, class Read>
void ReadChecked(const core::CSettingsGroup& node, std::wstring_view name, T& target, Read read) {
  // An absent key is not an error: the target keeps its value and nothing is reported.
  if (!node.IsValue(name)) return;
  T value = target;
  try {
    read(value);
  } catch (const std::exception&) {
    ReportBadValue(node, name);
    return;
  }
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) {
      ReportBadValue(node, name);
      return;
    }
  }
  target = value;
}

}  // namespace

void ReadFloatValue(const core::CSettingsGroup& node, std::wstring_view name, float& target) {
  ReadChecked(node, name, target, [&](float& v) { node.ReadFloat(name, v); });
}

void ReadIntValue(const core::CSettingsGroup& node, std::wstring_view name, int& target) {
  ReadChecked(node, name, target, [&](int& v) { node.ReadInt(name, v); });
}

void ReadUnsignedValue(const core::CSettingsGroup& node, std::wstring_view name, unsigned& target) {
  ReadChecked(node, name, target, [&](unsigned& v) { node.ReadInt(name, v); });
}

void ReadColorValue(const core::CSettingsGroup& node, std::wstring_view name,
                    graphics::Color& target) {
  ReadChecked(node, name, target, [&](graphics::Color& v) { graphics::ReadColor(node, name, v); });
}

}  // namespace tarn::gui
