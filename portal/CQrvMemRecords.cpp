// CQrvMemRecords.cpp: the records' reader of the catalogue model (CQrvMemSeam, see
// datastore/CQrvStoreSeams.h): the menu nodes, project records, property definitions and
// references and worksheets filled from the catalogue's nodes, and pages from its instances.
#include "datastore/CQrvList.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvProjUser.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropRef.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/CQrvStoreSeams.h"
#include "foundation/DateText.h"
#include "portal/CQrvMemMfg.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvMemProj.h"
#include "portal/CQrvPortalSeams.h"

namespace {

// An ISO date text as a time; 0 when it does not parse.
__time64_t IsoTime(const CString& text)
{
    int64_t t = 0;
    // The parsed value is dropped when parsing fails, so a bad or blank date counts as 0, the
    // oldest time InstToPage can compare.
    return ParseIsoDateTime(text, t, FALSE) ? static_cast<__time64_t>(t) : 0;
}

// Holds no state: a call reads one catalogue node and fills the record passed in. A null node
// leaves that record as it was, so callers can pass the result of a failed search. Child nodes are
// picked by dynamic_cast, which passes over nodes of another class instead of failing.
class MemReader : public CQrvMemSeam {
public:
    void MenuNodeFromMem(CQrvMenuNode& node, const CQrvMemNode* mem) override
    {
        if (!mem)
            return;
        node.EndNode = mem->hasPropList;
        node.ProdType = mem->type;
        node.SheetID = mem->id;
        // The match is exact and case-sensitive. A "Division" node with name "03" and title
        // "Concrete" shows as "03 - Concrete"; another node shows its name alone and its title is
        // not used.
        if (mem->desc.Compare("Division") == 0)
            node.MenuText.Format("%s - %s", mem->name.GetString(), mem->title.GetString());
        else
            node.MenuText = mem->name;
    }

    void ProjUserFromMem(CQrvProjUser& user, const CQrvMemUser* mem) override
    {
        if (!mem)
            return;
        user.Name = mem->name;
        user.PrivSet(mem->privilege);
        user.UserID = mem->userID;
    }

    int ProjInfoFromMem(CQrvProjInfo& info, const CQrvMemProj* mem) override
    {
        // Without a project node the count of the users already in the record is returned, not 0.
        if (!mem)
            return static_cast<int>(info.Users.GetSize());
        const CQrvMemMetadata* meta = mem->metadata;
        // Without metadata the address, client and budget fields keep their old values, but the
        // user list is still emptied further down.
        if (meta) {
            info.Addr = meta->streetAddress;
            info.Addr2 = meta->streetAddress2;
            info.Budget = meta->budget;
            info.City = meta->city;
            info.Client = meta->client;
            info.Contact = meta->contactName;
            info.Size = meta->size;
            info.State = meta->state;
            info.Zip = meta->postalCode;
        }
        __time64_t t = 0;
        ParseIsoDateTime(mem->change_date, t, TRUE);
        info.ChgTime = t;
        info.ChgUser = mem->change_user;
        // Cleared again so that the change time cannot carry over into CreateTime when create_date
        // does not parse.
        t = 0;
        ParseIsoDateTime(mem->create_date, t, TRUE);
        info.CreateTime = t;
        info.CreateUser = mem->create_user;
        // The node's activeSystem is not copied here, so a caller that needs ActvSys in the record
        // has to set it separately.
        info.ProjName = mem->name;
        info.ProjNum = mem->projectNumber;
        info.ProjType = mem->projTypeREF;
        // The old users go before the new ones are added, so filling the same record twice
        // replaces the list instead of doubling it.
        ProjUserArrayFree(info.Users);
        if (meta) {
            for (INT_PTR i = 0; i < meta->children.GetSize(); ++i) {
                if (auto* memUser = dynamic_cast<CQrvMemUser*>(meta->children.GetAt(i))) {
                    auto* user = new CQrvProjUser;
                    user->FromMem(memUser);
                    info.Users.Add(user);
                }
            }
        }
        return static_cast<int>(info.Users.GetSize());
    }

    void PropRefFromMem(CQrvPropRef& ref, const CQrvMemPropRef* mem) override
    {
        if (!mem)
            return;
        ref.Desc = mem->desc;
        // The references are copied as id texts, not as the resolved pointers, so the record does
        // not depend on the catalogue tree staying in memory.
        ref.PropDefn = mem->pdREF;
        ref.SysNode = mem->snREF;
    }

    void PropDefnFromMem(CQrvPropDefn& defn, const CQrvMemPropDefn* mem) override
    {
        if (!mem)
            return;
        CQrvMemCont* refs = mem->FindCont(QRVMEM_PROPREF);
        defn.DataType = mem->dataType;
        defn.LenMax = mem->maxLen;
        defn.LenMin = mem->minLen;
        defn.ListType = mem->listType;
        defn.Mutability = mem->mutab;
        defn.Order = mem->order;
        defn.PmFilter = mem->pmFilter;
        defn.PmSelect = mem->pmSel;
        defn.SchedIncl = mem->scheduleInclude;
        defn.DefID = mem->id;
        defn.DefValue = mem->defaultValue;
        defn.FilteredBy = mem->filteredBy;
        defn.Help = mem->help;
        defn.ListID = mem->listREF;
        defn.MaxIncl = mem->maxIncl;
        defn.MinIncl = mem->minIncl;
        defn.Name = mem->name;
        defn.Pattern = mem->pattern;
        defn.ProductDesc = mem->productDesc;
        defn.UomID = mem->uomREF;
        if (refs) {
            for (INT_PTR i = 0; i < refs->children.GetSize(); ++i) {
                if (auto* memRef = dynamic_cast<CQrvMemPropRef*>(refs->children.GetAt(i))) {
                    auto* ref = new CQrvPropRef;
                    ref->FromMem(memRef);
                    defn.PropRef.Add(ref);
                }
            }
        }
        // The definition owns its list. The old one is deleted and the pointer cleared first, so a
        // definition that gets no new list ends with null and not with a dangling pointer.
        delete defn.List;
        defn.List = nullptr;
        // Definitions of the two excluded list types keep their ListID but get no items, even when
        // the catalogue resolved a list. For the others ExportTo fills a separate copy, which can
        // outlive the catalogue node.
        if (mem->list && defn.ListType != QRV_LT_MFG && defn.ListType != QRV_LT_PRODUCT) {
            defn.List = new CQrvList;
            mem->list->ExportTo(*defn.List);
        }
    }

