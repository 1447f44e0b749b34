// CPalette.h: a logical palette: the entries of a LOGPALETTE, kept by the object. The display
// is true-colour, so selecting and realising a palette changes no colours (CDC::RealizePalette
// answers 0); the entries stay readable for whoever asks. Unlike the one-argument form of
// other GDIs, CreatePalette is told the size of the block it reads the entries from.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win32/gdi_dib.h"

class CPalette {
public:
    // `blockBytes` is the size of the block `palette` points at: a palNumEntries that needs
    // more entries than the block holds is refused (FALSE, the palette left as it was).
    BOOL CreatePalette(const LOGPALETTE* palette, size_t blockBytes)
    {
        constexpr size_t head = offsetof(LOGPALETTE, palPalEntry);
        if (!palette || palette->palVersion != 0x300 || blockBytes < head ||
            palette->palNumEntries > (blockBytes - head) / sizeof(PALETTEENTRY))
            return FALSE;
        m_entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
        return TRUE;
    }
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const
    {
        UINT n = 0;
        for (; n < count && start + n < m_entries.size(); ++n)
            out[n] = m_entries[start + n];
        return n;
    }

private:
    std::vector<PALETTEENTRY> m_entries;
};
