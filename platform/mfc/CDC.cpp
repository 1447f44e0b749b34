// CDC.cpp: the device-context class and the drawing objects' handle ownership and wrappers.
#include "platform/mfc/CDC.h"

#include "platform/win32/sysparams.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

std::mutex g_wrappersLock;

// Frees a wrapper at the end of the process without touching its handle, which it never owned.
struct WrapperDeleter {
    void operator()(CGdiObject* w) const
    {
        w->m_hObject = nullptr;
        delete w;
    }
};

// Wrappers made by FromHandle for handles no object owns; they own nothing and are kept until
// the process ends.
template <class T, class H> T* Permanent(H h)
{
    static std::unordered_map<H, std::unique_ptr<T, WrapperDeleter>> wrappers;
    std::lock_guard<std::mutex> lock(g_wrappersLock);
    auto it = wrappers.find(h);
    if (it != wrappers.end())
        return it->second.get();
    T* w = new T;
    w->m_hObject = h;
    wrappers[h].reset(w);
    return w;
}

std::mutex g_ownersLock;
std::unordered_map<HGDIOBJ, CGdiObject*>& Owners()
{
    static std::unordered_map<HGDIOBJ, CGdiObject*> owners;
    return owners;
}

} // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ h)
{
    if (!h)
        return FALSE;
    m_hObject = h;
    std::lock_guard<std::mutex> lock(g_ownersLock);
    Owners()[h] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    std::lock_guard<std::mutex> lock(g_ownersLock);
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
        std::lock_guard<std::mutex> lock(g_ownersLock);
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
    {
        std::lock_guard<std::mutex> lock(g_ownersLock);
        auto it = Owners().find(h);
        if (it != Owners().end())
            return it->second;
    }
    // The wrapper's class follows the handle's kind so that the typed casts hold (a brush's
    // and a pen's descriptions have the same size, so the kind is asked, not guessed).
    switch (::GetObjectType(h)) {
    case OBJ_FONT:
        return Permanent<CFont>(h);
    case OBJ_BITMAP:
        return Permanent<CBitmap>(h);
    case OBJ_PEN:
        return Permanent<CPen>(h);
    case OBJ_REGION:
        return Permanent<CRgn>(h);
    case OBJ_BRUSH:
        return Permanent<CBrush>(h);
    default:
        return Permanent<CGdiObject>(h);
    }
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
    ::SetBkColor(m_hDC, color);
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(m_hDC, r, brush);
    ::DeleteObject(brush);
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
