// CadFileFactory.cpp: the replaceable maker of drawing-file factories (see CadFileFactory.h).
#include "coordination/CadFileFactory.h"

#include "coordination/CCadFactory.h"

namespace {

CadFileFactoryMaker g_maker = nullptr;

} // namespace

CCadFactory* CadFileFactoryOpen(const char* path)
{
    return g_maker ? g_maker(path) : CreateCadFactory(path);
}

CadFileFactoryMaker CadFileFactoryMakerSet(CadFileFactoryMaker maker)
{
    CadFileFactoryMaker previous = g_maker;
    g_maker = maker;
    return previous;
}
