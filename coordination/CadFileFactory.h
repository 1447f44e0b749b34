// CadFileFactory.h: the factory through which the data manager reads and writes a drawing
// file that is not the current document (writing a drawing id into an imported or copied
// drawing, removing it from a file left behind). It is CreateCadFactory of the CAD layer the
// program links; tests replace the maker to keep drawing files in memory.
#pragma once

class CCadFactory;

typedef CCadFactory* (*CadFileFactoryMaker)(const char* path);

// A new factory on the drawing file (the caller deletes it at once after use, which stores
// the file); null when none can be made.
CCadFactory* CadFileFactoryOpen(const char* path);
// Installs the maker used by CadFileFactoryOpen and returns the previous one; null restores
// CreateCadFactory.
CadFileFactoryMaker CadFileFactoryMakerSet(CadFileFactoryMaker maker);
