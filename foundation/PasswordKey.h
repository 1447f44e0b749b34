// PasswordKey.h: the key text the system scrambles stored passwords with, and the stored
// form of a password (RC4 under that key, as upper-case hexadecimal text).
//
// The key is a setting: the value "PasswordKey" of the plug-in's registry key
// (HKEY_LOCAL_MACHINE\Software\Qorvane\TESSAPLAN). When it is not set, the built-in default
// applies, so that passwords stored before stay readable. Neither the key nor a password is
// ever traced.
#pragma once

#include "platform/mfc/CString.h"

// The plug-in's registry key under HKEY_LOCAL_MACHINE.
extern const char kPluginRegKey[];

CString PasswordScrambleKey();
// A password as stored (mode 4: two upper-case hexadecimal digits per byte).
void ScramblePassword(const char* password, CString& stored);
// A stored password read back (mode 1).
void UnscramblePassword(const char* stored, CString& password);
