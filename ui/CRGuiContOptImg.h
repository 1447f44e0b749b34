// CRGuiContOptImg.h: the option picture chooser's tree: a header band ("QRV Option Images",
// "Print" disabled and "Help") over a scrolling list of the pick list's items, each a picture
// with its label and "Select". "Select" reaches the hosting dialog as command 33002 with the
// item's index; "Print" and "Help" travel up to it unchanged.
#pragma once

#include "widgets/CRGuiCont.h"

class CQrvList;
class CQrvListItem;
class CQrvProject;
class CRGuiContVSB;
class CRGuiImgQrv;

// One item: its picture (downloaded by name), its label and "Select".
class CRGuiItemOptImg : public CRGuiCont {
public:
    enum { CHILD_PICTURE = 0, CHILD_SELECT = 1 };
    CRGuiItemOptImg(CQrvProject* project, CQrvListItem* item);

    CRGuiImgQrv* PictureGet() const;

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    void GetBkColor(CRGui* who, COLORREF* colour) override;
    // "Select" goes on up with the item's index as its data.
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;

    int m_labelHeight = 0;
    CQrvListItem* m_item; // the caller's list's; not owned
};

class CRGuiContOptImg : public CRGuiCont {
public:
    enum { CHILD_PRINT = 0, CHILD_HELP = 1, CHILD_LIST = 2 };
    enum { CMD_PRINT = 300, CMD_HELP = 301, CMD_SELECT = 33002 };
    CRGuiContOptImg(CQrvProject* project, CQrvList* list);

    CRGuiContVSB* ListGet() const;
    CRGuiItemOptImg* ItemGet(int i) const;

    void CalcSize(int cx, int cy) override;
    void Draw(const RECT* clip) override;
    // 33002 is posted to the hosting window with the item's index; everything else goes up.
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;

    CQrvProject* m_project;
    CQrvList* m_list; // the caller's; not owned
};
