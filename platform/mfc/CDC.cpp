// CDC.cpp: the device-context class and the drawing objects' handle ownership and wrappers.
#include "platform/mfc/CDC.h"

#include "platform/win32/sysparams.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Frees a wrapper without touching its handle, which it never owned.
struct WrapperDeleter {
    void operator()(CGdiObject* w) const
    {
        w->m_hObject = nullptr;
        delete w;
    }
};
using Wrapper = std::unique_ptr<CGdiObject, WrapperDeleter>;

// Objects owning their handle, and the wrappers FromHandle made for handles no object owns.
// Both entries of a handle go when the handle is destroyed (through the GDI's deletion hook),
// so a later object at the same address gets a wrapper of its own kind, a wrapper never names
// a handle that is gone, and the wrappers do not pile up with each handle ever seen.
// The tables are never destroyed: objects destroyed while the process ends still reach them.
std::mutex g_lock;
std::unordered_map<HGDIOBJ, CGdiObject*>& Owners()
{
    static auto* owners = new std::unordered_map<HGDIOBJ, CGdiObject*>;
    return *owners;
}
std::unordered_map<HGDIOBJ, Wrapper>& Wrappers()
{
    static auto* wrappers = new std::unordered_map<HGDIOBJ, Wrapper>;
    return *wrappers;
}

void OnObjectDeleted(HGDIOBJ h)
{
    Wrapper gone;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto owner = Owners().find(h);
        if (owner != Owners().end()) {
            // Deleted behind its owner's back: the owner must not delete a later object that
            // gets the same address.
            owner->second->m_hObject = nullptr;
            Owners().erase(owner);
        }
        auto wrapper = Wrappers().find(h);
        if (wrapper != Wrappers().end()) {
            gone = std::move(wrapper->second);
            Wrappers().erase(wrapper);
        }
    }
}

void Watch()
{
    static const bool watching = (vt::win32::SetGdiObjectDeletedHook(&OnObjectDeleted), true);
    (void)watching;
}

CGdiObject* NewWrapper(HGDIOBJ h)
{
    // The wrapper's class follows the handle's kind so that the typed casts hold (a brush's
    // and a pen's descriptions have the same size, so the kind is asked, not guessed).
    switch (::GetObjectType(h)) {
    case OBJ_FONT:
        return new CFont;
    case OBJ_BITMAP:
        return new CBitmap;
    case OBJ_PEN:
        return new CPen;
    case OBJ_REGION:
        return new CRgn;
    case OBJ_BRUSH:
        return new CBrush;
    default:
        return new CGdiObject;
    }
}

} // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ h)
{
    if (!h)
        return FALSE;
    Watch();
    m_hObject = h;
    std::lock_guard<std::mutex> lock(g_lock);
    Owners()[h] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = Owners().find(h);
    if (it != Owners().end() && it->second == this)
        Owners().erase(it);
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = Owners().find(m_hObject);
        if (it == Owners().end() || it->second != this) {
            m_hObject = nullptr; // a wrapper from FromHandle owns nothing
            return FALSE;
        }
    }
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int index)
{
    m_hObject = ::GetStockObject(index); // stock objects are never deleted
    return m_hObject ? TRUE : FALSE;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    Watch();
    std::lock_guard<std::mutex> lock(g_lock);
    auto owner = Owners().find(h);
    if (owner != Owners().end())
        return owner->second;
    Wrapper& w = Wrappers()[h];
    if (!w) {
        w.reset(NewWrapper(h));
        w->m_hObject = h;
    }
    return w.get();
}

size_t CGdiObject::WrapperCount()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return Wrappers().size();
}

BOOL CBrush::CreatePatternBrush(CBitmap* pattern)
{
    return pattern ? Attach(::CreatePatternBrush(static_cast<HBITMAP>(pattern->m_hObject))) : FALSE;
}

BOOL CFont::CreatePointFont(int pointSize, LPCSTR face, CDC* dc)
{
    LOGFONT lf;
    int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : vt::win32::ScreenDpi();
    lf.lfHeight = -MulDiv(pointSize, dpi, 720);
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return dc ? Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height)) : FALSE;
}

CDC::~CDC()
{
    if (m_owned)
        DeleteDC();
}

BOOL CDC::Attach(HDC hdc)
{
    m_hDC = hdc;
    m_owned = false;
    return hdc ? TRUE : FALSE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = nullptr;
    m_owned = false;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    m_owned = m_hDC != nullptr;
    return m_owned ? TRUE : FALSE;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    BOOL ok = ::DeleteDC(m_hDC);
    m_hDC = nullptr;
    m_owned = false;
    return ok;
}

CDC* CDC::FromHandle(HDC hdc)
{
    if (!hdc)
        return nullptr;
    // Wrappers own no DC (their destructor leaves the handle alone) and live until the end.
    static std::unordered_map<HDC, std::unique_ptr<CDC>> wrappers;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<CDC>& w = wrappers[hdc];
    if (!w)
        w = std::make_unique<CDC>();
    w->m_hDC = hdc;
    return w.get();
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old{};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}
CPoint CDC::GetWindowOrg() const
{
    POINT p{};
    ::GetWindowOrgEx(m_hDC, &p);
    return p;
}
CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    POINT old{};
    ::OffsetWindowOrgEx(m_hDC, dx, dy, &old);
    return old;
}
CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT old{};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}
CPoint CDC::GetViewportOrg() const
{
    POINT p{};
    ::GetViewportOrgEx(m_hDC, &p);
    return p;
}
CPoint CDC::SetBrushOrg(int x, int y)
{
    POINT old{};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return old;
}
CPoint CDC::MoveTo(int x, int y)
{
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}
CPoint CDC::GetCurrentPosition() const
{
    POINT p{};
    ::GetCurrentPositionEx(m_hDC, &p);
    return p;
}

void CDC::FillSolidRect(LPCRECT r, COLORREF color)
{
    // The colour stays the DC's background colour afterwards; callers rely on that.
    // An opaque empty text fills with that colour without a brush made and freed per call.
    ::SetBkColor(m_hDC, color);
    if (r && r->right > r->left && r->bottom > r->top)
        ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, topLeft);           // top, without the top-right corner
    FillSolidRect(x, y, 1, cy - 1, topLeft);           // left, without the bottom-left corner
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);  // right
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);  // bottom
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

CSize CDC::GetTextExtent(LPCSTR text, int length) const
{
    SIZE s{};
    ::GetTextExtentPoint32(m_hDC, text, length, &s);
    return s;
}

CBrush* CDC::GetHalftoneBrush()
{
    static CBrush* brush = [] {
        // A monochrome 8 x 8 pattern, rows of alternating pixels shifted by one each row.
        WORD rows[8];
        for (int i = 0; i < 8; ++i) rows[i] = static_cast<WORD>(0x5555u << (i & 1));
        HBITMAP pattern = ::CreateBitmap(8, 8, 1, 1, rows);
        CBrush* made = new CBrush;
        if (pattern) {
            made->Attach(::CreatePatternBrush(pattern));
            ::DeleteObject(pattern);
        }
        return made;
    }();
    return brush;
}
