// COleDateTime_test.cpp: DATE values and their calendar parts (day 0 is 30 December 1899).
#include "platform/mfc/COleDateTime.h"

#include <gtest/gtest.h>

#include "platform/mfc/CCommandLineInfo.h"
#include "platform/mfc/CWinApp.h"

namespace {

// Converts calendar parts to DATE values and back, one table row for each moment, and then feeds
// argument lists through a CWinApp into a CCommandLineInfo. The two tests share no state, and
// every row builds fresh objects, so rows can be added in any order.
TEST(COleDateTimeTest, PartsAndDaysFromDayZero)
{
    struct Case {
        int y, mo, d, h, mi, s;
        // The whole part counts days and the fraction is the time of day: 13:45 is 13.75 / 24 =
        // 0.57291666. Before day zero the fraction still counts forward in the day, so -1.25 is
        // day -1 at 6:00, not 18:00.
        double value;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},   {1899, 12, 30, 12, 0, 0, 0.5},  {1899, 12, 30, 13, 45, 0, 0.5729166666666666},
        {1900, 1, 1, 0, 0, 0, 2.0},     {1899, 12, 29, 6, 0, 0, -1.25}, {2000, 2, 29, 18, 0, 0, 36585.75},
        {1999, 12, 31, 23, 59, 59, 36525.99998842592},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi);
        COleDateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        ASSERT_EQ(t.GetStatus(), COleDateTime::valid);
        // 1e-9 of a day is under a tenth of a millisecond, so an error of one second cannot pass.
        EXPECT_NEAR(static_cast<DATE>(t), c.value, 1e-9);
        // The way back must round to the nearest second: 0.99998842592 of a day is a hair under
        // 86399 seconds, and cutting it off would give 23:59:58.
        COleDateTime back(c.value);
        EXPECT_EQ(back.GetYear(), c.y);
        EXPECT_EQ(back.GetMonth(), c.mo);
        EXPECT_EQ(back.GetDay(), c.d);
        EXPECT_EQ(back.GetHour(), c.h);
        EXPECT_EQ(back.GetMinute(), c.mi);
        EXPECT_EQ(back.GetSecond(), c.s);
    }
    COleDateTime bad;
    // 2001 is no leap year, so the day is refused; 2000 is one, and its 29 February passes in the
    // table.
    EXPECT_EQ(bad.SetDateTime(2001, 2, 29, 0, 0, 0), 1);
    EXPECT_EQ(bad.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(bad.SetTime(24, 0, 0), 1);
}

TEST(CCommandLineInfoTest, StandardFlagsAndTheFileArgument)
{
    struct Case {
        std::vector<const char*> args;
        // A file name alone means FileOpen, but a register or unregister flag decides the command
        // even when a file is given; the name is still kept.
        int command;
        bool embedded, automated;
        const char* file;
    } cases[] = {
        {{}, CCommandLineInfo::FileNew, false, false, ""},
        {{"/register"}, CCommandLineInfo::AppRegister, false, false, ""},
        {{"-REGSERVER"}, CCommandLineInfo::AppRegister, false, false, ""},
        {{"/Unregister"}, CCommandLineInfo::AppUnregister, false, false, ""},
        {{"-Embedding"}, CCommandLineInfo::FileNew, true, false, ""},
        {{"/Automation"}, CCommandLineInfo::FileNew, false, true, ""},
        {{"a.dwg", "/unregserver"}, CCommandLineInfo::AppUnregister, false, false, "a.dwg"},
        {{"a.dwg"}, CCommandLineInfo::FileOpen, false, false, "a.dwg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        CWinApp app("test");
        // The list holds arguments only, with no program name in front, so "a.dwg" as first entry
        // is already the file.
        app.SetCommandLine(static_cast<int>(c.args.size()), c.args.data());
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_bRunEmbedded != FALSE, c.embedded);
        EXPECT_EQ(info.m_bRunAutomated != FALSE, c.automated);
        // The application answers from the parsed result too, so this has to follow
        // ParseCommandLine.
        EXPECT_EQ(app.RunEmbedded() != FALSE, c.embedded);
        EXPECT_STREQ(info.m_strFileName, c.file);
    }
}

} // namespace
