// CQrvValue.h: typed property values (boolean, double, integer, reference, string by the
// definition's data type): parsing, formatting, list texts and the check of a typed text
// against a definition's limits, with the user's message. Also IsTrueText.
#pragma once

#include "platform/mfc/CString.h"

class CQrvPropDefn;

// TRUE when the text is "true", "yes" or "1", ignoring case; FALSE for any other text,
// the empty text and null.
BOOL IsTrueText(const char* text);

// String resources of the value check ("%1" stands for the limit).
enum {
    IDS_QRVVAL_OVER_MAX = 33101,     // "Value is over the maximum of %1"
    IDS_QRVVAL_OVER_MAXLEN = 33102,  // "Value exceed the maximum of %1 characters"
    IDS_QRVVAL_UNDER_MIN = 33103,    // "Value is less that the minimum of %1"
    IDS_QRVVAL_UNDER_MINLEN = 33104, // "Value is less than the minimum of %1 characters"
    IDS_QRVVAL_NOT_DECIMAL = 33105,  // "Value is not a valid decimal number"
    IDS_QRVVAL_NOT_INTEGER = 33106,  // "Value is not a valid integer number"
};

class CQrvValue {
public:
    CQrvValue() = default;
    explicit CQrvValue(int v) { IntSet(v); }
    explicit CQrvValue(double v) { DoubleSet(v); }
    explicit CQrvValue(const char* text) { TextSet(text); }
    CQrvValue& operator=(int v) { IntSet(v); return *this; }
    CQrvValue& operator=(double v) { DoubleSet(v); return *this; }
    CQrvValue& operator=(const char* text) { TextSet(text); return *this; }
    void CopyFrom(const CQrvValue& other);

    // Each setter sets the kind and clears the members of the other kinds.
    void BoolSet(BOOL v);
    void DoubleSet(double v);
    void IntSet(int v);
    void RefSet(const char* text);
    void TextSet(const char* text);
    // Getters return their member whatever the kind.
    BOOL BoolGet() const { return BoolValue; }
    double DoubleGet() const { return DoubleValue; }
    int IntGet() const { return IntValue; }
    const CString& RefGet() const { return Text; }
    const CString& TextGet() const { return Text; }

    // Sets the value from text by the data type (0 boolean, 1 double as strtod reads it,
    // 2 integer as atoi reads it, 3 reference, 4 string); another type leaves it unchanged.
    void Parse(int dataType, const char* text);
    // Parses the next item of a list text and moves the cursor past it (and its ";").
    void ListParseNext(int dataType, const char*& cursor);
    // "true"/"false", "%8.6lf", "%d", or the text; another kind leaves out unchanged.
    void Format(CString& out) const;
    // Appends the formatted value to a ";"-separated list, escaping "\" and ";".
    void ListAppend(CString& list) const;
    // 1 when text is acceptable for the definition (the value then holds it); 0 otherwise,
    // with message set from the string resources for the checks that have one. Boolean and
    // reference definitions give 0 and leave message alone.
    int Validate(const char* text, const CQrvPropDefn& defn, CString& message);

    int ValueKind = 4;
    int IntValue = 0;
    BOOL BoolValue = FALSE;
    double DoubleValue = 0.0;
    CString Text;
};
