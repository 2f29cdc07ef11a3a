/*
 * Binds std::string into the script table under the name "string".
 */
#include "bindings/StdString.h"

namespace tarn::bindings {

void BindNarrowString(corvane::LuaNamespace& table) { BindStdString<std::string>(table, "string"); }

}  // namespace tarn::bindings
