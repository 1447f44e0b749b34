// AecEntitySeam.cpp: the plain edition's answers for the add-on's entity kinds.
#include "cad/AecEntitySeam.h"

bool IsDetailComponent(AcDbDatabase*, const char*)
{
    return false;
}

bool IsDesignObject(AcDbDatabase*, const char*)
{
    return false;
}

bool IsAnnotation(AcDbDatabase*, const char*)
{
    return false;
}

CCadEntity* NewAecEntityWrapper(AcDbDatabase*, const char*, bool)
{
    return nullptr;
}

BOOL AecDesignKeys(AcDbEntity*, CString&, CString&)
{
    return FALSE;
}
