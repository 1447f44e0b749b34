// CRGuiFont.h: an entry of a root's font table: a font description whose platform font is
// made once and shared by every widget that names an equal description.
#pragma once

#include "foundation/CRFont.h"

class CRGuiFont : public CRFont {
public:
    CRGuiFont(const char* face, double ptSize, BOOL bold = FALSE, BOOL italic = FALSE, BOOL underline = FALSE)
    {
        this->face = face;
        this->ptSize = ptSize;
        this->bold = bold;
        this->italic = italic;
        this->underline = underline;
    }
    explicit CRGuiFont(const CRFont& other) : CRFont(other) {}
};
