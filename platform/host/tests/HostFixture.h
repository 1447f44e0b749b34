// HostFixture.h: a host started in the test, the test application's log, and the checks that
// every prompt found its answer.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/Host.h"
#include "platform/host/HostImpl.h"
#include "platform/win32/path_map.h"
#include "testing/TempDir.h"

// The number of entities (not erased) in the current space of the current document.
inline size_t CurrentSpaceCount()
{
    return vt::host::CurrentSpaceEntities(acDocManager->curDocument()).size();
}

// The entities in the current space of a drawing file, read by a database of its own; -1 when
// the file cannot be read.
inline int EntitiesInFile(const std::string& posixPath)
{
    AcDbDatabase db(false, true);
    if (db.readDwgFile(vt::win32::PosixToWindowsPath(posixPath).c_str()) != Acad::eOk) return -1;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db.currentSpaceId(), AcDb::kForRead) != Acad::eOk) return -1;
    AcDbBlockTableRecordIterator* it = nullptr;
    space->newIterator(it);
    int n = 0;
    for (; !it->done(); it->step()) ++n;
    delete it;
    space->close();
    return n;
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
