// CRFont.h: a font description (face, point size, bold, italic, underline) that reads and
// writes itself as object text and hands out a platform font for a scale factor, kept until
// another scale is asked for.
#pragma once

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CString.h"

class CRFont {
public:
    CRFont() = default;
    // Copies the description; the copy has no platform font of its own yet.
    CRFont(const CRFont& other);
    CRFont& operator=(const CRFont& other);
    virtual ~CRFont();

    // Sizes, styles and faces equal (the face compared with case).
    BOOL IsEqual(const CRFont& other) const;
    // The description at ptSize / scale points (scale 0: ptSize) on the screen's dots per inch.
    void GetLogFont(LOGFONT* out, double scale) const;
    // The platform font for the scale, made once per scale and kept; null when the platform
    // cannot make it. The font stays this object's.
    CFont* GetFont(double scale);
    // Opens the font dialog on this font; on OK takes the chosen font over (the platform font
    // made before is dropped) and answers TRUE. placeAtCursor asks for the dialog at the mouse
    // position; the dialog is the user-interface layer's, which places it itself.
    BOOL ChooseFont(BOOL placeAtCursor);
    // Reads the items of the current object: Face, PtSize, Bold, Italic, Underline. A missing
    // face or size is a fatal error of the reader.
    void Load(CRStrmIn& in);
    void Save(CRStrmOut& out) const;

    BOOL bold = FALSE;
    BOOL italic = FALSE;
    BOOL underline = FALSE;
    double ptSize = 0;
    double cachedScale = 0; // the scale of `font`; 0: none
    CString face;
    CFont* font = nullptr;  // owned

private:
    void DropFont();
};
