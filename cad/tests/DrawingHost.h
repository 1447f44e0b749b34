// DrawingHost.h: the CAD host run in the test process with a new drawing, for the tests of the
// drawing layer; prompts are answered by the test's UiScript, and the test fails on a prompt
// that found no answer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/AcApDocManager.h"
#include "platform/host/Host.h"
#include "platform/host/HostImpl.h"
#include "testing/TempDir.h"

class DrawingHost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.start(vt::host::HostOptions())); }
    void TearDown() override
    {
        std::vector<std::string> left = host.unansweredPrompts();
        host.stop();
        EXPECT_TRUE(left.empty()) << "unanswered prompt: " << (left.empty() ? "" : left.front());
    }
    // Feeds the input and answers the transcript it made.
    std::string run(const std::string& input)
    {
        host.takeTranscript();
        host.feed(input);
        return host.takeTranscript();
    }
    // The text printed by `fn` (command-line output made outside a command).
    // A text that begins with a line end keeps it: the transcript is left in mid-line first.
    template <class Fn> std::string printed(Fn fn)
    {
        vt::host::CurrentImpl()->print("|");
        host.takeTranscript();
        fn();
        return host.takeTranscript();
    }
    AcApDocument* cur() const { return acDocManager->curDocument(); }
    AcDbDatabase* curDb() const { return cur()->database(); }

    vt::testing::TempDir tmp;
    vt::host::Host host;
};
