// CQrvTrx.h: pending drawing transactions: changes to the project database that follow from
// something in a drawing, kept in recording order until that drawing is saved, and the
// manager that holds them for one project.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntityAsn.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CCadEntity;
class CQrvDwgCopyPlan;
class CQrvEntityDlt;
class CQrvProject;
class CQrvSheetPage;

class CQrvTrx {
public:
    CQrvTrx(CQrvProject* project, const char* dwgDBID) : m_project(project), m_dwgDBID(dwgDBID ? dwgDBID : "") {}
    virtual ~CQrvTrx() = default;
    CQrvTrx(const CQrvTrx&) = delete;
    CQrvTrx& operator=(const CQrvTrx&) = delete;

    void Mark(const char*) { m_marked = 1; }
    BOOL IsMarked(const char*) const { return m_marked; }
    void Unmark(const char*) { m_marked = 0; }
    void SetPending(const char*) { m_pending = 1; }
    BOOL IsPending(const char*) const { return m_pending; }
    void ClearPending(const char*) { m_pending = 0; }
    virtual void ApplySaveAs(CQrvDwgCopyPlan* plan);
    // Writes the change; done afterwards. FALSE, and not done, when the project database
    // refused a write: the transaction stays pending and is written at a later save.
    virtual BOOL Apply(const char* dwgDBID)
    {
        (void)dwgDBID;
        m_done = 1;
        return TRUE;
    }
    BOOL IsDone(const char*) const { return m_done; }
    BOOL IsForDwg(const char* dwgDBID) const { return m_dwgDBID.Compare(dwgDBID ? dwgDBID : "") == 0; }
    virtual BOOL OnPageDelete(const char* sheetID, int page) { (void)sheetID; (void)page; return FALSE; }
    virtual BOOL RefersToPage(const char* sheetID, int page) { (void)sheetID; (void)page; return FALSE; }
    virtual void Trace() = 0;

    CQrvProject* m_project; // not owned
    CString m_dwgDBID;
    BOOL m_marked = 0;
    BOOL m_pending = 0;
    BOOL m_done = 0;
};

// A drawing newly registered in the project: its record is written at the drawing's save.
class CQrvTrxDwgNew : public CQrvTrx {
public:
    CQrvTrxDwgNew(CQrvProject* project, const char* dwgDBID, const char* path);
    void ApplySaveAs(CQrvDwgCopyPlan* plan) override;
    BOOL Apply(const char* dwgDBID) override;
    void Trace() override;

    CQrvDwgInfo m_dwg;
};

// An entity assigned to a page: the assignment is stored at the save.
class CQrvTrxEntityAsn : public CQrvTrx {
public:
    CQrvTrxEntityAsn(CQrvProject* project, CCadEntity* entity, CQrvSheetPage* page);
    CQrvTrxEntityAsn(CQrvProject* project, const CQrvEntityAsn* asn);
    void ApplySaveAs(CQrvDwgCopyPlan* plan) override;
    BOOL Apply(const char* dwgDBID) override;
    BOOL OnPageDelete(const char* sheetID, int page) override;
    BOOL RefersToPage(const char* sheetID, int page) override;
    void Trace() override;

    CQrvEntityAsn m_asn;
};

// An entity erased: its erased-entity record is written at the save.
class CQrvTrxEntityDlt : public CQrvTrx {
public:
    CQrvTrxEntityDlt(CQrvProject* project, CQrvEntityDlt* record);
    void ApplySaveAs(CQrvDwgCopyPlan* plan) override;
    BOOL Apply(const char* dwgDBID) override;
    BOOL OnPageDelete(const char* sheetID, int page) override;
    BOOL RefersToPage(const char* sheetID, int page) override;
    void Trace() override;

    CQrvEntityDlt* m_record; // not owned
};

// An erase undone: the record's pages and assignments are stored again at the save.
class CQrvTrxEntityUnDlt : public CQrvTrx {
public:
    CQrvTrxEntityUnDlt(CQrvProject* project, CQrvEntityDlt* record);
    void ApplySaveAs(CQrvDwgCopyPlan* plan) override;
    BOOL Apply(const char* dwgDBID) override;
    BOOL OnPageDelete(const char* sheetID, int page) override;
    BOOL RefersToPage(const char* sheetID, int page) override;
    void Trace() override;

