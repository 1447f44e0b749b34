// DropText.h: the text a keynote travels as when it is dragged out of a keynote tree (Notarbor's
// docking window, Plansmith's keynote dialog) and dropped on a drawing, where the plug-in reads
// it back (AsdkDbReactor).
#pragma once

#include "platform/mfc/CString.h"

// The drop text of a keynote, "QRVCLIPTEXT|key|title", with each backslash of the key and
// title written twice and each "|" written after a backslash ("\|"), so that SplitDropText
// gives back any key and title whole. A key and title without either character are written
// as they are, as earlier versions wrote every text.
CString FormatDropText(const char* key, const char* title);
// Splits a drop text "QRVCLIPTEXT|key|title": false when the text lacks the prefix. The key
// runs to the first "|" without a backslash before it; in the key and the title a backslash
// followed by "|" or by a backslash stands for that second character, and every other
// character (a "|" of the title, a backslash before anything else) for itself, so the texts
// of earlier versions, which escaped nothing, read as they did unless they hold one of those
// two pairs. Without a separator the key is the rest and the title empty.
bool SplitDropText(const char* text, CString& key, CString& title);
