// CDibImage.cpp: the bitmap file format read and written over byte buffers, and drawing through
// the GDI's DIB calls.
#include "tray/CDibImage.h"

#include <algorithm>
#include <cstring>

namespace {

template <class T>
T Get(const std::vector<uint8_t>& b, size_t at)
{
    T v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

size_t ColourTableEntries(int bitCount)
{
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

} // namespace

CDibImage::~CDibImage() { Free(); }

void CDibImage::Free()
{
    m_header.clear();
    m_bits.clear();
    m_palette.reset();
    m_rowsPadded = FALSE;
}

const BITMAPINFOHEADER* CDibImage::Header() const
{
    return m_header.empty() ? nullptr : reinterpret_cast<const BITMAPINFOHEADER*>(m_header.data());
}
const RGBQUAD* CDibImage::Colours() const
{
    return m_header.empty() ? nullptr : reinterpret_cast<const RGBQUAD*>(m_header.data() + 40);
}
int CDibImage::Width() const { return Header() ? Header()->biWidth : 0; }
int CDibImage::Height() const { return Header() ? Header()->biHeight : 0; }
int CDibImage::BitCount() const { return Header() ? Header()->biBitCount : 0; }
int CDibImage::NumColours() const
{
    if (!Header())
        return 0;
    // ReadBytes refuses a count the bit depth or the file cannot hold; the header block keeps
    // 256 entries at most, and no answer goes past them.
    const uint32_t used = Header()->biClrUsed;
    const size_t full = ColourTableEntries(BitCount());
    if (full)
        return static_cast<int>(used && used < full ? used : full);
    if (used)
        return static_cast<int>(std::min<uint32_t>(used, 256));
    return Header()->biBitCount >= 32 ? 0 : 1 << Header()->biBitCount;
}

void CDibImage::MakePalette()
{
    m_palette.reset();
    if (BitCount() > 8)
        return;
    const int n = std::clamp(NumColours(), 0, 256);
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(std::max(n, 1)));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(n);
    const RGBQUAD* q = Colours();
    for (int i = 0; i < n; ++i) {
        lp->palPalEntry[i].peRed = q[i].rgbRed;
        lp->palPalEntry[i].peGreen = q[i].rgbGreen;
        lp->palPalEntry[i].peBlue = q[i].rgbBlue;
        lp->palPalEntry[i].peFlags = 0;
    }
    m_palette = std::make_unique<CPalette>();
    m_palette->CreatePalette(lp, block.size());
}

BOOL CDibImage::ReadBytes(const std::vector<uint8_t>& file, std::string* error)
{
    Free();
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        Free();
        return FALSE;
    };
    if (file.size() < 14 || Get<uint16_t>(file, 0) != 0x4D42)
        return fail("Error:Unexpected file type, not a DIB\n");
    if (file.size() < 14 + 40 || Get<uint32_t>(file, 14) != 40)
        return fail("Error:OS2 PM BMP Format not supported\n");
    const uint32_t fileSize = Get<uint32_t>(file, 2);
    const uint32_t offset = Get<uint32_t>(file, 10);
    // The colour table takes the 1024 bytes after the info header, as far as the file has them.
    m_header.assign(kHeaderBlock, 0);
    const size_t have = std::min(kHeaderBlock, file.size() - 14);
    std::copy(file.begin() + 14, file.begin() + 14 + static_cast<long>(have), m_header.begin());
    // The pixel data runs from the data offset to the file size the header states; both must
    // lie within the bytes at hand, and hold every row the info header describes.
    if (offset < 14 + 40 || offset > fileSize || fileSize > file.size())
        return fail("Error:the pixel data lies outside the file\n");
    // Up to 8 bits per pixel the colour count must fit the bit depth (at most 2, 16 or 256
    // entries), and the colour table must lie between the info header and the pixel data.
    // Deeper images draw without their table (a count there is a hint for palette displays).
    const uint32_t used = Header()->biClrUsed;
    const size_t full = ColourTableEntries(BitCount());
    if (full && used > full)
        return fail("Error:the colour count does not fit the bit depth\n");
    const uint64_t tableBytes = static_cast<uint64_t>(used ? used : full) * sizeof(RGBQUAD);
    if (full && tableBytes > offset - (14 + 40))
        return fail("Error:the colour table lies outside the file\n");
    const size_t needed = vt::win32::DibImageBytes(*Header());
    if (needed == 0 || fileSize - offset < needed)
        return fail("Error:the pixel data is shorter than the image\n");
    m_bits.assign(file.begin() + offset, file.begin() + fileSize);
    MakePalette();
    m_rowsPadded = TRUE;
    return TRUE;
}

