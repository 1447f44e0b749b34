// regutil.h: small helpers of platform/com over the registry stand-in (text values of
// HKEY_CLASSES_ROOT keys), shared by the run time and the server support.
#pragma once

#include <string>

#include "platform/win32/registry.h"

namespace vt::com {

// The text value `name` (null: the default value) of key `sub` under `root`.
bool RegReadText(HKEY root, const std::string& sub, const char* name, std::string& out);
// True when key `sub` exists under `root`.
bool RegKeyExists(HKEY root, const std::string& sub);
// Creates `sub` under `root` and sets its text value `name` (null: the default value).
LSTATUS RegWriteText(HKEY root, const std::string& sub, const char* name, const std::string& value);

} // namespace vt::com
