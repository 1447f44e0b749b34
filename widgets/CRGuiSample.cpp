// CRGuiSample.cpp: the sample tree: a stacked layout of prompts over fields, a row of buttons,
// a scrolling list of 40 unframed rows, with the first field focused and a drop-down list open
// under the last field. The host window can quit the message loop when it is closed.
#include "widgets/CRGuiSample.h"

#include "widgets/CRGuiContH.h"
#include "widgets/CRGuiContV.h"
#include "widgets/CRGuiContVSB.h"
#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiPrompt.h"
#include "widgets/CRGuiRootDrop.h"

#include "platform/mfc/CWnd.h"
#include "platform/win32/display.h"

namespace {

// A single-line field: framed text on the field background.
class SampleField : public CRGui {
public:
    explicit SampleField(const char* text, BOOL readOnly = FALSE) : m_text(text)
    {
        m_tabStop = TRUE;
        m_readOnly = readOnly;
    }
    void CalcSize(int cx, int) override
    {
        m_cx = cx;
        m_cy = Metric(RGM_LINEHEIGHT) + 2 * Metric(RGM_FRAMEHEIGHT);
    }
    void Draw(const RECT*) override
    {
        RECT r;
        GetRect(&r);
        const UINT state = GetDrawState();
        m_root->DrawWidgetFrame(&r, state);
        RECT text = r;
        ::InflateRect(&text, -3, -1);
        const COLORREF back = m_root->m_colors[state & RGS_FOCUS ? RGC_CLR_FIELDFOCUS : RGC_CLR_FIELD];
        m_root->FillAround(&r, &text);
        m_root->DrawText(&text, m_justify, GetFontIndex(),
                         m_root->m_colors[m_readOnly ? RGC_CLR_TEXTRO : RGC_CLR_TEXT], back, m_text, FALSE);
    }
    BOOL OnMouse(int event, UINT, int x, int y) override
    {
        if (event != RGM_LDOWN)
            return FALSE;
        SetFocus(x, y);
        return TRUE;
    }
    void GetText(CString& text) override { text = m_text; }
    CString m_text;
};

// A row of the scrolling list: plain text, no frame.
class SampleRow : public SampleField {
public:
    explicit SampleRow(const char* text) : SampleField(text) { m_tabStop = FALSE; }
    void CalcSize(int cx, int) override
    {
        m_cx = cx;
        m_cy = Metric(RGM_LINEHEIGHT);
    }
};

// A push button on the button mouse handler; a click raises RGC_COMMAND(id, 0).
class SampleButton : public CRGui {
public:
    SampleButton(const char* label, int id) : m_label(label), m_id(id) {}
    void CalcSize(int cx, int) override
    {
        m_cx = cx < 90 ? cx : 90;
        m_cy = Metric(RGM_LINEHEIGHT) + 6;
    }
    void Draw(const RECT*) override
    {
        RECT r;
        GetRect(&r);
        ::InflateRect(&r, -2, -2);
        RECT outer;
        GetRect(&outer);
        m_root->FillAround(&outer, &r);
        m_root->DrawBtnFrame(&r, RGS_FOCUS, m_pressed);
        m_root->DrawText(&r, 1, -1, m_root->m_colors[RGC_CLR_TEXT], m_root->m_colors[RGC_CLR_FACE], m_label, FALSE);
    }
    BOOL OnMouse(int event, UINT, int, int) override
    {
        if (event != RGM_LDOWN)
            return FALSE;
        RECT r;
        GetRect(&r);
        m_root->SetMouseHandler(new CRGuiMsHndlrBtn(this, &r));
        OnCommand(RGC_BTNDOWN, 0, 0);
        return TRUE;
    }
    BOOL OnCommand(int code, INT_PTR arg, int data) override
    {
        switch (code) {
        case RGC_BTNDOWN:
        case RGC_BTNCANCEL:
            m_pressed = code == RGC_BTNDOWN;
            Invalidate();
            return TRUE;
        case RGC_BTNUP:
            m_pressed = FALSE;
            Invalidate();
            return OnCommand(RGC_COMMAND, m_id, 0);
        default:
            return CRGui::OnCommand(code, arg, data);
        }
    }
    CString m_label;
    int m_id;
    BOOL m_pressed = FALSE;
};

// A row of buttons as high as its tallest button (a side-by-side container takes all the
// height it is offered).
class SampleButtonRow : public CRGuiContH {
public:
    void CalcSize(int cx, int cy) override
    {
        CRGuiContH::CalcSize(cx, cy);
        m_cy = 0;
        for (int i = 0; i < GetCount(); ++i)
            if (GetChild(i)->m_cy > m_cy)
                m_cy = GetChild(i)->m_cy;
    }
};

// The top-level window: closes by quitting the loop.
class SampleHost : public CWnd {
public:
    BOOL m_quitOnClose = FALSE;

protected:
    afx_msg void OnDestroy()
    {
        CWnd::OnDestroy();
        if (m_quitOnClose)
            ::PostQuitMessage(0);
    }
    afx_msg LRESULT OnRGuiCommand(WPARAM, LPARAM) { return 1; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SampleHost, CWnd)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_RGUI_COMMAND, &SampleHost::OnRGuiCommand)
END_MESSAGE_MAP()

} // namespace

