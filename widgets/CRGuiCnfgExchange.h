// CRGuiCnfgExchange.h: the walk that saves or restores the layout state of a widget tree in
// a CRGuiCnfg store, under keys that are paths of type names (Root/ContV/Grid), and the text
// encodings of layout values.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CRGui;
class CRGuiCnfg;

// The widget's ExchangeCnfg under path + "/" + its type name (a widget without a type name
// adds no part), then the same for each child of a container, in index order.
void CRGuiCnfgExchange(CRGuiCnfg* store, CRGui* widget, const char* path, BOOL save);
// Appends ";" when the text is not empty, then v in decimal.
void AppendInt(CString& text, int v);
// Reads decimal digits up to a ";" (consumed) or any other character (left); a "-" among
// them makes the result negative. Numbers past the int range saturate.
int ParseInt(const char** cursor);
// Appends "/" when the text is not empty, then the name.
void AppendPathPart(CString& text, const char* name);
