// CRGuiLRowDivTree.h: one row of the division tree: a menu node (division or worksheet), a
// page, "New Page" or "Deleted Pages". The row draws its own icon, marks, tree lines and
// caption; it holds the project's node, worksheet or page without owning them.
#pragma once

#include "widgets/CRGuiLRow.h"

#include "platform/mfc/CString.h"

class CQrvMenuNode;
class CQrvSheet;
class CQrvSheetPage;
class CRGuiListDivTree;

// Context menu items of the rows.
enum { QRV_CMD_TREE_REQUIRED = 5048, QRV_CMD_TREE_SELECTASN = 5049, QRV_CMD_TREE_SELECTDWG = 5050,
       QRV_CMD_TREE_LOCALSPECS = 5109 };

class CRGuiLRowDivTree : public CRGuiLRow {
public:
    enum { KIND_NODE = 0, KIND_PAGE = 1, KIND_NEWPAGE = 2, KIND_DELETED = 3 };

    CRGuiLRowDivTree(CQrvMenuNode* node, int level);
    CRGuiLRowDivTree(CQrvSheetPage* page, int level);
    CRGuiLRowDivTree(CQrvSheet* sheet, int level);
    explicit CRGuiLRowDivTree(int level);

    int GetIcon() const;
    // The group's worksheet, or the project's worksheet of the node; null otherwise.
    CQrvSheet* GetSheet() const;
    CString GetSheetId() const;
    // A row for the page under this (expanded worksheet) row.
    void AddPageRow(CQrvSheetPage* page, BOOL select);
    CRGuiListDivTree* GetTree() const;
    BOOL IsWorksheetRow() const;
    // Binds a menu row to the node of a reloaded menu (null: the node is gone; the row keeps
    // its caption and does nothing when activated) and refreshes the caption.
    void Rebind(CQrvMenuNode* node);
    // The SheetID the row was made for; kept when its node goes.
    const CString& BoundId() const { return m_boundId; }

    void Draw(const RECT* clip) override;
    void DrawFocus() override {}
    void CalcSize(int cx, int cy) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus) override;
    BOOL Refresh(int flags) override;
    BOOL Activate() override;
    void Accept(CRGuiVisitor* v) override;

    int m_treeLevel;
    int m_childIndex = 0;
    int m_childCount = 0;
    int m_textHeight = -1; // measured once
    int m_kind;
    BOOL m_expanded = FALSE;
    CString m_caption;
    CQrvMenuNode* m_node = nullptr;
    CQrvSheet* m_sheet = nullptr;
    CQrvSheetPage* m_page = nullptr;
    CRGuiLRowDivTree* m_parentRow = nullptr;

private:
    void ContextMenu(const POINT* at);
    void SelectAssigned(const CString& dwgDBID);
    CString m_boundId;
};
