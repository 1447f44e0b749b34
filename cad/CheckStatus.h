// CheckStatus.h: the drawing layer's one report of a drawing-database status.
//
// CheckStatus shows a status other than eOk as "<source> : Line #<line> - <status text>" in a
// message box (OK button) and returns the status unchanged; eOk shows nothing. It only
// reports: callers decide from the returned status whether to go on.
#pragma once

#include "platform/arx/AcadErrorStatus.h"

Acad::ErrorStatus CheckStatus(const char* sourceName, int line, Acad::ErrorStatus status);
