// The string table "properties\strings.xml": any file loads or is refused, and every entry
// of a loaded table can be looked up and formatted.
#include "FuzzSupport.h"
#include "misc/StringTable.h"
#include "platform/Clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarn::fuzz::WriteFile("properties/strings.xml", data, size);
  tarn::misc::CStringTable table;
  if (table.Load(L"properties\\strings.xml")) {
    table.FormatByStringsID(L"$1 $$ $2147483648 $0$-1");
    table.GetString(0);
  }
  return 0;
}
