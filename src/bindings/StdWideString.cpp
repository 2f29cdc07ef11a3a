/*
 * Binds std::wstring into the script table under the name "wstring".
 */
#include "bindings/StdString.h"

namespace tarn::bindings {

void BindWideString(corvane::LuaNamespace& table) { BindStdString<std::wstring>(table, "wstring"); }

}  // namespace tarn::bindings
