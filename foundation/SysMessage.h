// SysMessage.h: a printf-style message in the application's message box (OK button).
#pragma once

void MessageBoxF(const char* format, ...) __attribute__((format(printf, 1, 2)));
