// CRGuiSample.cpp: the sample tree: prompts over text fields, a combo and a check box, a row
// of buttons, a tab set, and a splitter with a grid over 100,000 computed records beside an
// HTML pane on a file page with a picture; the first field focused (the in-place editor over
// it) and the combo's drop-down list open. The host window can quit the loop when closed.
#include "widgets/CRGuiSample.h"

#include "widgets/CRGuiBtn.h"
#include "widgets/CRGuiChkBox.h"
#include "widgets/CRGuiCombo.h"
#include "widgets/CRGuiContH.h"
#include "widgets/CRGuiContV.h"
#include "widgets/CRGuiEdit.h"
#include "widgets/CRGuiGrid.h"
#include "widgets/CRGuiHtml.h"
#include "widgets/CRGuiPrompt.h"
#include "widgets/CRGuiRootDrop.h"
#include "widgets/CRGuiSpltV.h"
#include "widgets/CRGuiTabSet.h"
#include "widgets/CRHtmlCtrl.h"

#include "platform/mfc/CWnd.h"
#include "platform/win32/display.h"
#include "platform/win32/files.h"
#include "platform/win32/path_map.h"

#include <cstdio>
#include <fstream>

namespace {

// A text field over a string of its own.
class SampleEdit : public CRGuiEdit {
public:
    explicit SampleEdit(const char* text, BOOL readOnly = FALSE)
    {
        m_text = text;
        m_readOnly = readOnly;
    }
    // Accepts every text; the string lives only in m_text, with no record behind it.
    BOOL StoreText(const char* text, CString&) override
    {
        m_text = text;
        return TRUE;
    }
    int GetMaxLength() override { return 64; }
    BOOL LoadText(int) override { return FALSE; }
};

// A combo over the finishes.
class SampleCombo : public CRGuiCombo {
public:
    static constexpr const char* kFinishes[] = {"Matt", "Satin", "Gloss", "High gloss", "Oiled", "Waxed", "Lacquered",
                                                "Raw"};
    // Must match the number of entries in kFinishes, because GetItemText indexes the array without
    // a check.
    int GetItemCount() override { return 8; }
    void GetItemText(int i, CString& text) override { text = kFinishes[i]; }
    BOOL LoadSel(int) override { return FALSE; }
    CString GetBoundText() override { return m_bound; }
    void SetBoundText(const char* text) override { m_bound = text; }
    CString m_bound = "Satin";
};

// A check box that keeps its state in m_check alone and accepts every change.
class SampleCheck : public CRGuiChkBox {
public:
    BOOL StoreCheck(int check) override
    {
        m_check = check;
        return TRUE;
    }
    BOOL LoadCheck(int) override { return FALSE; }
};

// A push button's look: a raised face with its label.
class SampleButton : public CRGuiBtn {
public:
    SampleButton(const char* label, int id) : CRGuiBtn(id, 0), m_label(label) {}
    void CalcSize(int cx, int) override
    {
        // At most 90 pixels wide: an offer of 200 gives 90, an offer of 60 gives 60.
        m_cx = cx < 90 ? cx : 90;
        m_cy = Metric(RGM_LINEHEIGHT) + 6;
    }
    void Draw(const RECT*) override
    {
        RECT outer, r;
        GetRect(&outer);
        // The face is inset 2 pixels on each side, and FillAround paints the ring left between it
        // and the widget's edge.
        r = outer;
        ::InflateRect(&r, -2, -2);
        m_root->FillAround(&outer, &r);
        m_root->DrawBtnFrame(&r, m_enabled ? RGS_FOCUS : 0u, m_pressed);
        m_root->DrawText(&r, 1, -1, m_root->m_colors[m_enabled ? RGC_CLR_TEXT : RGC_CLR_TEXTRO],
                         m_root->m_colors[m_hot ? RGC_CLR_FIELDFOCUS : RGC_CLR_FACE], m_label, FALSE);
    }
    CString m_label;
};

// The records of the sample grid: computed from their numbers, 100,000 of them.
class SampleRecords : public CRGuiGRecMgr {
public:
    void ExchangeCnfg(const char*, CRGuiCnfg*, BOOL) override {}
    void SortByColumn(CRGui*, BOOL, int) override {}
    int GetRecordCount() override { return m_count; }
    // Records have no stored data, so the index does not matter: the count drops and the highest
    // number disappears.
    void RemoveRecord(int) override { --m_count; }
    int GetTopRecord() override { return m_top; }
    void SetTopRecord(int rec) override { m_top = rec; }
    void SetPageSize(int rows) override
    {
        // Pulls the top record back so that the last page is full: with 100,000 records, top
        // 99,995 and 10 rows, the top becomes 99,990. If all records fit on the page, it becomes
        // 0.
        if (m_top + rows > m_count)
            m_top = m_count - rows > 0 ? m_count - rows : 0;
    }
    int m_count = 100000;
    int m_top = 0;
};

// A grid cell showing column `col` of its record.
class SampleCell : public CRGui {
public:
    explicit SampleCell(int col) : m_col(col) { m_tabStop = TRUE; }
    BOOL IsCloneable() override { return TRUE; }
    // A clone takes over only the column number; its text comes from its own Refresh.
    CRGui* Clone() override { return new SampleCell(m_col); }
    void CalcSize(int cx, int cy) override
    {
        m_cx = cx;
        m_cy = cy;
    }
    BOOL Refresh(int) override
    {
        // The cell must sit in a row whose parent is a CRGuiGrid; the cast is not checked.
        CRGuiGrid* grid = static_cast<CRGuiGrid*>(m_parent->m_parent);
        // The row's index counts from the top record. With top record 40, row 2 shows record 42:
        // "P-000043", "Oak panel" and "52.42" in the three columns.
        const int rec = grid->GetTopRecord() + m_parent->m_index;
        static const char* woods[] = {"Oak", "Ash", "Beech", "Walnut", "Maple", "Cherry"};
        switch (m_col) {
        case 0: m_text.Format("P-%06d", rec + 1); break;
        case 1: m_text.Format("%s panel", woods[rec % 6]); break;
        default: m_text.Format("%d.%02d", 10 + rec % 90, rec % 100); break;
        }
        return TRUE;
    }
    void GetText(CString& text) override { text = m_text; }
    void Draw(const RECT*) override
    {
        RECT r;
        GetRect(&r);
        COLORREF back = m_root->m_colors[RGC_CLR_FIELDFOCUS];
        // The focused-field colour is only the starting value; GetBkColor may replace it.
        GetBkColor(this, &back);
        RECT t = r;
        ::InflateRect(&t, -2, 0);
        m_root->FillAround(&r, &t);
        m_root->FillRect(&r, back);
        m_root->DrawText(&t, m_col == 2 ? 2 : 0, -1, m_root->m_colors[RGC_CLR_TEXT], back, m_text, FALSE);
    }
    BOOL OnMouse(int event, UINT, int x, int y) override
    {
        // A press moves the focus to this cell; other mouse events are reported as not taken.
        if (event != RGM_LDOWN)
            return FALSE;
        SetFocus(x, y);
        return TRUE;
    }
    int m_col;
    CString m_text;
};

// A vertical stack whose last child takes the height the others leave.
class SampleStack : public CRGuiContV {
public:
    SampleStack() { m_typeName = "ContV"; }
};

// A 24-bit picture for the sample page: a blue to green gradient.
std::string SamplePicture(int w, int h)
{
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16, a
    // width of 120 needs exactly 360.
    const int row = (w * 3 + 3) & ~3;
    // The pixels follow a 14-byte file header and a 40-byte info header. For 120 by 60 the size is
    // 54 + 360 * 60 = 21,654 bytes.
    const int size = 54 + row * h;
    // Zero filling also sets the header fields not written below, among them the compression
    // field, where zero means uncompressed.
    std::string s(static_cast<size_t>(size), '\0');
    // Writes the low n bytes of v from offset `at`, lowest byte first, as the bitmap format
    // requires.
    auto put = [&](int at, int v, int n) {
        for (int i = 0; i < n; ++i)
            s[static_cast<size_t>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    s[0] = 'B';
    s[1] = 'M';
    // A positive height means the rows are stored from the bottom up; the gradient runs only from
    // left to right, so the order does not show.
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, w, 4);
    put(22, h, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(54 + y * row + x * 3);
            // Pixels are stored as blue, green, red. At a width of 120, column 0 has blue 255 and
            // green 0, column 60 has 128 and 127, and column 119 has 3 and 252.
            s[at] = static_cast<char>(255 - x * 255 / w);
            s[at + 1] = static_cast<char>(x * 255 / w);
            s[at + 2] = static_cast<char>(40);
        }
    return s;
}

// A row of buttons as high as its tallest button (a side-by-side container takes all the
// height it is offered).
class SampleButtonRow : public CRGuiContH {
public:
    void CalcSize(int cx, int cy) override
    {
        // The base class places the buttons and sizes them first; only then are their heights
        // known. A row without children gets height 0.
        CRGuiContH::CalcSize(cx, cy);
        m_cy = 0;
        for (int i = 0; i < GetCount(); ++i)
            if (GetChild(i)->m_cy > m_cy)
                m_cy = GetChild(i)->m_cy;
    }
};

// A row holding a tab set one line and a half high.
class SampleTabRow : public CRGuiContH {
public:
    // Does the layout itself instead of calling the base class. Every child is put at the same
    // place, so the row is meant for a single child.
    void CalcSize(int cx, int) override
    {
        const int h = Metric(RGM_LINEHEIGHT) + 8;
        for (int i = 0; i < GetCount(); ++i) {
            GetChild(i)->CalcSize(cx, h);
            GetMem(i)->x = 6;
            GetMem(i)->y = 2;
        }
        m_cx = cx;
        // The extra 2 pixels make room for the child's offset from the top: a line height of 16
        // gives a tab set of 24 and a row of 26.
        m_cy = h + 2;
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
        // Only a host that has the message loop to itself may end it; otherwise the loop goes on
        // after the window is gone.
        if (m_quitOnClose)
            ::PostQuitMessage(0);
    }
    // Answers every command of the root with 1 and does nothing else.
    afx_msg LRESULT OnRGuiCommand(WPARAM, LPARAM) { return 1; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SampleHost, CWnd)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_RGUI_COMMAND, &SampleHost::OnRGuiCommand)
END_MESSAGE_MAP()

} // namespace

// The html pointer is only borrowed from the widget tree, which is why Destroy sets it to null
// without deleting it.
struct CRGuiSample::Impl {
    SampleHost host;
    std::string folder;   // the sample page and its picture
    std::string reserved; // the temporary name the folder is made beside
    CRGuiHtml* html = nullptr;
};

CRGuiSample::CRGuiSample() : m(std::make_unique<Impl>()) {}

// Destroy may run any number of times, so an earlier explicit call does no harm.
CRGuiSample::~CRGuiSample()
{
    Destroy();
}

HWND CRGuiSample::GetHwnd() const
{
    return m->host.m_hWnd;
}

// Builds the window, the page files, the widget tree and the open list, in that order. Call
// Destroy before calling it again, because m_root and the folder name are overwritten.
BOOL CRGuiSample::Create(BOOL show, BOOL quitOnClose)
{
    m->host.m_quitOnClose = quitOnClose;
    const char* cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                          static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    if (!m->host.CreateEx(0, cls, "Widget sample", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | (show ? WS_VISIBLE : 0),
                          40, 40, 760, 560, nullptr, nullptr))
        return FALSE;
    RECT client;
    ::GetClientRect(m->host.m_hWnd, &client);
    m_root = new CRGuiRoot;
    if (!m_root->Create(&m->host, client, 1)) {
        // Removes the host window and the root again. The folder name is still empty at this
        // point, so no files are touched.
        Destroy();
        return FALSE;
    }
    // The page of the HTML pane, with its picture, in a folder of its own.
    char temp[MAX_PATH] = {0}, unique[MAX_PATH] = {0};
    ::GetTempPath(MAX_PATH, temp);
    ::GetTempFileName(temp, "vws", 0, unique); // reserves the name; the folder is beside it
    // GetTempFileName has created an empty file under this name, so it is remembered for Destroy
    // to delete.
    m->reserved = unique;
    std::string folder = std::string(unique) + "-page";
    std::string posixFolder;
    // The C++ file streams need the path as the host system knows it, while the Windows calls take
    // the unmapped one; without a mapping both use the same string.
    if (!vt::win32::MapWindowsPath(folder, posixFolder))
        posixFolder = folder;
    ::CreateDirectory(folder.c_str(), nullptr);
    // Recorded before the files are written, so Destroy cleans up even a partly filled folder.
    m->folder = folder;
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // well before the pane is given the page. Binary mode keeps the pixel bytes from being changed
    // as line ends.
    std::ofstream(posixFolder + "/picture.bmp", std::ios::binary) << SamplePicture(120, 60);
    std::ofstream(posixFolder + "/page.tmp")
        << "<html>\n<head>\n</head>\n<body>\n<h3>Oak veneer panel</h3>"
           "<div style=\"background-color:#c03030;color:white;padding:4px\">Fire rating B-s1,d0</div>"
           "<p>Quarter-cut oak on a birch core, 19 mm. <a href=\"app:open WP-0042\">Open the product</a></p>"
           "<img src=\"picture.bmp\">\n</body>\n</html>\n";

    CRGuiContV* form = new CRGuiContV;
    // Kept in a variable because this field receives the focus at the end.
    SampleEdit* name = new SampleEdit("Oak veneer panel");
    form->Add(new CRGuiPrompt("Name", name));
    form->Add(new CRGuiPrompt("Code", new SampleEdit("WP-0042")));
    form->Add(new CRGuiPrompt("Maker", new SampleEdit("Northwood", TRUE)));
    SampleCombo* finish = new SampleCombo;
    // Index 1 is "Satin", the same finish that m_bound starts with, so selection and text agree.
    finish->m_curSel = 1;
    form->Add(new CRGuiPrompt("Finish", finish));
    SampleCheck* check = new SampleCheck;
    check->m_check = 1;
    form->Add(new CRGuiPrompt("Scheduled", check));
    CRGuiContH* buttons = new SampleButtonRow;
    buttons->Add(new SampleButton("OK", 1));
    buttons->Add(new SampleButton("Cancel", 2));
    SampleButton* help = new SampleButton("Help", 3);
    // Disabled so that the sample also shows the greyed look of a button.
    help->SetEnabled(FALSE);
    buttons->Add(help);
    form->Add(buttons);
    CRGuiTabSet* tabs = new CRGuiTabSet;
    tabs->AddTab(11, "Latest");
    tabs->AddTab(12, "History");
    // DrawTab ends unselected tabs this many pixels above the bottom, and draws a band of m_band
    // pixels on both sides of the selected one.
    tabs->m_inset = 4;
    tabs->m_band = 2;
    tabs->m_selected = 0;
    tabs->m_bandColor = RGB(0x80, 0x80, 0x80);
    tabs->m_outlineColor = RGB(0x60, 0x60, 0x60);
    CRGuiContH* tabRow = new SampleTabRow;
    tabRow->Add(tabs);
    form->Add(tabRow);
    CRGuiSpltV* split = new CRGuiSpltV(0.55);
    CRGuiGrid* grid = new CRGuiGrid;
    grid->m_source = new SampleRecords;
    // The number given to each cell selects the case in SampleCell::Refresh, so it must fit the
    // column's title.
    grid->AddColumn("Number", new SampleCell(0), "Number");
    grid->AddColumn("Product", new SampleCell(1), "Product");
    grid->AddColumn("Price", new SampleCell(2), "Price");
    // The widths can be set only after the three AddColumn calls.
    grid->m_display[0]->m_width = 80;
    grid->m_display[1]->m_width = 120;
    grid->m_display[2]->m_width = 70;
    split->Add(grid);
    m->html = new CRGuiHtml;
    split->Add(m->html);
    form->Add(split);
    // The zero-based index of the splitter in the form: five prompts, the button row and the tab
    // row come before it. Adding a row above it shifts this number.
    form->m_stretch = 7;
    m_root->Add(form);
    // The layout must be done before the list is shown, because Show places it by the combo's
    // rectangle.
    m_root->RecalcLayout();
    m->html->SetUrl((posixFolder + "/page.tmp").c_str());
    RECT selection = {1, 3, 2, 5};
    grid->SetSelection(&selection);
    m_root->SetFocusWidget(name, FALSE);
    m_root->BeginDropList();
    for (const char* f : SampleCombo::kFinishes)
        m_root->AddDropItem(f, f[0] != 'R', 0, nullptr);
    // Eight items with at most six rows bring up the scroll bar, and item 1 is current. Without
    // activation the window focus stays where it is, so the name field keeps its editor.
    m_root->ShowDropList(finish, 1, 6, FALSE);
    return TRUE;
}

BOOL CRGuiSample::WaitForPage(int ms)
{
    // FALSE as long as the pane or its view does not exist, so it can be called before Create or
    // after Destroy.
    return m->html && m->html->m_view ? m->html->m_view->WaitForDocument(m->html->m_view->GetNavigation(), static_cast<DWORD>(ms)) : FALSE;
}

// Writes the root's window to path and, if there is a drop-down list, its window to a second file,
// since the list is a window of its own.
BOOL CRGuiSample::SavePictures(const std::string& path)
{
    if (!m_root)
        return FALSE;
    std::string dropPath = path;
    const size_t dot = dropPath.rfind('.');
    const size_t slash = dropPath.rfind('/');
    // A dot counts as the start of the extension only after the last slash: "out/a.png" gives
    // "out/a-drop.png", while "out.d/pic" gives "out.d/pic-drop".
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
    // The root goes before the host window it was created in, and the pane pointer is cleared
    // because it pointed into the deleted tree.
    delete m_root;
    m_root = nullptr;
    m->html = nullptr;
    if (m->host.m_hWnd)
        m->host.DestroyWindow();
    if (!m->folder.empty()) {
        std::string posix;
        if (vt::win32::MapWindowsPath(m->folder, posix)) {
            // RemoveDirectory removes only an empty directory, so both files have to go first.
            std::remove((posix + "/page.tmp").c_str());
            std::remove((posix + "/picture.bmp").c_str());
            ::RemoveDirectory(m->folder.c_str());
        }
        ::DeleteFile(m->reserved.c_str());
        // The empty name makes a further Destroy skip the file cleanup.
        m->folder.clear();
    }
}
