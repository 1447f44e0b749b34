// CQrvDlgHtmlHelp.h: the "Help" dialog (template 508): one HTML page in an HTML view that
// replaces the placeholder 5011: a web address, or an HTML fragment wrapped into a page file
// of its own (made exclusive and readable by the user only, deleted when replaced and with the
// dialog). The view runs no scripts.
#pragma once

#include "ui/CQrvButton.h"
#include "ui/CQrvDlg.h"

class CQrvProject;
class CRHtmlCtrl;

class CQrvDlgHtmlHelp : public CQrvDlg {
public:
    explicit CQrvDlgHtmlHelp(CWnd* parent);
    // Deletes the page file, then the view.
    ~CQrvDlgHtmlHelp() override;

    // Writes the fragment into a new page file, with a base address of the project's portal
    // application when one is known; a page file written before is deleted.
    void SetHtml(const char* fragment, CQrvProject* project);
    BOOL OnInitDialog() override;

    // Where the view goes for an address: an address with a scheme (two or more letters,
    // digits, "+", "-" or ".", beginning with a letter, then ":") as it is, in any case; one
    // without gets "http://"; an empty one gives an empty page ("about:blank").
    static CString NavigationAddress(const CString& address);

    CString m_pageFile;
    CString m_address;
    CQrvButton m_close;
    CRHtmlCtrl* m_view;
    CString m_navigated; // where the view was sent

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void DeletePageFile();
};
