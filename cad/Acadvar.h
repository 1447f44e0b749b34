// Acadvar.h: a scoped holder of a system variable that sets it and puts the former value back.
//
// The constructor reads the variable's value. The destructor writes that value back when the
// holder was made with restore on, or once SetShort has changed the variable (so a holder made
// without restore still undoes its own change). A variable the host does not know is read as
// nothing and never written back.
#pragma once

#include "platform/arx/resbuf.h"
#include "platform/mfc/CString.h"

class Acadvar {
public:
    Acadvar(const char* name, bool restore);
    virtual ~Acadvar();
    Acadvar(const Acadvar&) = delete;
    Acadvar& operator=(const Acadvar&) = delete;

    // Sets the variable to a 16-bit value; the value read at construction is restored later.
    void SetShort(short value);

private:
    CString m_name;
    resbuf m_saved;
    unsigned char m_restore = 0;
};
