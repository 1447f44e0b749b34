// CQrvXmlReader.cpp: the typed-field steps shared by the portal reply readers.
#include "portal/CQrvXmlReader.h"

#include <cstdlib>

#include "datastore/CQrvValue.h"

void CQrvXmlReader::Int(int& field, const char* text)
{
    if (text)
        field = std::atoi(text);
}

void CQrvXmlReader::Flag(BOOL& field, const char* text)
{
    if (text)
        field = IsTrueText(text);
}
