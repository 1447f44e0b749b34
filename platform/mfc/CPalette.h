// CPalette.h: a logical palette: the entries of a LOGPALETTE, kept by the object. The display
// is true-colour, so selecting and realising a palette changes no colours (CDC::RealizePalette
// answers 0); the entries stay readable for whoever asks.
#pragma once

#include <vector>

#include "platform/win32/gdi_dib.h"

class CPalette {
public:
    BOOL CreatePalette(const LOGPALETTE* palette)
    {
        if (!palette || palette->palVersion != 0x300)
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