    CQrvEntityDlt* m_record; // not owned
};

// A page added or changed for a drawing: its text as it was when recorded, written at the
// save with the menu count deltas.
class CQrvTrxPageAddUpd : public CQrvTrx {
public:
    CQrvTrxPageAddUpd(CQrvProject* project, CQrvSheetPage* page, const char* dwgDBID, int issueDelta, int pageDelta);
    void ApplySaveAs(CQrvDwgCopyPlan* plan) override;
    BOOL Apply(const char* dwgDBID) override;
    BOOL OnPageDelete(const char* sheetID, int page) override;
    BOOL RefersToPage(const char* sheetID, int page) override;
    void Trace() override;

    int m_issueDelta = 0;
    int m_page = 0;
    int m_pageDelta = 0;
    CString m_pageText;
    CString m_pageDBID;
    CString m_defnPage;
    CString m_sheetID;
};

class CQrvTrxMgr {
public:
    explicit CQrvTrxMgr(CQrvProject* owner) : m_project(owner) {}
    // Deletes every transaction, last first.
    ~CQrvTrxMgr();
    CQrvTrxMgr(const CQrvTrxMgr&) = delete;
    CQrvTrxMgr& operator=(const CQrvTrxMgr&) = delete;

    // Marks the transaction, sets it pending and appends it (ownership passes).
    void Add(CQrvTrx* trx);
    // Applies the drawing's transactions in recording order, as one piece of work, and drops
    // those stored. When a write fails, that transaction and the drawing's later ones stay
    // pending, in their order (the ones before it are stored as a piece of their own); when the
    // piece is not stored, all of them stay; FALSE is returned then (each failure is traced).
    // The menu counts they add are held by the project while they are applied
    // (CQrvProject::MenuCountsHold) and stored once with the piece.
    BOOL OnDwgSave(const char* dwgDBID);
    void OnDwgSaveAs(CQrvDwgCopyPlan* plan);
    // Unmarks the drawing's transactions and drops the finished ones.
    void OnDwgClose(const char* dwgDBID);
    // Drops every transaction that the deletion of that page ends.
    void RemovePageTrx(const char* sheetID, int page);
    BOOL HasPageTrx(const char* sheetID, int page);
    // TRUE while some change of the drawing is not written (its save refused a write, or it
    // was not saved yet).
    BOOL HasPending(const char* dwgDBID) const;
    // Appends the handles of the entities with an assignment of the drawing that is not
    // written yet, each once, in the order the assignments were made.
    void CollectPendingEntities(const char* dwgDBID, CStringArray& out) const;
    // Adds to the array what the pending transactions of the drawing change in the entity's
    // assignments (empty or null filters match everything): copies of pending assignments,
    // minus those of pending erases, plus those of pending un-erases. With an entity given,
    // only that entity's transactions are read (an index by entity), so a lookup per entity
    // does not grow with the number of pending transactions.
    void CollectPendingAsns(const char* dwgDBID, const char* entInstId, const char* pageDBID,
                            CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& out);
    // Appends the pages of the entity's pending assignments not yet in the array (by
    // PageDBID); the number appended.
    int CollectPendingPages(const char* entInstId, CTypedPtrArray<CPtrArray, CQrvSheetPage*>& out);
    void Trace();
    BOOL IsEmpty() const { return m_trx.GetSize() == 0; }
    INT_PTR GetCount() const { return m_trx.GetSize(); }
    CQrvTrx* GetAt(INT_PTR i) const { return m_trx.GetAt(i); }

private:
    // Removes the transaction at that place (from the index too) and deletes it.
    void Drop(INT_PTR index);
    // The entity handle a transaction concerns (assignment, erase, un-erase), or null.
    static const CString* EntityOf(CQrvTrx* trx);

    CQrvProject* m_project; // the owner
    CTypedPtrArray<CPtrArray, CQrvTrx*> m_trx; // owned, in the order added
    // The transactions of m_trx that concern an entity, by its handle, in the order added.
    std::unordered_map<std::string, std::vector<CQrvTrx*>> m_byEntity;
};
