// CCadFactory.cpp: the named-data key shared by the CAD layers and the data manager, and the
// factory maker of a program linked without a CAD layer, and the maker of factories for
// drawings that are not open.
#include "coordination/CCadFactory.h"

const char kQrvDwgDBIDKey[] = "QrvDwgDBID";

// The CAD layer a program links defines CreateCadFactory and replaces this one; without a CAD
// layer (tools that only read the project database) no drawing can be opened.
__attribute__((weak)) CCadFactory* CreateCadFactory(const char* name)
{
    (void)name;
    return nullptr;
}

namespace {
CadFactoryMaker g_maker = nullptr;
} // namespace

CadFactoryMaker CadFactoryMakerSet(CadFactoryMaker maker)
{
    CadFactoryMaker previous = g_maker;
    g_maker = maker;
    return previous;
}

CCadFactory* OpenCadFactory(const char* name)
{
    return g_maker ? g_maker(name) : CreateCadFactory(name);
}
