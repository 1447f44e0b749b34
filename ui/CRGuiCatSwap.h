// CRGuiCatSwap.h: the catalogue browser: it swaps between the search form of the selected
// worksheet (state 1) and the product view of one manufacturer over it (state 2); 0 without a
// worksheet.
//
// A manufacturer reaches the browser as RGC_CATALOGSHOW posted through ShowLater, which makes
// the browser the owner of the manufacturer's document from then on: a posted document the
// browser does not take over (no worksheet any more, a newer worksheet, the command lost to
// another widget) is freed by it, at the latest when the browser goes. The command's argument
// is only compared with the documents it holds, never followed.
#pragma once

#include "widgets/CRGuiCont.h"

#include <vector>

class CQrvMemMfg;
class CQrvProject;
class CQrvSheet;
class CRGuiCatCont;
class CRGuiCatContProp;

// The catalogue browser's own commands.
enum { RGC_CATALOGBACK = 25, RGC_CATALOGSHOW = 26 };

class CRGuiCatSwap : public CRGuiCont {
public:
    enum { STATE_EMPTY = 0, STATE_FORM = 1, STATE_PRODUCTS = 2 };
    explicit CRGuiCatSwap(CQrvProject* project);
    // Frees the documents posted and not taken over.
    ~CRGuiCatSwap() override;

    // A new form for the worksheet (state 1), or nothing (state 0).
    void SetSheet(CQrvSheet* sheet);
    // No form, no view, no worksheet (state 0).
    void Clear();
    // Takes the manufacturer's document over and posts RGC_CATALOGSHOW for it; the focus goes
    // to `focus` first when it lies outside the browser, so that the command climbs to it.
    void ShowLater(CQrvMemMfg* mfg, CRGui* focus);

    CRGuiCatContProp* FormGet() const;
    CRGuiCatCont* ViewGet() const;
    // Documents posted and not yet taken over.
    size_t PendingCount() const { return m_pending.size(); }

    void CalcSize(int cx, int cy) override;
    // Only the top child is drawn: the view covers the form in state 2.
    void Draw(const RECT* clip) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    void Accept(CRGuiVisitor* v) override;

    int m_state = STATE_EMPTY;
    CQrvProject* m_project;
    CQrvSheet* m_sheet = nullptr;

private:
    void DropPending();
    std::vector<CQrvMemMfg*> m_pending;
};
