// NoExports.cpp: a library that is registered as a server but has no class object export.
#include "platform/com/atl/CComModule.h"

VT_COM_EXPORT int VtTestNothing()
{
    return 0;
}
