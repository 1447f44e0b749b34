// ArxDbgAppXdata.cpp: tagged values in one application's extended data.
#include "cad/AcadUtils/ArxDbgAppXdata.h"

#include <cstdlib>
#include <cstring>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CheckStatus.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/host/aced.h"

namespace {

// The nesting step of an item: +1 for 1002 "{", -1 for 1002 "}", 0 otherwise.
int NestStep(const resbuf* rb)
{
    // A 1002 item without a string counts as no step, which also keeps strcmp away from a null
    // pointer.
    if (rb->restype != 1002 || !rb->resval.rstring) return 0;
    if (std::strcmp(rb->resval.rstring, "{") == 0) return 1;
    if (std::strcmp(rb->resval.rstring, "}") == 0) return -1;
    return 0;
}

// Opens the table for read and upgrades to write only when the name is missing, so a name already
// registered causes no write to the table.
void RegisterApp(const char* appName, AcDbDatabase* db)
{
    AcDbRegAppTable* table = nullptr;
    if (!db || db->getRegAppTable(table, AcDb::kForRead) != Acad::eOk) return;
    if (!table->has(appName)) {
        CheckStatus("AcadUtils\\ArxDbgXdata", __LINE__, table->upgradeOpen());
        AcDbRegAppTableRecord* rec = new AcDbRegAppTableRecord;
        // Until add succeeds the record belongs to this function and must be deleted; afterwards
        // the database owns it and it may only be closed.
        if (rec->setName(appName) != Acad::eOk || table->add(rec) != Acad::eOk)
            delete rec;
        else
            rec->close();
    }
    table->close();
}

} // namespace

ArxDbgAppXdata::ArxDbgAppXdata(const char* appName, AcDbDatabase* db)
    : m_db(db ? db : acdbHostApplicationServices()->workingDatabase())
{
    // A null name becomes an empty one, so the head item has a string whenever it is read.
    if (!appName) appName = "";
    m_head = acutNewRb(1001);
    m_head->resval.rstring = acutNewString(appName);
}

ArxDbgAppXdata::~ArxDbgAppXdata()
{
    // The head's rbnext is null outside writeToObject, so this frees the head item alone and not
    // the chain held by m_values.
    acutRelRb(m_head);
}

void ArxDbgAppXdata::readFromObject(const AcDbObject* obj)
{
    // Released before the null check, so a null object leaves an empty list and not the values of
    // the object read before.
    m_values.releaseAll();
    if (!obj) return;
    resbuf* chain = obj->xData(m_head->resval.rstring);
    // The chain begins with the object's own 1001 item: the head item stands for it.
    if (chain && chain->restype == 1001) {
        // acutRelRb frees a whole chain, so the 1001 item is cut off first; otherwise the values
        // behind it would be freed too.
        resbuf* rest = chain->rbnext;
        chain->rbnext = nullptr;
        acutRelRb(chain);
        chain = rest;
    }
    m_values.adoptChain(chain);
}

Acad::ErrorStatus ArxDbgAppXdata::writeToObject(AcDbObject* obj)
{
    if (!obj) return Acad::eNullObjectPointer;
    // The name is registered by the write that needs it, never by a reader: reading a drawing
    // whose data carries the name without its registration leaves that drawing unchanged.
    RegisterApp(m_head->resval.rstring, obj->database() ? obj->database() : m_db);
    // The values are only lent to the head for the call. The link is cut again whether or not
    // setXData succeeds, since otherwise the destructor would free the chain through the head
    // while m_values still holds it.
    m_head->rbnext = m_values.data();
    Acad::ErrorStatus es = obj->setXData(m_head);
    m_head->rbnext = nullptr;
    if (es != Acad::eOk) acutPrintf("\nERROR: could not set Xdata (%s)", ArxDbgUtils::statusText(es));
    return es;
}