    void SheetFromMem(CQrvSheet& sheet, const CQrvMemNode* node, const char* systemCode) override
    {
        if (!node)
            return;
        sheet.Instance = node->instance;
        sheet.Desc = node->desc;
        sheet.Name = node->name;
        sheet.ProdType = node->type;
        sheet.SheetID = node->id;
        sheet.Title = node->title;
        const CQrvMemCont* defs = node->FindCont(QRVMEM_PROPLIST);
        // A node without a property list still gives a sheet with its names and id, only with no
        // definitions added.
        if (!defs)
            return;
        const CQrvMemRoot* root = node->GetRoot();
        const CString code(systemCode ? systemCode : "");
        // Without a root, or with a different active system, the display lists are checked against
        // the requested code below. A null code is compared as an empty text.
        const bool same = root && root->activeSystem.Compare(code) == 0;
        for (INT_PTR i = 0; i < defs->children.GetSize(); ++i) {
            const auto* mem = dynamic_cast<const CQrvMemPropDefn*>(defs->children.GetAt(i));
            if (!mem)
                continue;
            bool take;
            // When the catalogue was made for the requested system, the entries of the list are
            // not looked at: a definition with a non-empty include list is left out, and one with
            // an exclude list or no list is taken.
            if (same)
                take = !(mem->displayInclude && mem->HasDisplayList());
            else if (!mem->HasDisplayList())
                take = true;
            else
                take = mem->IsInDisplayList(code) == mem->displayInclude;
            if (!take)
                continue;
            auto* defn = new CQrvPropDefn;
            defn->FromMem(mem);
            sheet.PropDefnAdd(defn);
        }
    }

    void MenuChildren(const CQrvMemNode* node, CArray<CQrvMemNode*, CQrvMemNode*>& out) override
    {
        const CQrvMemCont* children = node ? node->FindCont(QRVMEM_CHILDREN) : nullptr;
        // The null test sits in the loop condition, so a null node or one without children adds
        // nothing. Nodes are appended to what out already holds and still belong to the catalogue
        // tree.
        for (int i = 0; children && i < children->GetChildCount(); ++i) {
            if (auto* child = dynamic_cast<CQrvMemNode*>(children->GetChild(i)))
                out.Add(child);
        }
    }

    CString InstID(const CQrvMemInst* inst) override { return inst ? inst->instID : CString(); }

    void InstToPage(const CQrvMemInst* inst, const CQrvSheet& sheet, CQrvSheetPage& page, BOOL merge) override
    {
        if (!inst)
            return;
        // Without merge only the delete state, times and users are taken; the instance's property
        // values are read only on the merge path.
        if (!merge) {
            page.DltState = inst->deleted;
            page.ChgTime = IsoTime(inst->change_date);
            page.CreateTime = IsoTime(inst->create_date);
            page.ChgUser = inst->change_user;
            page.CreateUser = inst->create_user;
            return;
        }
        const __time64_t changed = IsoTime(inst->change_date);
        // Only a strictly newer instance replaces the page's stamp and delete state: with a page
        // time of 500, an instance of 400 or 500 changes nothing and one of 600 does. The values
        // below are passed on in either case.
        if (changed > page.ChgTime) {
            page.ChgTime = changed;
            page.ChgUser = inst->change_user;
            page.CreateTime = IsoTime(inst->create_date);
            page.CreateUser = inst->create_user;
            page.DltState = inst->deleted;
        }
        for (int i = 0; i < inst->GetChildCount(); ++i) {
            const auto* pv = dynamic_cast<const CQrvMemPVal*>(inst->GetChild(i));
            // pvClass is looked up as the definition's id; a value whose definition the sheet does
            // not have is skipped.
            const CQrvPropDefn* defn = pv ? sheet.PropDefnGet(pv->pvClass) : nullptr;
            if (!defn)
                continue;
            page.PropValSet(*defn, pv->value, pv->issue, pv->issue_note, IsoTime(pv->change_date), pv->change_user, 0);
        }
    }

    int ProductValues(const CQrvMemPmNode* product, CMapStringToString& values) override
    {
        if (!product)
            return 0;
        CMapStringToPtr found;
        const int count = product->GetPropVals(found);
        POSITION pos = found.GetStartPosition();
        while (pos) {
            CString desc;
            void* entry = nullptr;
            found.GetNextAssoc(pos, desc, entry);
            // The map holds untyped pointers, so this cast relies on GetPropVals storing
            // CQrvMemPropVal pointers. Descriptions already in values are overwritten and other
            // entries stay.
            values.SetAt(desc, static_cast<CQrvMemPropVal*>(entry)->dispValue);
        }
        return count;
    }
};

} // namespace

void QrvMemSeamInstall()
{
    // The static reader is built on the first call and lasts until the program ends, so the
    // installed pointer stays valid; a repeated call installs the same object.
    static MemReader reader;
    QrvMemSeamSet(&reader);
}
