/*
 * Reads each switch from the process environment under its name in kSwitches, whose order is
 * checked at compile time so that Describe can index it by the enum value.
 */
#include "platform/Switches.h"

#include <cstdlib>
#include <iterator>

namespace tarn::platform {

static_assert([] {
  for (int i = 0; i < static_cast<int>(std::size(kSwitches)); ++i)
    if (static_cast<int>(kSwitches[i].id) != i) return false;
  return true;
}(), "kSwitches must list the switches in the order of Switch");

const char* ReadSwitch(Switch id) { return std::getenv(Describe(id).name); }

bool SwitchIs(Switch id, std::string_view value) {
  const char* text = ReadSwitch(id);
  return text != nullptr && value == text;
}

}  // namespace tarn::platform
