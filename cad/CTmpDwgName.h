// CTmpDwgName.h: a temporary drawing name "qrv<...>.dwg" in a drawing's own folder, its file
// created exclusively (an empty file that no one else can have taken), so that a drawing saved
// there can be renamed over the original in one step. A name that is taken gets "X" inserted
// before ".dwg" until a free one is found. `path` stays empty when no file could be made.
//
// The first name tried comes from the unique-name source (replaceable in tests): by default
// the name of a fresh "qrv<hex>.tmp" reservation with ".dwg" in place of ".tmp".
#pragma once

#include "platform/mfc/CString.h"

class CTmpDwgName {
public:
    // The file name (without folder) to try first in the folder (ending in "\").
    typedef CString (*UniqueSource)(const char* folder);

    explicit CTmpDwgName(const char* drawingPath);
    virtual ~CTmpDwgName() = default;

    // Installs the source (null: the default); answers the previous one.
    static UniqueSource SetUniqueSource(UniqueSource source);

    CString folder; // the drawing's folder with its trailing separator
    CString path;   // the temporary drawing, created empty; empty on failure
};
