// CDibImage.h: a small device-independent bitmap: reads and writes Windows bitmap files (1, 4,
// 8, 24 and 32 bits per pixel, uncompressed) and draws itself into a DC with its palette.
//
// The header block is the 40-byte info header followed by a 256-entry colour table; the
// colour table is always filled from the 1024 bytes after the info header (for a 24-bit file
// these are pixel bytes, which nothing reads). A file that is not a bitmap, has another header
// size (OS/2), or whose pixel data is shorter than its header says leaves the image empty and
// answers FALSE. Read and Write have byte-buffer forms (ReadBytes, WriteBytes) that the file
// forms use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CDC.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CPalette.h"
#include "platform/win32/gdi_dib.h"

class CDibImage {
public:
    static constexpr size_t kHeaderBlock = 40 + 256 * 4;

    CDibImage() = default;
    virtual ~CDibImage();
    CDibImage(const CDibImage&) = delete;
    CDibImage& operator=(const CDibImage&) = delete;

    virtual int Paint(CDC* dc, const RECT& destination, const RECT& source);
    virtual BOOL DrawStretched(CDC* dc, int x, int y, int width, int height);
    virtual BOOL DrawAt(CDC* dc, int x, int y);
    virtual BOOL Load(LPCTSTR fileName);
    virtual BOOL Read(CFile& file);
    virtual BOOL Save(LPCTSTR fileName);
    virtual BOOL Write(CFile& file);

    // The file's bytes; the reason for a refusal in `error` when given.
    BOOL ReadBytes(const std::vector<uint8_t>& file, std::string* error = nullptr);
    BOOL WriteBytes(std::vector<uint8_t>& file);

    // An image made in memory: `bits` holds the rows bottom-up, padded to 4 bytes when
    // `rowsPadded`, else packed (Write pads them).
    BOOL Create(int width, int height, int bitCount, const std::vector<RGBQUAD>& colours, std::vector<uint8_t> bits,
                bool rowsPadded);

    bool IsEmpty() const { return m_header.empty(); }
    int Width() const;
    int Height() const;
    int BitCount() const;
    int NumColours() const;
    const BITMAPINFOHEADER* Header() const;
    const RGBQUAD* Colours() const;
    const std::vector<uint8_t>& Bits() const { return m_bits; }
    CPalette* Palette() const { return m_palette.get(); }
    BOOL RowsPadded() const { return m_rowsPadded; }

private:
    void Free();
    void MakePalette();
    template <class F>
    BOOL WithPalette(CDC* dc, F draw);

    std::vector<uint8_t> m_header; // kHeaderBlock bytes, empty when no image
    std::vector<uint8_t> m_bits;
    std::unique_ptr<CPalette> m_palette;
    BOOL m_rowsPadded = FALSE;
};
