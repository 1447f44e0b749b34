// QrvValueEditors.h: what the bound value editors share: their hosts, the check of a typed
// text, the change notice a Prop editor sends its row, the read-only mark a bound value sets,
// and the widths (N is the image store's size 21, 140 pixels at 96 dots per inch).
#pragma once

#include "platform/mfc/CString.h"

class CQrvList;
class CQrvPropDefn;
class CQrvPropVal;
class CRGui;
class CRGuiMapHost;
class CRGuiPropHost;

// The host the widget's parent offers; null when it offers none.
CRGuiPropHost* QrvPropHostOf(CRGui* w);
CRGuiMapHost* QrvMapHostOf(CRGui* w);

// TRUE when `text` may be stored under `defn` (without one, any text); else FALSE with the
// user's message in `error`. A reference is taken as typed: the value check has no verdict
// for references.
BOOL QrvCheckText(const char* text, const CQrvPropDefn* defn, CString& error);
// The characters a field of `defn` takes: its LenMax when above 0, else 100.
int QrvMaxLength(const CQrvPropDefn* defn);
// Sends RGC_VALUECHANGED to the widget's parent: 1 when the definition filters others (its
// PmFilter is not empty), else 0.
void QrvValueChanged(CRGui* w, const CQrvPropDefn* defn);
// A choice made in a combo's list but stored only when the focus leaves: the page shows
// itself changed at once (RGC_VALUECHANGED with 0 to the parent), as typing does.
void QrvChoiceMade(CRGui* w);
// Makes the widget read-only when the bound value is (never the other way); TRUE when that
// changed it.
BOOL QrvLoadReadOnly(CRGui* w, const CQrvPropVal* value);

// N: the widest a Prop editor is drawn.
int QrvEditorWidth();
// `width` narrowed to LenMax average characters of the widget's font, two frames and a gap,
// when the definition has a LenMax above 0.
int QrvNarrowToLenMax(CRGui* w, const CQrvPropDefn* defn, int width);
// `width` widened to the widest Label of the list, a scroll bar, the drop button's allowance,
// two frames and three gaps.
int QrvWidenToList(CRGui* w, const CQrvList* list, int width);
