// CQrvSheetPageLists.cpp: a page's worksheet, name, values by id, and its lists of drawings
// and entity assignments.
#include <charconv>
#include <cstdlib>

#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "foundation/CRTraceLog.h"

namespace {

// Looks up a page's values by definition id and keeps two lists in step: the entity assignments,
// which the page owns as copies, and the ids of the drawings they lie in. Adding an assignment
// lists its drawing when that is new, and removing assignments drops a drawing that has none left.
// Drawing and entity ids are compared exactly, and a null id argument counts as an empty one. The
// page's name is the value under the sheet's page definition or, failing that, the page number.
const char* Txt(const char* s) { return s ? s : ""; }

// The page number in at least two digits ("%02d"), as names go for a page without a value of
// its own; made without the formatter, as loading names every page.
void PageNumberText(int page, CString& out)
{
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, page).ptr;
    std::string& s = out.str();
    s.clear();
    // Page 7 becomes "07" and 123 stays "123"; -5 already fills two characters, so it gets no
    // zero.
    if (end - digits < 2)
        s.push_back('0');
    s.append(digits, static_cast<size_t>(end - digits));
}

} // namespace

void CQrvSheetPage::SheetSet(CQrvSheet* sheet)
{
    Sheet = sheet;
    // A null sheet clears the pointer but leaves SheetID, so the page still knows which worksheet
    // it belonged to.
    if (sheet)
        SheetID = sheet->SheetID;
}

void CQrvSheetPage::PageNameGet(CQrvSheet* sheet, CString& out)
{
    // The page number, at least two digits, names a page without a value of its own.
    CQrvPropDefn* defn = sheet ? sheet->PropDefnPageGet() : nullptr;
    if (!defn) {
        PageNumberText(Page, out);
        CRTraceLog::Get()->Printf("CQrvSheetPage::PageNameGet() PropDefnPageGet() failed\n");
        return;
    }
    CQrvPropVal* value = nullptr;
    // Values is searched directly, not through PropValGet, whose failure would write every key of
    // the page to the trace. A value that is present but empty is still taken as the name.
    if (Values.Lookup(defn->DefID, value)) {
        out = value->Value;
        return;
    }
    PageNumberText(Page, out);
    CRTraceLog::Get()->Printf("CQrvSheetPage::PageNameGet() PropVal \"%s\" not found\n", defn->DefID.GetString());
}

CQrvPropVal* CQrvSheetPage::PropValGet(const char* defId)
{
    CQrvPropVal* value = nullptr;
    if (Values.Lookup(Txt(defId), value))
        return value;
    CRTraceLog* log = CRTraceLog::Get();
    log->Printf("PropValGet(%s) FAILED\n", Txt(defId));
    // A miss lists the ids the page does hold, so the trace shows what the wanted id was compared
    // with.
    POSITION pos = Values.GetStartPosition();
    while (pos) {
        CString key;
        CQrvPropVal* v = nullptr;
        Values.GetNextAssoc(pos, key, v);
        log->Printf("    %s\n", key.GetString());
    }
    return nullptr;
}

// A missing value and an empty one both come back as an empty string; callers that must tell them
// apart use PropValGet.
CString CQrvSheetPage::ValueGet(const char* defId)
{
    CQrvPropVal* value = PropValGet(defId);
    return value ? value->Value : CString();
}

int CQrvSheetPage::IssueCntGet() const
{
    int n = 0;
    POSITION pos = Values.GetStartPosition();
    while (pos)
        if (Values.GetNextValue(pos)->IssueFlag)
            ++n;
    return n;
}

