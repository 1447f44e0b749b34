// CQrvManAsn.h: manual assignment of selected drawing entities to worksheet pages. One run
// collects the entities (they must share one mapping id), builds an entry per mapped
// worksheet of the project with an entry per page and a "New Page" entry, lets the user pick
// at most one page per worksheet and a copy direction in the dialog, and on "assign" re-links
// the entities: values go from the entities into the page (direction 1) or from the page into
// the newly assigned entities (direction 0). In this drawing, the selected entities leave the
// worksheet's other pages; other entities' assignments are left as they are.
#pragma once

#include "datastore/CQrvEntityAsn.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CCadEntity;
class CQrvEntMapWks;
class CQrvInterfaceX;
class CQrvManAsnWks;
class CQrvManAsnPage;
class CQrvMenuNode;
class CQrvProject;
class CQrvSheet;
class CQrvSheetPage;

typedef CTypedPtrArray<CPtrArray, CQrvManAsnWks*> CQrvManAsnWksArray;
typedef CTypedPtrArray<CPtrArray, CQrvManAsnPage*> CQrvManAsnPageArray;

// Copy directions.
enum { QRV_MANASN_PAGE_TO_CAD = 0, QRV_MANASN_CAD_TO_PAGE = 1 };

class CQrvManAsn {
public:
    explicit CQrvManAsn(CQrvInterfaceX* iface);
    // Deletes the entities and the worksheet entries.
    ~CQrvManAsn();
    CQrvManAsn(const CQrvManAsn&) = delete;
    CQrvManAsn& operator=(const CQrvManAsn&) = delete;

    // Collects the entities of the handles and the worksheets; on failure (a message says
    // why) returns 0 without a dialog. Else shows the dialog and, when it ends with OK,
    // applies every worksheet entry in order; returns 1.
    int Run(const CStringArray& handles);
    // Stores the direction and drops, in every worksheet entry, a selected page that is not
    // selectable in it.
    void SetMode(int direction);
    int GetMode() const { return m_direction; }
    int GetEntityCount() const { return static_cast<int>(m_entities.GetSize()); }
    const CQrvManAsnWksArray& Worksheets() const { return m_wks; }

    CQrvInterfaceX* Interface() const { return m_iface; }
    CQrvProject* Project() const;
    const CTypedPtrArray<CPtrArray, CCadEntity*>& Entities() const { return m_entities; }
    BOOL IsSelected(const char* handle) const;
    const CString& MapId() const { return m_mapId; }

private:
    BOOL Collect(const CStringArray& handles);

    int m_direction = QRV_MANASN_CAD_TO_PAGE;
    CString m_mapId;
    CQrvInterfaceX* m_iface; // not owned
    CTypedPtrArray<CPtrArray, CCadEntity*> m_entities;                // owned, in handle order
    CTypedPtrMap<CMapStringToPtr, CString, CCadEntity*> m_byHandle; // not owning
    CQrvManAsnWksArray m_wks;                                        // owned
};

class CQrvManAsnWks {
public:
    // Takes the mapped worksheet (owned from now on); reads the entities' CAD values and
    // builds the page entries.
    CQrvManAsnWks(CQrvManAsn* owner, CQrvEntMapWks* mapped, CQrvMenuNode* node);
    ~CQrvManAsnWks();
    CQrvManAsnWks(const CQrvManAsnWks&) = delete;
    CQrvManAsnWks& operator=(const CQrvManAsnWks&) = delete;

    // The menu text of the worksheet's node.
    void GetLabel(CString& out) const;
    // Nothing without a selected page; else the selected entities leave the other pages,
    // then the selected page takes them.
    void Apply();

    int m_selected = -1; // index into the page entries, -1 none
    BOOL m_valuesAgree = FALSE;
    CQrvManAsn* m_owner;
    CQrvEntMapWks* m_mapped; // owned
    CQrvMenuNode* m_node;    // not owned
    CStringArray m_cadValues; // one per property mapping
    CQrvManAsnPageArray m_pages; // owned: the live pages, then "New Page"

private:
    void ReadCadValues();
};

class CQrvManAsnPage {
public:
    // An entry for the page (null: "New Page") of the worksheet.
    CQrvManAsnPage(CQrvManAsnWks* wks, CQrvSheet* sheet, CQrvSheetPage* page);
    ~CQrvManAsnPage();
    CQrvManAsnPage(const CQrvManAsnPage&) = delete;
    CQrvManAsnPage& operator=(const CQrvManAsnPage&) = delete;

    void GetLabel(CString& out) const { out = m_label; }
    // Direction 1: the entry matches the CAD values; direction 0: it stands for a page.
    BOOL IsSelectable() const;
    // Removes the selected entities' assignments of this page in this drawing.
    void Unassign();
    // Assigns the selected entities that are not on the page yet.
    void Assign();

    int m_assigned = 0;
    BOOL m_matches = FALSE;
    CString m_label;
    CQrvManAsnWks* m_wks;    // the owner
    CQrvSheetPage* m_page;   // not owned; null for "New Page"
    CQrvEntityAsnArray m_asns; // owned: every assignment of the page in this drawing

private:
    BOOL PageValueOf(CQrvSheet* sheet, const char* qrvId, CString& out) const;
};
