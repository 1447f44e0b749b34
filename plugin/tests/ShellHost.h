// ShellHost.h: the plug-in's application object in the test process over the CAD host run
// there: the object with its document state (the document reactor, the current document's
// list and database reactor) as start-up leaves them, without the module's registrations; and
// RecordingInterface, a drawing's data-manager interface that records what the shell hands it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cad/CAutocadCadFactory.h"
#include "cad/QRVNonEntDataObject.h"
#include "coordination/CQrvInterfaceX.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/Host.h"
#include "platform/host/HostImpl.h"
#include "plugin/DocumentState.h"
#include "plugin/Tessaplan.h"
#include "testing/UiScript.h"

// Records every call in `calls` ("Add <handle> <newPage>", "Chg <handle>", "Dlt <handle>",
// "UnDlt <handle>", "AddNewPage <handle>", "XRef <block> <id>", "Open", "Cmd <n> on=<0|1>");
// answers with the results set.
class RecordingInterface : public CQrvInterfaceX {
public:
    explicit RecordingInterface(std::vector<std::string>* log, bool* deleted = nullptr)
        : CQrvInterfaceX(nullptr), m_log(log), m_deleted(deleted)
    {
    }
    ~RecordingInterface() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    static std::string HandleOf(CCadEntity* e)
    {
        CString h;
        e->GetHandle(h);
        return h.GetString();
    }
    int OnEntityAdd(CCadEntity* e, BOOL newPage) override
    {
        m_log->push_back("Add " + HandleOf(e) + " " + std::to_string(newPage));
        if (whileAdding)
            whileAdding();
        return addResult;
    }
    int OnEntityChg(CCadEntity* e) override
    {
        m_log->push_back("Chg " + HandleOf(e));
        return chgResult;
    }
    void OnEntityDlt(const char* h) override { m_log->push_back(std::string("Dlt ") + h); }
    void OnEntityUnDlt(const char* h) override { m_log->push_back(std::string("UnDlt ") + h); }
    int OnEntityAddNewPage(CCadEntity* e) override
    {
        m_log->push_back("AddNewPage " + HandleOf(e));
        return newPageResult;
    }
    int OnXRefAttach(const char* block, const char* id) override
    {
        m_log->push_back(std::string("XRef ") + block + " " + id);
        return 1;
    }
    BOOL IsEntityAssigned(const char* h) override { return assigned.count(h) ? TRUE : FALSE; }
    BOOL OnDwgOpen(const char*) override
    {
        m_log->push_back("Open");
        return TRUE;
    }
    void DoCommand(int command) override { m_log->push_back("Cmd " + std::to_string(command) + " on=" + std::to_string(m_on)); }
    void GetProjectTitle(CString& out) override { out = "Recorded"; }

    int addResult = 1;
    int chgResult = 1;
    int newPageResult = 1;
    std::set<std::string> assigned;
    std::function<void()> whileAdding;

private:
    std::vector<std::string>* m_log;
    bool* m_deleted;
};

class ShellHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.start(options));
        QRVNonEntDataObject::rxInit(); // the drawing's named data (the drawing id)
        app = std::make_unique<Tessaplan>(nullptr, nullptr);
        AcApDocument* doc = acDocManager->curDocument();
        app->m_docState = new DocumentState(doc);
        app->m_docState->SelectDocument(doc);
        app->m_docState->SetupStatusBar(doc);
        AttachDbReactor(app->m_docState);
    }
    void TearDown() override
    {
        app.reset();
        std::vector<std::string> left = host.unansweredPrompts();
        host.stop();
        EXPECT_TRUE(left.empty()) << "unanswered prompt: " << (left.empty() ? "" : left.front());
    }
    std::string Run(const std::string& input)
    {
        host.takeTranscript();
        host.feed(input);
        return host.takeTranscript();
    }
    // A recording interface registered for the drawing of that name (null: the current one).
    RecordingInterface* Record(const char* name = nullptr, bool* deleted = nullptr)
    {
        CString n;
        if (name)
            n = name;
        else
            app->GetCurrentDrawingName(n);
        auto* iface = new RecordingInterface(&log, deleted);
        app->m_drawings.Add(new CCadDwg(n, iface, nullptr));
        return iface;
    }
    // The current document's queue as "<handle>:<action>" texts.
    std::vector<std::string> Queue()
    {
        std::vector<std::string> out;
        CQRVDocList* list = app->m_docState->CurrentList();
        for (INT_PTR i = 0; list && i < list->queue.GetSize(); ++i)
            out.push_back(std::string(list->queue[i].handle.GetString()) + ":" + std::to_string(list->queue[i].action));
        return out;
    }
    AcDbDatabase* Db() { return acDocManager->curDocument()->database(); }

    vt::testing::UiScript ui;
    vt::host::HostOptions options;
    vt::host::Host host;
    std::unique_ptr<Tessaplan> app;
    std::vector<std::string> log;
};
