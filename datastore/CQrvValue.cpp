// CQrvValue.cpp: typed property values and the value check (see CQrvValue.h).
#include "datastore/CQrvValue.h"

#include <cstdlib>
#include <cstring>

#include "datastore/CQrvPropDefn.h"
#include "foundation/NumberText.h"
#include "platform/mfc/CString_resources.h"

// Holds one value of a numbered kind and converts it from and to text. Parse picks the setter by
// data type, and those type numbers are the ones the setters store in ValueKind, by which Format
// picks the output. ListParseNext and ListAppend wrap these two with the ";" separator and
// backslash escapes, while Validate checks a text against a definition and calls a setter only
// once every check has passed. Boolean texts are not trimmed: "YES" is true, " yes" is not.
BOOL IsTrueText(const char* text)
{
    if (!text)
        return FALSE;
    CString t(text);
    return t.CompareNoCase("true") == 0 || t.CompareNoCase("yes") == 0 || t.Compare("1") == 0;
}

void CQrvValue::CopyFrom(const CQrvValue& other)
{
    ValueKind = other.ValueKind;
    IntValue = other.IntValue;
    BoolValue = other.BoolValue;
    DoubleValue = other.DoubleValue;
    Text = other.Text;
}

void CQrvValue::BoolSet(BOOL v)
{
    *this = CQrvValue();
    ValueKind = 0;
    // Any nonzero v is stored as TRUE, so a v of 5 reads back as 1.
    BoolValue = v ? TRUE : FALSE;
}

void CQrvValue::DoubleSet(double v)
{
    ValueKind = 1;
    IntValue = 0;
    BoolValue = FALSE;
    DoubleValue = v;
    Text.Empty();
}

void CQrvValue::IntSet(int v)
{
    ValueKind = 2;
    IntValue = v;
    BoolValue = FALSE;
    DoubleValue = 0.0;
    Text.Empty();
}

void CQrvValue::RefSet(const char* text)
{
    ValueKind = 3;
    IntValue = 0;
    BoolValue = FALSE;
    DoubleValue = 0.0;
    // References and strings share Text; only ValueKind tells them apart.
    Text = text;
}

void CQrvValue::TextSet(const char* text)
{
    RefSet(text);
    // This must follow RefSet, which sets the kind to 3.
    ValueKind = 4;
}

void CQrvValue::Parse(int dataType, const char* text)
{
    // Null is parsed as the empty text: FALSE, 0.0, 0 or an empty Text, depending on the type.
    // Numbers are read as far as they go, so "12abc" gives 12 and "abc" gives 0.
    const char* t = text ? text : "";
    switch (dataType) {
    case 0: BoolSet(IsTrueText(t)); break;
    case 1: DoubleSet(std::strtod(t, nullptr)); break;
    case 2: IntSet(static_cast<int>(std::strtol(t, nullptr, 10))); break;
    case 3: RefSet(t); break;
    case 4: TextSet(t); break;
    default: break;
    }
}

void CQrvValue::ListParseNext(int dataType, const char*& cursor)
{
    // With the list "a\;b;c" the first call parses "a;b" and leaves the cursor at "c"; the second
    // parses "c" and leaves it at the terminating null, where further calls parse an empty item.
    CString item;
    const char* p = cursor ? cursor : "";
    while (*p) {
        if (*p == '\\') {
            ++p;
            if (!*p)
                break; // a backslash at the very end is dropped and ends the item
            // The character after a backslash is taken as it stands, so an escaped ";" does not
            // end the item.
            item += *p++;
        } else if (*p == ';') {
            ++p;
            break;
        } else {
            item += *p++;
        }
    }
    // The cursor moves on even when Parse does not know the type and leaves the value as it was.
    Parse(dataType, item);
    if (cursor)
        cursor = p;
}