// Walks the list pair by pair, so that a 1070 value is not mistaken for a tag. With tag 5 holding
// 7, then tag 7 holding "x", a search for 7 rejects 5, steps over its value 7 and returns the
// second 7. The result points into m_values and must not be freed by the caller.
resbuf* ArxDbgAppXdata::findTag(int tag) const
{
    int depth = 0;
    resbuf* rb = m_values.data();
    while (rb) {
        int step = NestStep(rb);
        if (rb->restype == 1002) {
            depth += step;
            rb = rb->rbnext;
            continue;
        }
        // Items inside braces, and items at depth 0 that cannot be a tag, are passed one at a
        // time.
        if (depth > 0 || rb->restype != 1070) {
            rb = rb->rbnext;
            continue;
        }
        if (rb->resval.rint == tag) return rb;
        resbuf* value = rb->rbnext;
        if (value && value->restype == 1002)
            rb = value; // a nested value: walked through by the depth count
        else
            rb = value ? value->rbnext : nullptr;
    }
    return nullptr;
}

// Finds the last item of a tag's value. A plain value leaves the depth at 0 and is returned at
// once; for "{", a string, "}" the depth runs 1, 1, 0 and the closing brace is returned. Null
// means there is no value or its braces never close.
resbuf* ArxDbgAppXdata::valueEnd(resbuf* tagItem) const
{
    int depth = 0;
    for (resbuf* rb = tagItem ? tagItem->rbnext : nullptr; rb; rb = rb->rbnext) {
        depth += NestStep(rb);
        if (depth == 0) return rb;
    }
    return nullptr;
}

bool ArxDbgAppXdata::getStringByTag(int tag, CString& out, bool /*warn*/) const
{
    resbuf* rb = findTag(tag);
    if (!rb) return false;
    resbuf* value = rb->rbnext;
    if (!value || value->restype != 1000) {
        acutPrintf("\nERROR: malfomed Xdata tag: %d", tag);
        return false;
    }
    // out is written only on success; a missing or malformed tag leaves the caller's string as it
    // was.
    out = value->resval.rstring ? value->resval.rstring : "";
    return true;
}

bool ArxDbgAppXdata::getShortByTag(int tag, int& out, bool warn) const
{
    resbuf* rb = findTag(tag);
    if (!rb) return false;
    resbuf* value = rb->rbnext;
    if (value && value->restype == 1070) {
        out = value->resval.rint;
        return true;
    }
    // A tag that is absent returns false silently; only a value of the wrong kind is reported, and
    // only if warn is set.
    if (warn) acutPrintf("\nERROR: malfomed Xdata tag: %d", tag);
    return false;
}

void ArxDbgAppXdata::setStringByTag(int tag, const char* text)
{
    resbuf* rb = findTag(tag);
    if (!rb) {
        resbuf* t = acutNewRb(1070);
        t->resval.rint = static_cast<short>(tag);
        m_values.appendItem(t);
        resbuf* v = acutNewRb(1000);
        v->resval.rstring = acutNewString(text ? text : "");
        m_values.appendItem(v);
        return;
    }
    resbuf* value = rb->rbnext;
    if (!value || value->restype != 1000) {
        acutPrintf("\nERROR: malfomed Xdata tag: %d", tag);
        return;
    }
    // The copy is made before the old string is freed, so text may point to the stored string
    // itself.
    ACHAR* copy = acutNewString(text ? text : "");
    std::free(value->resval.rstring);
    value->resval.rstring = copy;
}

void ArxDbgAppXdata::setShortByTag(int tag, int value)
{
    resbuf* rb = findTag(tag);
    if (!rb) {
        resbuf* t = acutNewRb(1070);
        t->resval.rint = static_cast<short>(tag);
        m_values.appendItem(t);
        resbuf* v = acutNewRb(1070);
        v->resval.rint = static_cast<short>(value);
        m_values.appendItem(v);
        return;
    }
    resbuf* item = rb->rbnext;
    if (!item || item->restype != 1070) {
        acutPrintf("\nERROR: malfomed Xdata tag: %d", tag);
        return;
    }
    // Only 16 bits are kept, so values must lie between -32768 and 32767; 40000 would be stored as
    // -25536.
    item->resval.rint = static_cast<short>(value);
}

bool ArxDbgAppXdata::removeTag(int tag)
{
    resbuf* rb = findTag(tag);
    if (!rb) return false;
    resbuf* end = valueEnd(rb);
    // Without a complete value there is no end to cut at, so the list is left untouched.
    if (!end) {
        acutPrintf("\nERROR: malfomed Xdata tag: %d", tag);
        return false;
    }
    acutRelRb(m_values.detachRange(rb, end));
    return true;
}