BOOL CQrvSheetPage::DwgFind(const char* dwgId, INT_PTR* index) const
{
    for (INT_PTR i = 0; i < Drawings.GetSize(); ++i) {
        if (Drawings[i].Compare(Txt(dwgId)) == 0) {
            // The index is written only on a match, so the caller's variable keeps its earlier
            // content when the drawing is not listed.
            if (index)
                *index = i;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CQrvSheetPage::DwgAdd(const char* dwgId)
{
    if (DwgFind(dwgId))
        return FALSE;
    Drawings.Add(CString(Txt(dwgId)));
    return TRUE;
}

void CQrvSheetPage::DwgListSet(const CStringArray& list)
{
    // Emptying Drawings would empty the source too if the page's own list were passed in.
    if (&list == &Drawings)
        return;
    Drawings.RemoveAll();
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        Drawings.Add(list[i]);
}

// Derives the list from the assignments alone, so a drawing entered by DwgAdd or DwgListSet
// without an assignment drops out. The order is that of first appearance.
void CQrvSheetPage::DwgListRebuild()
{
    Drawings.RemoveAll();
    CString previous;
    for (INT_PTR i = 0; i < EntityAsns.GetSize(); ++i) {
        const CString& dwg = EntityAsns.GetAt(i)->DwgDBID;
        // Comparing with the previous id spares the search for runs of one drawing: for A, A, B, A
        // the second A is skipped at once, the last A is searched for and found, and the list
        // becomes A, B.
        if (dwg.Compare(previous) != 0 && !DwgFind(dwg))
            Drawings.Add(dwg);
        previous = dwg;
    }
}

BOOL CQrvSheetPage::EntityAsnAdd(const CQrvEntityAsn* asn)
{
    if (!asn)
        return FALSE;
    // A page lists an entity once: the entity assigned again replaces its assignment.
    INT_PTR index = -1;
    if (CQrvEntityAsn* known = EntityAsnFindAsn(asn, &index)) {
        // The caller may pass the page's own assignment, which then needs no copying.
        if (known != asn)
            *known = *asn;
        return FALSE;
    }
    EntityAsns.Add(new CQrvEntityAsn(*asn));
    // TRUE means that the drawing is new to the page, not that the assignment was added: a second
    // entity of a listed drawing is added and still answers FALSE.
    return DwgAdd(asn->DwgDBID);
}

CQrvEntityAsn* CQrvSheetPage::EntityAsnFind(const char* dwgId, const char* entInstId, INT_PTR* index) const
{
    for (INT_PTR i = 0; i < EntityAsns.GetSize(); ++i) {
        CQrvEntityAsn* asn = EntityAsns.GetAt(i);
        if (asn->DwgDBID.Compare(Txt(dwgId)) == 0 && asn->EntInstID.Compare(Txt(entInstId)) == 0) {
            if (index)
                *index = i;
            return asn;
        }
    }
    return nullptr;
}

CQrvEntityAsn* CQrvSheetPage::EntityAsnFindAsn(const CQrvEntityAsn* asn, INT_PTR* index) const
{
    return asn ? EntityAsnFind(asn->DwgDBID, asn->EntInstID, index) : nullptr;
}

int CQrvSheetPage::EntityAsnRemoveIds(const char* dwgId, const char* entInstId)
{
    INT_PTR index = -1;
    CQrvEntityAsn* found = EntityAsnFind(dwgId, entInstId, &index);
    if (!found)
        return 0;
    EntityAsns.RemoveAt(index);
    delete found;
    DwgListRebuild();
    return 1;
}

int CQrvSheetPage::EntityAsnRemove(const CQrvEntityAsn* asn)
{
    if (!asn)
        return 0;
    // The ids are copied first: the assignment may be the page's own.
    CString dwg = asn->DwgDBID, ent = asn->EntInstID;
    return EntityAsnRemoveIds(dwg, ent);
}

int CQrvSheetPage::DwgRemove(const char* dwgId)
{
    int n = 0;
    // Running from the end keeps the indexes still to be visited valid, as RemoveAt shifts only
    // later elements.
    for (INT_PTR i = EntityAsns.GetSize() - 1; i >= 0; --i) {
        CQrvEntityAsn* asn = EntityAsns.GetAt(i);
        if (asn->DwgDBID.Compare(Txt(dwgId)) == 0) {
            EntityAsns.RemoveAt(i);
            delete asn;
            ++n;
        }
    }
    INT_PTR index = -1;
    // With no assignment removed the drawing list is left alone, even if it names this drawing.
    if (n && DwgFind(dwgId, &index))
        Drawings.RemoveAt(index);
    return n;
}

void CQrvSheetPage::EntityAsnCopy(CQrvEntityAsnArray& out) const
{
    EntityAsnArrayCopy(out, EntityAsns);
}

// Appends copies that the caller must delete. The answer is the size of the whole array, so it
// includes whatever out held before the call.
int CQrvSheetPage::EntityAsnListForDwg(CQrvEntityAsnArray& out, const char* dwgId) const
{
    for (INT_PTR i = 0; i < EntityAsns.GetSize(); ++i) {
        if (EntityAsns.GetAt(i)->DwgDBID.Compare(Txt(dwgId)) == 0)
            out.Add(new CQrvEntityAsn(*EntityAsns.GetAt(i)));
    }
    return static_cast<int>(out.GetSize());
}
