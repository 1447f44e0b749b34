// ArxDbgSelSet.cpp: a host selection set made by one selection and freed with the object.
#include "cad/AcadUtils/ArxDbgSelSet.h"

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "platform/host/aced.h"

// Runs a selection in the host, turns its result code into a status and holds the name of the
// resulting set in m_ss, where two zeros mean that no set is held. Each selection frees the set of
// the one before and passes the host's answer through recordResult. The destructor frees what is
// left.
ArxDbgSelSet::ArxDbgSelSet() = default;

ArxDbgSelSet::~ArxDbgSelSet()
{
    freeSet();
}

void ArxDbgSelSet::freeSet()
{
    if (!holdsSet()) return;
    acedSSFree(m_ss);
    // The zeroed name makes a second call, such as the destructor's, do nothing.
    m_ss[0] = m_ss[1] = 0;
}

ArxDbgSelSet::SelSetStatus ArxDbgSelSet::makeEmptySet()
{
    freeSet();
    m_lastStatus = acedSSAdd(nullptr, nullptr, m_ss) == RTNORM ? kSelected : kCanceled;
    return m_lastStatus;
}

ArxDbgSelSet::SelSetStatus ArxDbgSelSet::recordResult(int result)
{
    if (result == RTNORM) {
        m_lastStatus = kSelected;
    } else if (result == RTCAN) {
        m_lastStatus = kCanceled;
    } else if (result == RTREJ) {
        m_lastStatus = kRejected;
    } else {
        // Nothing was selected: an empty set stands for it.
        makeEmptySet();
        // makeEmptySet has stored a status of its own, so kNone must be set after it.
        m_lastStatus = kNone;
    }
    return m_lastStatus;
}

ArxDbgSelSet::SelSetStatus ArxDbgSelSet::selectWithPrompts(const char* addPrompt, const char* removePrompt,
                                                           const resbuf* filter)
{
    // One object may select more than once: the set it holds is not left behind.
    freeSet();
    if (!addPrompt || !*addPrompt) addPrompt = "\nSelect objects: ";
    if (!removePrompt || !*removePrompt) removePrompt = "\nRemove objects: ";
    const char* prompts[2] = {addPrompt, removePrompt};
    m_flags = "_";
    // The ":$" option tells acedSSGet that the prompts argument holds the two texts.
    m_flags += ":$";
    return recordResult(acedSSGet(m_flags, prompts, nullptr, filter, m_ss));
}

ArxDbgSelSet::SelSetStatus ArxDbgSelSet::selectAll(const resbuf* filter)
{
    freeSet();
    return recordResult(acedSSGet("_A", nullptr, nullptr, filter, m_ss));
}

int ArxDbgSelSet::count()
{
    int32_t len = 0;
    if (acedSSLength(m_ss, &len) != RTNORM) {
        acutPrintf("\nInvalid selection set.");
        return 0;
    }
    return static_cast<int>(len);
}

void ArxDbgSelSet::collectObjectIds(AcDbObjectIdArray& objIds)
{
    int n = count();
    for (int i = 0; i < n; ++i) {
        ads_name ent;
        // Members without a name or id are skipped, so fewer ids than count() may be added.
        if (acedSSName(m_ss, i, ent) != RTNORM) continue;
        AcDbObjectId id;
        if (ArxDbgUtils::enameToObjectId(ent, id) == Acad::eOk) objIds.append(id);
    }
}
