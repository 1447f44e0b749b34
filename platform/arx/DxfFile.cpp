// DxfFile.cpp: reading and saving drawings as ASCII DXF.
#include "platform/arx/AcDbDatabase.h"

Acad::ErrorStatus AcDbDatabase::readDwgFile(const ACHAR*, int, bool, const ACHAR*) { return Acad::eNotImplementedYet; }
Acad::ErrorStatus AcDbDatabase::saveAs(const ACHAR*, const void*) { return Acad::eNotImplementedYet; }
void AcDbDatabase::vtSetHeader(const std::string&, const std::vector<std::pair<int, std::string>>&) {}
void AcDbDatabase::vtWriteHeader(std::vector<std::pair<std::string, std::vector<std::pair<int, std::string>>>>&) const {}
