// CQrvStoreSeams.cpp: the installed catalogue reader and project hooks of the records, and the
// ones that read nothing (see CQrvStoreSeams.h).
#include "datastore/CQrvStoreSeams.h"

#include "datastore/CQrvProjInfo.h"
#include "foundation/CRTraceLog.h"

#include <atomic>
#include <cstdio>

namespace {

// Says once per process, in the trace and on standard error, that a program uses an interface
// it never installed.
void SayMissing(std::atomic<bool>& said, const char* text)
{
    // The exchange sets the flag and answers its old value in one step, so when several threads
    // arrive at once only one sees false and prints.
    if (said.exchange(true))
        return;
    CRTraceLog::Get()->Printf("%s\n", text);
    std::fprintf(stderr, "%s\n", text);
}

// One flag for each interface, so that reporting one does not silence the other.
std::atomic<bool> g_memSaid{false};
std::atomic<bool> g_projSaid{false};

void MemMissing()
{
    SayMissing(g_memSaid, "No catalogue reader is installed: catalogue data is read as empty.");
}

void ProjMissing()
{
    SayMissing(g_projSaid, "No project layer is installed: no project manager is made and entities have no drawing id.");
}

// Stands in while no reader is installed: records and output containers stay unchanged, and the
// answers are empty or zero except for the user count.
class NoMem : public CQrvMemSeam {
public:
    void MenuNodeFromMem(CQrvMenuNode&, const CQrvMemNode* mem) override { Read(mem); }
    void ProjUserFromMem(CQrvProjUser&, const CQrvMemUser* mem) override { Read(mem); }
    int ProjInfoFromMem(CQrvProjInfo& info, const CQrvMemProj* mem) override
    {
        Read(mem);
        // The answer is the number of users the record holds, not the number read, so a record
        // that already has 3 users answers 3.
        return static_cast<int>(info.Users.GetSize());
    }
    void PropRefFromMem(CQrvPropRef&, const CQrvMemPropRef* mem) override { Read(mem); }
    void PropDefnFromMem(CQrvPropDefn&, const CQrvMemPropDefn* mem) override { Read(mem); }
    void SheetFromMem(CQrvSheet&, const CQrvMemNode* node, const char*) override { Read(node); }
    void MenuChildren(const CQrvMemNode* node, CArray<CQrvMemNode*, CQrvMemNode*>&) override { Read(node); }
    // The comma operator reports first and then yields the empty answer.
    CString InstID(const CQrvMemInst* inst) override { return Read(inst), CString(); }
    void InstToPage(const CQrvMemInst* inst, const CQrvSheet&, CQrvSheetPage&, BOOL) override { Read(inst); }
    int ProductValues(const CQrvMemPmNode* product, CMapStringToString&) override { return Read(product), 0; }

private:
    // A node handed in (not null) is left unread.
    static void Read(const void* node)
    {
        // A null node would change nothing with an installed reader either, so it does not use up
        // the single notice.
        if (node)
            MemMissing();
    }
};

class NoProj : public CQrvProjSeam {
public:
    void ProjMgrMake() override { ProjMissing(); }
    // Reports for a null entity too, unlike the catalogue calls above.
    CString EntityDwgDBID(CCadEntity*) override { return ProjMissing(), CString(); }
};

NoMem g_noMem;
NoProj g_noProj;
// Null means that nothing is installed. The fallback objects are never stored here by this code;
// the getters choose them.
std::atomic<CQrvMemSeam*> g_mem{nullptr};
std::atomic<CQrvProjSeam*> g_proj{nullptr};

} // namespace

CQrvMemSeam* QrvMemSeamSet(CQrvMemSeam* seam)
{
    // Answers null, not the fallback, when nothing was installed before; handing that answer back
    // to this function restores the earlier state.
    return g_mem.exchange(seam);
}

CQrvProjSeam* QrvProjSeamSet(CQrvProjSeam* seam)
{
    return g_proj.exchange(seam);
}

CQrvMemSeam* QrvMemSeam()
{
    // The pointer is loaded once, so the one tested is the one returned even if another thread
    // changes the installation in between.
    CQrvMemSeam* seam = g_mem.load();
    return seam ? seam : &g_noMem;
}

CQrvProjSeam* QrvProjSeam()
{
    CQrvProjSeam* seam = g_proj.load();
    return seam ? seam : &g_noProj;
}
