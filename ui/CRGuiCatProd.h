// CRGuiCatProd.h: one product card of the product view: the model as title over the product's
// picture and "Select" (33002, carrying the product node) in the left column, the product's
// and its group's shared property lines at the right, sorted by label ignoring case (equal
// labels in the order they came: the product's before the shared ones). A card keeps its
// layout while neither its width nor its picture changes.
#pragma once

#include "widgets/CRGuiCont.h"

class CQrvMemCont;
class CQrvMemPmNode;
class CQrvProject;
class CRGuiContV;
class CRGuiImgQrv;

class CRGuiCatProd : public CRGuiCont {
public:
    enum { CHILD_PICTURE = 0, CHILD_SELECT = 1, CHILD_LINES = 2 };
    enum { CMD_SELECT = 33002 };
    CRGuiCatProd(CQrvMemPmNode* product, CQrvMemCont* shared, CQrvProject* project);

    CRGuiImgQrv* PictureGet() const;
    CRGuiContV* LinesGet() const;
    // Layouts computed so far (a kept layout does not count).
    int LayoutCount() const { return m_layouts; }

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    void GetBkColor(CRGui* who, COLORREF* colour) override;
    // "Select" goes on up with the product node as its data.
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;

    int m_titleHeight = 0;
    BOOL m_imageTaken = FALSE; // the last layout had the picture
    CString m_title;
    CQrvMemPmNode* m_product; // the manufacturer's document's; not owned
    CQrvProject* m_project;

private:
    void AddLine(CRGui* line);
    int m_laidWidth = -1;
    int m_layouts = 0;
};
