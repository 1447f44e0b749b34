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
    void SetUp() override { ASSERT_TRUE(host.start(options)); }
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
    // Saves the drawing under `path` (SAVEAS the first time, QSAVE after), stops the host and
    // starts it again with the drawing reopened by OPEN.
    void SaveAndReopen(const std::string& path)
    {
        host.feed(savedAs == path ? "QSAVE\n" : "SAVEAS " + path + "\nQSAVE\n");
        savedAs = path;
        host.stop();
        ASSERT_TRUE(host.start(options));
        std::string said = run("OPEN " + path + "\n");
        ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
    }
    AcApDocument* cur() const { return acDocManager->curDocument(); }
    AcDbDatabase* curDb() const { return cur()->database(); }

    vt::testing::TempDir tmp;
    vt::host::HostOptions options;
    vt::host::Host host;
    std::string savedAs; // the path SaveAndReopen saved to
};

// The same with the architectural add-on's classes (the host's --aec).
class AecDrawingHost : public DrawingHost {
protected:
    void SetUp() override
    {
        options.aec = true;
        DrawingHost::SetUp();
    }
};