BOOL CDibImage::Create(int width, int height, int bitCount, const std::vector<RGBQUAD>& colours,
                       std::vector<uint8_t> bits, bool rowsPadded)
{
    Free();
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = static_cast<WORD>(bitCount);
    h.biClrUsed = 0;
    const size_t row = vt::win32::DibRowBytes(h);
    const size_t packed = (static_cast<size_t>(width) * bitCount + 7) / 8;
    if (!row || bits.size() < (rowsPadded ? row : packed) * static_cast<size_t>(std::abs(height)))
        return FALSE;
    m_header.assign(kHeaderBlock, 0);
    std::memcpy(m_header.data(), &h, sizeof h);
    if (!colours.empty())
        std::memcpy(m_header.data() + 40, colours.data(), std::min<size_t>(colours.size(), 256) * sizeof(RGBQUAD));
    m_bits = std::move(bits);
    m_rowsPadded = rowsPadded ? TRUE : FALSE;
    MakePalette();
    return TRUE;
}

BOOL CDibImage::WriteBytes(std::vector<uint8_t>& file)
{
    if (IsEmpty())
        return FALSE;
    const int height = std::abs(Height());
    const size_t padded = vt::win32::DibRowBytes(*Header());
    if (!padded)
        return FALSE;
    if (!m_rowsPadded) {
        // Move each row from its packed place to its padded one, last row first (row 0 stays).
        const size_t packed = (static_cast<size_t>(Width()) * BitCount() + 7) / 8;
        m_bits.resize(padded * height);
        for (int r = height - 1; r > 0; --r) {
            std::memmove(m_bits.data() + padded * r, m_bits.data() + packed * r, packed);
            std::memset(m_bits.data() + padded * r + packed, 0, padded - packed);
        }
        std::memset(m_bits.data() + packed, 0, padded - packed);
        m_rowsPadded = TRUE;
    }
    const size_t table = ColourTableEntries(BitCount()) * sizeof(RGBQUAD);
    const size_t image = padded * static_cast<size_t>(height);
    BITMAPFILEHEADER fh;
    fh.bfType = 0x4D42;
    fh.bfSize = static_cast<DWORD>(image + 40 + table + 14);
    fh.bfOffBits = static_cast<DWORD>(40 + table + 14);
    BITMAPINFOHEADER info = *Header();
    info.biSizeImage = 0;
    // Laid out in a buffer of the file's size: file header, info header, colour table, rows.
    file.assign(fh.bfSize, 0);
    uint8_t* out = file.data();
    std::memcpy(out, &fh, 14);
    std::memcpy(out + 14, &info, 40);
    if (table)
        std::memcpy(out + 54, m_header.data() + 40, table);
    std::memcpy(out + 54 + table, m_bits.data(), image);
    return TRUE;
}

BOOL CDibImage::Load(LPCTSTR fileName)
{
    CFile file;
    if (!file.Open(fileName, CFile::modeRead))
        return FALSE;
    return Read(file);
}

BOOL CDibImage::Read(CFile& file)
{
    const ULONGLONG start = file.GetPosition();
    std::vector<uint8_t> bytes;
    uint8_t buf[64 * 1024];
    for (UINT n; (n = file.Read(buf, sizeof buf)) > 0;) {
        bytes.insert(bytes.end(), buf, buf + n);
        if (bytes.size() > (256u << 20)) {
            Free();
            return FALSE;
        }
    }
    (void)start;
    return ReadBytes(bytes);
}

BOOL CDibImage::Save(LPCTSTR fileName)
{
    CFile file;
    if (!file.Open(fileName, CFile::modeCreate | CFile::modeWrite))
        return FALSE;
    return Write(file);
}

BOOL CDibImage::Write(CFile& file)
{
    std::vector<uint8_t> bytes;
    if (!WriteBytes(bytes))
        return FALSE;
    return file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

template <class F>
BOOL CDibImage::WithPalette(CDC* dc, F draw)
{
    if (IsEmpty() || !dc)
        return FALSE;
    // On the true-colour display a realised palette changes no colours; the stretch mode is
    // what the palette's presence still decides.
    if (m_palette)
        dc->SetStretchBltMode(COLORONCOLOR);
    return draw() != 0;
}

int CDibImage::Paint(CDC* dc, const RECT& dst, const RECT& src)
{
    int rows = 0;
    WithPalette(dc, [&] {
        rows = SetDIBitsToDevice(dc->m_hDC, dst.left, dst.top, static_cast<DWORD>(dst.right - dst.left),
                                 static_cast<DWORD>(dst.bottom - dst.top), src.left,
                                 std::abs(Height()) - src.bottom, 0, static_cast<UINT>(std::abs(Height())),
                                 m_bits.data(), m_bits.size(), Header(), Colours(), 256, DIB_RGB_COLORS);
        return rows;
    });
    return rows;
}

BOOL CDibImage::DrawStretched(CDC* dc, int x, int y, int width, int height)
{
    return WithPalette(dc, [&] {
        return StretchDIBits(dc->m_hDC, x, y, width, height, 0, 0, Width(), std::abs(Height()), m_bits.data(),
                             m_bits.size(), Header(), Colours(), 256, DIB_RGB_COLORS, SRCCOPY);
    });
}

BOOL CDibImage::DrawAt(CDC* dc, int x, int y) { return DrawStretched(dc, x, y, Width(), std::abs(Height())); }
