// CSyncObject.h: the base of the lockable objects (critical sections, events): Lock with a
// time-out in milliseconds (INFINITE by default) answers TRUE when the object was taken.
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/win32/sync.h"

class CSyncObject : public CObject {
public:
    virtual BOOL Lock(DWORD timeout = INFINITE) = 0;
    virtual BOOL Unlock() = 0;
};
