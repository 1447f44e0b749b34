// resbuf_test.cpp: result-buffer chains and group-code kinds.
#include "platform/arx/AcadErrorStatus.h"
#include "platform/arx/resbuf.h"

#include <gtest/gtest.h>

// Checks the result-buffer helpers and the status texts by direct calls and literal expectations.
// A table pins which value type each group code maps to, a hand-linked chain exercises allocation
// and release, and the last test fixes status names by number. The tests share no state.
TEST(Resbuf, GroupCodeKinds)
{
    struct Case {
        int code;
        int type;
    } cases[] = {
        {0, RTSTR}, {1, RTSTR}, {5, RTSTR}, {10, RT3DPOINT}, {40, RTREAL}, {62, RTSHORT},
        {70, RTSHORT}, {90, RTLONG}, {100, RTSTR}, {280, RTSHORT}, {290, RTSHORT}, {300, RTSTR},
        {330, RTENAME}, {350, RTENAME}, {360, RTENAME}, {1000, RTSTR}, {1001, RTSTR}, {1002, RTSTR},
        {1005, RTSTR}, {1010, RT3DPOINT}, {1040, RTREAL}, {1070, RTSHORT}, {1071, RTLONG},
        {RTSHORT, RTSHORT}, {RTSTR, RTSTR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.type, acdbGroupCodeToType(c.code));
    }
}

// Releasing the head releases the linked buffers too, so the chain needs one acutRelRb call. The
// null checks at the end pin that an empty chain releases with RTNORM and a null text copies to
// null.
TEST(Resbuf, ChainReleasesTexts)
{
    resbuf* head = acutNewRb(1001);
    head->resval.rstring = acutNewString("APP");
    head->rbnext = acutNewRb(1070);
    head->rbnext->resval.rint = 7;
    head->rbnext->rbnext = acutNewRb(RTSTR);
    head->rbnext->rbnext->resval.rstring = acutNewString("text");
    EXPECT_STREQ("APP", head->resval.rstring);
    EXPECT_EQ(nullptr, head->rbnext->rbnext->rbnext);
    EXPECT_EQ(RTNORM, acutRelRb(head)); // leak checkers see the texts freed
    EXPECT_EQ(RTNORM, acutRelRb(nullptr));
    EXPECT_EQ(nullptr, acutNewString(nullptr));
}

// The casts pin the numeric values themselves, and 9999 shows that an unlisted number still gets a
// text.
TEST(Resbuf, StatusNamesAreFixed)
{
    EXPECT_STREQ("eOk", acadErrorStatusText(Acad::eOk));
    EXPECT_STREQ("eInvalidInput", acadErrorStatusText(Acad::eInvalidInput));
    EXPECT_STREQ("eKeyNotFound", acadErrorStatusText(static_cast<Acad::ErrorStatus>(22)));
    EXPECT_STREQ("eWasOpenForWrite", acadErrorStatusText(static_cast<Acad::ErrorStatus>(83)));
    EXPECT_STREQ("eNotOpenForWrite", acadErrorStatusText(static_cast<Acad::ErrorStatus>(45)));
    EXPECT_STREQ("eUnknownStatus", acadErrorStatusText(static_cast<Acad::ErrorStatus>(9999)));
}
