// PortalSeams.h: scripted stand-ins for what the catalogue client needs of other subsystems
// until they land: the open project (CQrvPortalProject), the user information dialog and the
// project dialog. Each records its calls; a call the test did not allow, or a dialog the test
// did not script, fails the test. Header only: used by the catalogue client's tests.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvSheet.h"
#include "platform/win32/ui.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvMemProj.h"
#include "portal/CQrvPortalSeams.h"

namespace vt::testing {

// An open project over an in-memory record and worksheets. Operations are refused (and fail
// the test) until allowed; every call is recorded as "Operation argument".
class ScriptedProject : public CQrvPortalProject {
public:
    ScriptedProject()
    {
        info.ProjDBID = "P1";
        info.ActvSys = "ARCH";
        info.ProjName = "Harbour offices";
        info.ProjNum = "TPL-OFFICE";
    }
    ~ScriptedProject() override
    {
        for (auto& s : sheets)
            delete s.second;
    }

    ScriptedProject& Allow(std::initializer_list<const char*> ops)
    {
        for (const char* op : ops)
            allowed.insert(op);
        return *this;
    }
    // Adds a worksheet (owned by the project).
    CQrvSheet* AddSheet(const char* id)
    {
        auto* sheet = new CQrvSheet;
        sheet->SheetID = id;
        sheet->SheetDBID = CString("P1-") + id;
        delete sheets[id];
        sheets[id] = sheet;
        return sheet;
    }

    CString GetActvSys() override { return Call("GetActvSys") ? info.ActvSys : CString(); }
    CString GetProjDBID() override { return Call("GetProjDBID") ? info.ProjDBID : CString(); }
    CQrvProjInfo* GetProjInfo() override { return Call("GetProjInfo") ? &info : nullptr; }
    BOOL IsProjInfoComplete() override { return Call("IsProjInfoComplete") && info.IsComplete(); }
    void SetProjInfo(const CQrvProjInfo& r) override
    {
        if (Call("SetProjInfo", r.ProjName.GetString()))
            info = r;
    }
    CQrvMenuNode* LoadMenuTree() override
    {
        Call("LoadMenuTree");
        return nullptr;
    }
    CQrvSheet* GetSheet(const char* id) override
    {
        if (!Call("GetSheet", id))
            return nullptr;
        auto it = sheets.find(id ? id : "");
        return it == sheets.end() ? nullptr : it->second;
    }
    CQrvSheet* SheetFromNode(CQrvMemNode* node) override
    {
        if (!Call("SheetFromNode", node ? node->id.GetString() : ""))
            return nullptr;
        CQrvSheet* sheet = AddSheet(node->id);
        sheet->FromMem(node, info.ActvSys);
        return sheet;
    }
    void PageUpdate(CQrvMemInst* inst, BOOL merge) override
    {
        if (Call("PageUpdate", (std::string(inst ? inst->extClass.GetString() : "") + "/" +
                                (inst ? inst->name.GetString() : "") + (merge ? " merge" : " new"))
                                   .c_str()) &&
            onPageUpdate && inst)
            onPageUpdate(inst, merge);
    }
    void GetDirtySheets(CStringArray& ids) override
    {
        if (!Call("GetDirtySheets"))
            return;
        for (auto& s : sheets)
            if (s.second->SpecDirty)
                ids.Add(s.first.c_str());
    }
    void ClearSheetDirty(const char* id) override
    {
        if (!Call("ClearSheetDirty", id))
            return;
        auto it = sheets.find(id ? id : "");
        if (it != sheets.end())
            it->second->SpecDirty = FALSE;
    }
    int GetPageVersion() override { return pageVersion; }
    void PageVersionAdd() override
    {
        if (Call("PageVersionAdd"))
            ++pageVersion;
    }

    // The recorded calls of one operation ("PageUpdate N-DOORS/D01 new" ...), in order.
    std::vector<std::string> CallsOf(const std::string& op) const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c == op || c.rfind(op + " ", 0) == 0)
                out.push_back(c);
        return out;
    }

    CQrvProjInfo info;
    std::map<std::string, CQrvSheet*> sheets;
    // What a page update does besides being recorded (nothing when empty).
    std::function<void(CQrvMemInst*, BOOL)> onPageUpdate;
    int pageVersion = 1;
    std::vector<std::string> calls;
    std::set<std::string> allowed;

private:
    bool Call(const char* op, const char* arg = nullptr)
    {
        calls.push_back(arg ? std::string(op) + " " + arg : std::string(op));
        if (allowed.count(op))
            return true;
        ADD_FAILURE() << "the project was not expected to be asked " << op;
        return false;
    }
};

// The user information dialog: each run takes the next scripted answer: a user id and
// password stored in the project database and IDOK, or IDCANCEL. A run left unscripted
// fails; answers left unused fail when the object goes.
class ScriptedUserDialog : public CQrvDlgUserRunner {
public:
    ScriptedUserDialog() { QrvDlgUserRunnerSet(this); }
    ~ScriptedUserDialog() override
    {
        QrvDlgUserRunnerSet(nullptr);
        EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " user dialog answer(s) unused";
    }
    ScriptedUserDialog& Answer(const char* userId, const char* password)
    {
        m_answers.push_back({userId, password, IDOK});
        return *this;
    }
    ScriptedUserDialog& Cancel()
    {
        m_answers.push_back({"", "", IDCANCEL});
        return *this;
    }
    INT_PTR RunUserDialog() override
    {
        ++runs;
        if (m_answers.empty()) {
            ADD_FAILURE() << "the user information dialog was not expected";
            return IDCANCEL;
        }
        Entry e = m_answers.front();
        m_answers.pop_front();
        if (e.result == IDOK) {
            ProjDBaseGet()->UserIDSet(e.user.c_str());
            ProjDBaseGet()->UserPswdSet(e.password.c_str());
        }
        return e.result;
    }
    int runs = 0;

private:
    struct Entry {
        std::string user, password;
        INT_PTR result;
    };
    std::deque<Entry> m_answers;
};

// The project dialog: each run applies the next scripted edit to the copy and answers its
// end code.
class ScriptedProjectDialog : public CQrvDlgProjectRunner {
public:
    ScriptedProjectDialog() { QrvDlgProjectRunnerSet(this); }
    ~ScriptedProjectDialog() override
    {
        QrvDlgProjectRunnerSet(nullptr);
        EXPECT_TRUE(m_edits.empty()) << m_edits.size() << " project dialog answer(s) unused";
    }
    ScriptedProjectDialog& Answer(std::function<void(CQrvProjInfo&)> edit, INT_PTR result)
    {
        m_edits.push_back({std::move(edit), result});
        return *this;
    }
    INT_PTR RunProjectDialog(CQrvProjInfo& copy) override
    {
        if (m_edits.empty()) {
            ADD_FAILURE() << "the project dialog was not expected";
            return IDCANCEL;
        }
        auto e = m_edits.front();
        m_edits.pop_front();
        if (e.first)
            e.first(copy);
        return e.second;
    }

private:
    std::deque<std::pair<std::function<void(CQrvProjInfo&)>, INT_PTR>> m_edits;
};

} // namespace vt::testing