void CQrvValue::Format(CString& out) const
{
    switch (ValueKind) {
    case 0: out = BoolValue ? "true" : "false"; break;
    // Six decimals are kept: 2.5 becomes "2.500000", and 0.0000001 becomes "0.000000".
    case 1: out.Format("%8.6lf", DoubleValue); break;
    case 2: out.Format("%d", IntValue); break;
    case 3:
    case 4: out = Text; break;
    default: break;
    }
}

void CQrvValue::ListAppend(CString& list) const
{
    CString text;
    Format(text);
    if (!list.IsEmpty())
        list += ';';
    for (int i = 0; i < text.GetLength(); ++i) {
        char c = text[i];
        // ListParseNext undoes this escaping: appending the text "a;b" to the list "x" gives
        // "x;a\;b", which still reads as two items.
        if (c == '\\' || c == ';')
            list += '\\';
        list += c;
    }
}

int CQrvValue::Validate(const char* text, const CQrvPropDefn& defn, CString& message)
{
    // A refused text leaves the value unchanged, because each setter call comes after the last
    // check of its case.
    const char* s = text ? text : "";
    switch (defn.DataType) {
    case 1: {
        double x = 0.0;
        if (!IsDecimalText(s, x, 99)) {
            AfxFormatString1(message, IDS_QRVVAL_NOT_DECIMAL, nullptr);
            return 0;
        }
        // Limits are kept as texts, and an empty one sets no limit. The bounds are inclusive: with
        // MinIncl "10", the text "10" passes because 10 > 10 is false.
        if (!defn.MinIncl.IsEmpty() && std::strtod(defn.MinIncl, nullptr) > x) {
            AfxFormatString1(message, IDS_QRVVAL_UNDER_MIN, defn.MinIncl);
            return 0;
        }
        if (!defn.MaxIncl.IsEmpty() && std::strtod(defn.MaxIncl, nullptr) < x) {
            AfxFormatString1(message, IDS_QRVVAL_OVER_MAX, defn.MaxIncl);
            return 0;
        }
        DoubleSet(x);
        return 1;
    }
    case 2: {
        int x = 0;
        if (!IsIntegerText(s, x)) {
            AfxFormatString1(message, IDS_QRVVAL_NOT_INTEGER, nullptr);
            return 0;
        }
        if (!defn.MinIncl.IsEmpty() && static_cast<int>(std::strtol(defn.MinIncl, nullptr, 10)) > x) {
            AfxFormatString1(message, IDS_QRVVAL_UNDER_MIN, defn.MinIncl);
            return 0;
        }
        if (!defn.MaxIncl.IsEmpty() && static_cast<int>(std::strtol(defn.MaxIncl, nullptr, 10)) < x) {
            AfxFormatString1(message, IDS_QRVVAL_OVER_MAX, defn.MaxIncl);
            return 0;
        }
        IntSet(x);
        return 1;
    }
    case 4: {
        const int length = static_cast<int>(std::strlen(s));
        CString limit;
        // A limit of 0 or below sets no limit (a definition stored without one keeps -1).
        if (defn.LenMin > 0 && length < defn.LenMin) {
            limit.Format("%d", defn.LenMin);
            AfxFormatString1(message, IDS_QRVVAL_UNDER_MINLEN, limit);
            return 0;
        }
        if (defn.LenMax > 0 && length > defn.LenMax) {
            limit.Format("%d", defn.LenMax);
            AfxFormatString1(message, IDS_QRVVAL_OVER_MAXLEN, limit);
            return 0;
        }
        CString value(s);
        // String limits compare character by character, not as numbers: "10" is under a MinIncl of
        // "9" because "1" sorts before "9".
        if (!defn.MinIncl.IsEmpty() && value.Compare(defn.MinIncl) < 0) {
            AfxFormatString1(message, IDS_QRVVAL_UNDER_MIN, defn.MinIncl);
            return 0;
        }
        if (!defn.MaxIncl.IsEmpty() && value.Compare(defn.MaxIncl) > 0) {
            AfxFormatString1(message, IDS_QRVVAL_OVER_MAX, defn.MaxIncl);
            return 0;
        }
        TextSet(s);
        return 1;
    }
    default:
        return 0;
    }
}
