// HostFixture.h: a host started in the test, the test application's log, and the checks that
// every prompt found its answer.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/AcApDocManager.h"
#include "platform/host/Host.h"
#include "platform/host/HostImpl.h"
#include "testing/TempDir.h"

// The number of entities (not erased) in the current space of the current document.
inline size_t CurrentSpaceCount()
{
    return vt::host::CurrentSpaceEntities(acDocManager->curDocument()).size();
}

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_log = std::make_unique<vt::testing::ScopedEnv>("VT_TEST_PLUGIN_LOG", tmp.file("plugin.log"));
        ASSERT_TRUE(host.start(options()));
    }
    void TearDown() override
    {
        std::vector<std::string> left = host.unansweredPrompts();
        host.stop();
        EXPECT_TRUE(left.empty()) << "unanswered prompt: " << (left.empty() ? "" : left.front());
    }
    virtual vt::host::HostOptions options() { return vt::host::HostOptions(); }

    bool loadPlugin() { return host.load(VT_HOST_TEST_PLUGIN); }
    std::vector<std::string> log()
    {
        std::vector<std::string> lines;
        std::ifstream in(tmp.file("plugin.log"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    void clearLog() { std::ofstream(tmp.file("plugin.log"), std::ios::trunc); }
    // The log lines that begin with one of the prefixes.
    std::vector<std::string> logOf(const std::vector<std::string>& prefixes)
    {
        std::vector<std::string> out;
        for (const std::string& l : log())
            for (const std::string& p : prefixes)
                if (l.compare(0, p.size(), p) == 0) {
                    out.push_back(l);
                    break;
                }
        return out;
    }
    // Feeds the input and answers the transcript it made.
    std::string run(const std::string& input)
    {
        host.takeTranscript();
        host.feed(input);
        return host.takeTranscript();
    }

    vt::testing::TempDir tmp;
    std::unique_ptr<vt::testing::ScopedEnv> m_log;
    vt::host::Host host;
};