struct CRGuiSample::Impl {
    SampleHost host;
};

CRGuiSample::CRGuiSample() : m(std::make_unique<Impl>()) {}

CRGuiSample::~CRGuiSample()
{
    Destroy();
}

HWND CRGuiSample::GetHwnd() const
{
    return m->host.m_hWnd;
}

BOOL CRGuiSample::Create(BOOL show, BOOL quitOnClose)
{
    m->host.m_quitOnClose = quitOnClose;
    const char* cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                          static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    if (!m->host.CreateEx(0, cls, "Widget sample", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | (show ? WS_VISIBLE : 0),
                          40, 40, 360, 420, nullptr, nullptr))
        return FALSE;
    RECT client;
    ::GetClientRect(m->host.m_hWnd, &client);
    m_root = new CRGuiRoot;
    if (!m_root->Create(&m->host, client, 1)) {
        Destroy();
        return FALSE;
    }
    CRGuiContV* form = new CRGuiContV;
    SampleField* name = new SampleField("Oak veneer panel");
    form->Add(new CRGuiPrompt("Name", name));
    form->Add(new CRGuiPrompt("Code", new SampleField("WP-0042")));
    form->Add(new CRGuiPrompt("Maker", new SampleField("Northwood", TRUE)));
    SampleField* finish = new SampleField("Satin");
    form->Add(new CRGuiPrompt("Finish", finish));
    CRGuiContH* buttons = new SampleButtonRow;
    buttons->Add(new SampleButton("OK", 1));
    buttons->Add(new SampleButton("Cancel", 2));
    buttons->Add(new SampleButton("Help", 3));
    form->Add(buttons);
    CRGuiContVSB* list = new CRGuiContVSB;
    list->m_childrenUnframed = TRUE;
    for (int i = 1; i <= 40; ++i) {
        CString row;
        row.Format("Row %d: component %03d", i, i * 7);
        list->Add(new SampleRow(row));
    }
    form->Add(list);
    form->m_stretch = 5;
    m_root->Add(form);
    m_root->RecalcLayout();
    m_root->SetFocusWidget(name, FALSE);
    m_root->BeginDropList();
    const char* finishes[] = {"Matt", "Satin", "Gloss", "High gloss", "Oiled", "Waxed", "Lacquered", "Raw"};
    for (const char* f : finishes)
        m_root->AddDropItem(f, f[0] != 'R', 0, nullptr);
    m_root->ShowDropList(finish, 1, 6, FALSE);
    return TRUE;
}

BOOL CRGuiSample::SavePictures(const std::string& path)
{
    if (!m_root)
        return FALSE;
    std::string dropPath = path;
    const size_t dot = dropPath.rfind('.');
    const size_t slash = dropPath.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        dropPath.insert(dot, "-drop");
    else
        dropPath += "-drop";
    BOOL ok = vt::win32::SaveWindowPng(m_root->m_hWnd, path) ? TRUE : FALSE;
    if (CRGuiRootDrop* drop = m_root->GetDropList())
        ok = (vt::win32::SaveWindowPng(drop->m_hWnd, dropPath) && ok) ? TRUE : FALSE;
    return ok;
}

void CRGuiSample::Destroy()
{
    delete m_root;
    m_root = nullptr;
    if (m->host.m_hWnd)
        m->host.DestroyWindow();
}
