// CRGuiCatCont.h: the product view of one manufacturer: a header band ("QRV Catalog - <name>",
// "Print" and "Help"), a band with the manufacturer's logo (linked to its contact address) and
// name, "Back", and the manufacturer's products as cards in a scrolling list.
//
// Outside select mode the view owns the shown manufacturer's whole document and "Select" adds
// a page for the product to the worksheet; in select mode (the product chooser dialog) the
// caller keeps the document and "Select" goes to the dialog. A new manufacturer frees the
// previous one's document in both modes.
#pragma once

#include "widgets/CRGuiCont.h"

class CQrvMemMfg;
class CQrvProject;
class CRGuiCatProd;
class CRGuiContVSB;
class CRGuiImgQrv;

class CRGuiCatCont : public CRGuiCont {
public:
    enum { CHILD_PRINT = 0, CHILD_HELP = 1, CHILD_BACK = 2, CHILD_LOGO = 3, CHILD_LIST = 4 };
    enum { CMD_PRINT = 300, CMD_HELP = 301, CMD_BACK = 302, CMD_SELECT = 33002 };
    explicit CRGuiCatCont(CQrvProject* project);
    // Outside select mode the shown manufacturer's document goes with the view.
    ~CRGuiCatCont() override;

    // Shows the manufacturer (null: none) for new pages of the worksheet id.
    void SetMfg(CQrvMemMfg* mfg, const char* sheetId);

    CRGuiImgQrv* LogoGet() const;
    CRGuiContVSB* ListGet() const;
    CRGuiCatProd* CardGet(int i) const;
    int CardCount() const;

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    void Accept(CRGuiVisitor* v) override;

    BOOL m_selectMode = FALSE;
    CString m_sheetId;
    CQrvMemMfg* m_mfg = nullptr;
    CQrvProject* m_project;

private:
    // The height of the band under the header: at least two header heights, or the logo's
    // height and 10.
    int BandBottom() const;
};
