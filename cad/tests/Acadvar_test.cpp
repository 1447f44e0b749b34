// Acadvar_test.cpp: a system variable set for a scope and put back.
#include "cad/Acadvar.h"

#include "cad/tests/DrawingHost.h"
#include "platform/host/aced.h"

namespace {

class AcadvarTest : public DrawingHost {
protected:
    static void set(short v)
    {
        resbuf rb;
        rb.rbnext = nullptr;
        rb.restype = RTSHORT;
        rb.resval.rint = v;
        ASSERT_EQ(acedSetVar("OSMODE", &rb), RTNORM);
    }
    static short get()
    {
        resbuf rb;
        EXPECT_EQ(acedGetVar("OSMODE", &rb), RTNORM);
        return rb.resval.rint;
    }
};

TEST_F(AcadvarTest, RestoresWhenAskedOrWhenItSetTheVariable)
{
    struct Case {
        const char* id;
        bool restore;
        int sets;       // SetShort(0) calls
        short after;    // OSMODE at the end (5 before, 7 set by someone else meanwhile)
    } cases[] = {
        {"no restore, never set: left as it is", false, 0, 7},
        {"no restore, set: restored", false, 1, 5},
        {"restore, never set: restored", true, 0, 5},
        {"set 300 times: still restored", false, 300, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        set(5);
        {
            Acadvar var("OSMODE", c.restore);
            for (int i = 0; i < c.sets; ++i) var.SetShort(0);
            if (c.sets) {
                EXPECT_EQ(get(), 0);
            } else {
                set(7);
            }
        }
        EXPECT_EQ(get(), c.after);
    }
}

TEST_F(AcadvarTest, UnknownVariableIsNeverWritten)
{
    Acadvar var("NOSUCHVAR", true);
    var.SetShort(3); // the host refuses it; nothing to restore either
    resbuf rb;
    EXPECT_EQ(acedGetVar("NOSUCHVAR", &rb), RTERROR);
}

} // namespace
