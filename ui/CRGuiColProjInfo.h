// CRGuiColProjInfo.h: a read-only cell of the project grid showing one field of its row's
// project record: 0 ProjDBID ("No."), 1 ProjName, 2 ProjNum ("QRV Number"), 3 Client,
// 4 ActvSys ("System").
#pragma once

#include "widgets/CRGui.h"

class CQrvProjInfo;

class CRGuiColProjInfo : public CRGui {
public:
    explicit CRGuiColProjInfo(int kind);

    BOOL IsCloneable() override { return TRUE; }
    // A cell of the same kind with the template's font, justification, colour and text.
    CRGui* Clone() override;
    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    // A left press on a cell that is not the focus makes it the focus.
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    BOOL Refresh(int) override { return ValueLoad(); }

    // The text = the field of the row's record (empty without one); TRUE when it changed.
    virtual BOOL ValueLoad();
    // "No.", "Project Name", "QRV Number", "Client", "System"; empty for another kind.
    const char* GetCaption() const;

    int m_kind;
    CString m_text;
};

// The project record of the grid row a cell sits in; null outside a project grid's records.
CQrvProjInfo* QrvCellProject(const CRGui* cell);
