// CommandLine_test.cpp: the lines the command line shows of the transcript.
#include <gtest/gtest.h>

#include "platform/host/AcadFrame.h"

namespace {

TEST(CommandLine, ShowsTheLastLinesAndARetypedLineOnce)
{
    struct Case {
        const char* transcript;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"", {""}},
        {"Command: LINE\nSpecify first point: ", {"Command: LINE", "Specify first point: "}},
        {"one\ntwo\nthree\nfour\n", {"three", "four", ""}},
        // A prompt printed again over itself, then wiped with spaces after its answer.
        {"Command: ZOOM\n\rMOVE MOUSE/Exit: \rMOVE MOUSE/Exit: E\n\r   \n",
         {"MOVE MOUSE/Exit: E", "   ", ""}},
        {"a\r\nb\r\n", {"a", "b", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vt::host::CommandLineText(c.transcript, 3), c.shown) << c.transcript;
}

} // namespace
