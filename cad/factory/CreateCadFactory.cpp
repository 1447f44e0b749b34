// CreateCadFactory.cpp: the CAD host's CreateCadFactory, which replaces the data manager's
// null default in the plug-in. It is an object of its own (the target vt_cad_create_factory),
// linked whole into the plug-in only: the COM server defines its own host-less
// CreateCadFactory, and an archive member would never be taken in place of the weak default.
#include "cad/CAutocadCadFactory.h"

CCadFactory* CreateCadFactory(const char* name)
{
    return new CAutocadCadFactory(name);
}
