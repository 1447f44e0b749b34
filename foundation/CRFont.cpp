// CRFont.cpp: font descriptions, their object text and their cached platform fonts.
#include "foundation/CRFont.h"

#include "foundation/CRKeyword.h"
#include "platform/win32/fontdialog.h"
#include "platform/win32/window.h"

#include <cstring>

namespace {

// Holds a font description and builds a platform font from it on demand. GetLogFont turns the
// description into a LOGFONT, which feeds both GetFont and the font dialog. GetFont keeps its
// result in font with the scale in cachedScale and checks only the scale on reuse, so assignment,
// Load and ChooseFont call DropFont when they change the description.
const CRKeyword kFontKeywords[] = {{0, "Face"}, {1, "PtSize"}, {2, "Bold"}, {3, "Italic"}, {4, "Underline"}, {5, nullptr}};

// The screen's logical pixels per inch (vertical), read once.
int ScreenPixelsPerInch()
{
    // A static local's initializer runs once even with several threads; without a usable screen
    // value, sizes are computed at 96.
    static const int ppi = [] {
        HDC screen = ::GetDC(nullptr);
        int v = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
        if (screen)
            ::ReleaseDC(nullptr, screen);
        return v > 0 ? v : 96;
    }();
    return ppi;
}

} // namespace

// font is left null: both objects would otherwise delete the same one in their destructors.
CRFont::CRFont(const CRFont& other)
    : bold(other.bold), italic(other.italic), underline(other.underline), ptSize(other.ptSize), face(other.face)
{
}

CRFont& CRFont::operator=(const CRFont& other)
{
    if (this == &other)
        return *this;
    DropFont();
    bold = other.bold;
    italic = other.italic;
    underline = other.underline;
    ptSize = other.ptSize;
    face = other.face;
    return *this;
}

CRFont::~CRFont()
{
    DropFont();
}

void CRFont::DropFont()
{
    delete font;
    font = nullptr;
    cachedScale = 0;
}

BOOL CRFont::IsEqual(const CRFont& other) const
{
    return ptSize == other.ptSize && bold == other.bold && italic == other.italic && underline == other.underline &&
           std::strcmp(face, other.face) == 0;
}

void CRFont::GetLogFont(LOGFONT* out, double scale) const
{
    // Scale 0 means unscaled and must not reach the division.
    double pt = scale == 0 ? ptSize : ptSize / scale;
    std::memset(static_cast<void*>(out), 0, sizeof *out);
    // A negative lfHeight asks for character height rather than cell height; adding 0.5 before the
    // cast rounds. At 96 pixels per inch, 10 points give 13.33, hence -13; with scale 2, 5 points
    // give 6.67, hence -7.
    out->lfHeight = -static_cast<LONG>(ScreenPixelsPerInch() * pt / 72 + 0.5);
    out->lfWeight = bold ? FW_BOLD : FW_NORMAL;
    out->lfItalic = italic ? 1 : 0;
    out->lfUnderline = underline ? 1 : 0;
    out->lfCharSet = ANSI_CHARSET;
    out->lfQuality = 2; // proof
    std::strncpy(out->lfFaceName, face, LF_FACESIZE - 1);
    out->lfFaceName[LF_FACESIZE - 1] = 0;
}

CFont* CRFont::GetFont(double scale)
{
    if (font && cachedScale != scale) {
        delete font;
        font = nullptr;
    }
    cachedScale = scale;
    if (!font) {
        LOGFONT lf;
        GetLogFont(&lf, scale);
        font = new CFont;
        // After a failure font stays null, so the next call tries again even at the same scale.
        if (!font->CreateFontIndirect(&lf)) {
            delete font;
            font = nullptr;
        }
    }
    return font;
}

BOOL CRFont::ChooseFont(BOOL /*placeAtCursor*/)
{
    LOGFONT lf;
    GetLogFont(&lf, 0);
    CHOOSEFONT cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT | CF_FORCEFONTEXIST;
    if (!::ChooseFont(&cf))
        return FALSE;
    // iPointSize counts tenths of a point: 105 becomes 10.5.
    ptSize = cf.iPointSize / 10.0;
    bold = lf.lfWeight == FW_BOLD;
    italic = lf.lfItalic != 0;
    underline = lf.lfUnderline != 0;
    face = CString(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE)));
    DropFont();
    return TRUE;
}

void CRFont::Load(CRStrmIn& in)
{
    DropFont(); // a font made for the old description would no longer match it
    while (in.NextItem()) {
        switch (in.MatchName(kFontKeywords)) {
        case 0:
            face = in.GetString();
            break;
        case 1:
            ptSize = in.GetDouble();
            break;
        case 2:
            bold = in.GetBool();
            break;
        case 3:
            italic = in.GetBool();
            break;
        case 4:
            underline = in.GetBool();
            break;
        default:
            // An unknown item that opens an object is skipped whole, so that its inner items are
            // not taken for the font's own.
            if (in.IsObject())
                in.SkipObject(-1);
            break;
        }
    }
    if (face.IsEmpty())
        in.ReportError(1, "No Font Face specified", 1);
    if (ptSize == 0)
        in.ReportError(1, "No Font PtSize specified", 1);
}

void CRFont::Save(CRStrmOut& out) const
{
    out.WriteString("Face", face);
    out.WriteDouble("PtSize", ptSize, 2);
    out.WriteBool("Bold", bold);
    out.WriteBool("Italic", italic);
    out.WriteBool("Underline", underline);
}
