// CKeynoteDb.cpp: the keynote database reader and the COM/OLE error reporters (see CKeynoteDb.h).
//
// The database path goes into the connection string as a quoted value, so that a ";" or a
// quote in a folder name cannot add or change provider settings.
#include "keynotes/CKeynoteDb.h"

#include "cad/CFilePath.h"
#include "platform/com/bstr.h"
#include "platform/win32/ui.h"

#include <map>
#include <string>

namespace {

const char* const kSourceName = "QrvCSI";
const int kOpenLine = 36;
const int kQueryLine = 129;
const int kLoadLine = 189;

// The text every reporter formats into before it is shown.
CString g_reportText;

// A text literal of the query language: in single quotes, inner quotes doubled, so that a
// division read from the file stays a value of the query.
CString SqlText(const CString& value)
{
    CString quoted = "'";
    for (int i = 0; i < value.GetLength(); ++i) {
        if (value[i] == '\'')
            quoted += '\'';
        quoted += value[i];
    }
    quoted += '\'';
    return quoted;
}

// The rows a load leaves out of the tree, named once by the caller.
struct LeftOut {
    int noDivision = 0;    // rows whose division is empty
    int otherDivision = 0; // key-prefix rows whose prefix names no division read
    std::vector<CString> noKey;   // titles of keynotes without a number
    std::vector<CString> noTitle; // numbers of keynotes without a title

    static void Name(CString& text, const std::vector<CString>& names)
    {
        const size_t shown = names.size() < 5 ? names.size() : 5;
        text += " (";
        for (size_t i = 0; i < shown; ++i) {
            if (i)
                text += ", ";
            text += "\"" + names[i] + "\"";
        }
        if (shown < names.size())
            text += ", ...";
        text += ")";
    }
    CString Text(const CString& path) const
    {
        std::vector<CString> parts;
        CString part;
        if (noDivision) {
            part.Format("%d without a division", noDivision);
            parts.push_back(part);
        }
        if (otherDivision) {
            part.Format("%d whose key names no division from 02 to 14", otherDivision);
            parts.push_back(part);
        }
        if (!noKey.empty()) {
            part.Format("%d without a number", static_cast<int>(noKey.size()));
            Name(part, noKey);
            parts.push_back(part);
        }
        if (!noTitle.empty()) {
            part.Format("%d without a title", static_cast<int>(noTitle.size()));
            Name(part, noTitle);
            parts.push_back(part);
        }
        if (parts.empty())
            return CString();
        CString text = "Keynotes of " + path + " that cannot be shown: ";
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i)
                text += "; ";
            text += parts[i];
        }
        return text + ".";
    }
};

// Takes the keynotes without a number or a title out of a division's records (a keynote is
// dragged and labelled by both), naming them; answers the records left.
int DropUnreadable(std::vector<KeynoteRecord>& records, LeftOut& left)
{
    std::vector<KeynoteRecord> kept;
    kept.reserve(records.size());
    for (KeynoteRecord& r : records) {
        if (r.Level() == 2 && r.key.IsEmpty()) {
            left.noKey.push_back(r.title);
        } else if (r.Level() == 2 && r.title.IsEmpty()) {
            left.noTitle.push_back(r.key);
        } else {
            kept.push_back(std::move(r));
        }
    }
    records = std::move(kept);
    return static_cast<int>(records.size());
}

// A connection-string value in double quotes, inner quotes doubled.
CString QuotedValue(const CString& value)
{
    CString quoted = "\"";
    for (int i = 0; i < value.GetLength(); ++i) {
        if (value[i] == '"')
            quoted += '"';
        quoted += value[i];
    }
    quoted += '"';
    return quoted;
}

// Creates an object of `clsid` for IUnknown, runs it and asks for `iid`; null on any failure.
template <class I> I* CreateObject(REFCLSID clsid, REFIID iid)
{
    IUnknown* unknown = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown))) || !unknown)
        return nullptr;
    I* out = nullptr;
    if (FAILED(OleRun(unknown)) || FAILED(unknown->QueryInterface(iid, reinterpret_cast<void**>(&out))))
        out = nullptr;
    unknown->Release();
    return out;
}

// The field's UTF-8 reader, or null where the field offers none.
FieldUtf8* Utf8Of(Field* field)
{
    FieldUtf8* utf8 = nullptr;
    if (FAILED(field->QueryInterface(IID_FieldUtf8, reinterpret_cast<void**>(&utf8))))
        return nullptr;
    return utf8;
}

// A field's value as text; false for NULL (the target is left as it was). A text is taken as
// UTF-8 from the field's UTF-8 reader when it has one (no round trip through UTF-16), else
// from its VARIANT.
bool ReadText(Field* field, FieldUtf8* utf8, CString& out)
{
    if (utf8) {
        const char* text = nullptr;
        size_t length = 0;
        const HRESULT hr = utf8->GetUtf8(&text, &length);
        if (hr == S_OK) {
            out = CString(text, static_cast<int>(length));
            return true;
        }
        if (hr == S_FALSE)
            return false;
        // Another kind of value, or a failure: the VARIANT says which.
    }
    _variant_t v = field->GetValue();
    if (v.vt == VT_NULL || v.vt == VT_EMPTY)
        return false;
    if (v.vt == VT_BSTR) { // already a text: taken as it is
        out = vt::com::BstrToUtf8(v.bstrVal).c_str();
        return true;
    }
    _variant_t text;
    HRESULT hr = VariantChangeType(&text, &v, 0, VT_BSTR);
    if (FAILED(hr))
        _com_issue_error(hr);
    out = static_cast<const char*>(_bstr_t(text));
    return true;
}

// A field's value converted to a boolean (any non-zero value is true); NULL leaves `out`.
void ReadBool(Field* field, bool& out)
{
    _variant_t v = field->GetValue();
    if (v.vt == VT_NULL || v.vt == VT_EMPTY)
        return;
    if (v.vt == VT_BOOL) { // already a yes/no: taken as it is
        out = v.boolVal != 0;
        return;
    }
    _variant_t b;
    HRESULT hr = VariantChangeType(&b, &v, 0, VT_BOOL);
    if (FAILED(hr))
        _com_issue_error(hr);
    out = b.boolVal != 0;
}

} // namespace

void ReportComError(const _com_error& error, const char* source, int line)
{
    g_reportText.Format("COM Error: 0x%08lX. %s : %s,%d", static_cast<unsigned long>(static_cast<DWORD>(error.Error())),
                        error.ErrorMessage(), source ? source : "", line);
    AfxMessageBox(g_reportText, MB_OK, 0);
}

void ReportOleError(COleException* error)
{
    g_reportText.Format("Ole Error : 0x%08lX", static_cast<unsigned long>(static_cast<DWORD>(error->m_sc)));
    AfxMessageBox(g_reportText, MB_OK, 0);
}

void ReportDispatchError(COleDispatchException* error)
{
    g_reportText = error->m_strDescription;
    AfxMessageBox(g_reportText, MB_OK, 0);
}

CKeynoteDb::CKeynoteDb(const char* dbPath) : path(dbPath ? dbPath : "")
{
    CFilePath file(path);
    keyPrefixLayout = file.name.CompareNoCase("BrackwellSpec.mdb") == 0;
}

CKeynoteDb::~CKeynoteDb()
{
    if (connection) {
        long state = adStateClosed;
        if (SUCCEEDED(connection->get_State(&state)) && state == adStateOpen)
            connection->raw_Close(); // a destructor must not throw: the result is not needed
        connection->Release();
        connection = nullptr;
    }
}

bool CKeynoteDb::Open(bool quiet)
{
    try {
        if (connection) {
            connection->Release();
            connection = nullptr;
        }
        connection = CreateObject<_Connection>(CLSID_Connection, IID__Connection);
        try {
            if (!connection)
                _com_issue_error(E_POINTER);
            CString text = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";
            text += QuotedValue(path);
            connection->Open(static_cast<const char*>(text), "", "", adConnectUnspecified);
            return true;
        } catch (const _com_error& e) {
            if (!quiet)
                AfxMessageBox(e.ErrorMessage(), MB_OK, 0);
            return false;
        } catch (COleException*) {
            throw;
        } catch (COleDispatchException*) {
            throw;
        } catch (...) {
            return false;
        }
    } catch (const _com_error& e) {
        ReportComError(e, kSourceName, kOpenLine);
    } catch (COleException* e) {
        ReportOleError(e);
        e->Delete();
    } catch (COleDispatchException* e) {
        ReportDispatchError(e);
        e->Delete();
    }
    return false;
}

int CKeynoteDb::QueryDivision(_Connection* conn, const char* sql, std::vector<KeynoteRecord>& records)
{
    try {
        _RecordsetPtr rs(CreateObject<_Recordset>(CLSID_Recordset, IID__Recordset), false);
        try {
            if (!rs)
                _com_issue_error(E_POINTER);
            rs->PutCursorLocation(adUseClient);
            rs->Open(_variant_t(sql), _variant_t(static_cast<IDispatch*>(conn), true), adOpenDynamic, adLockReadOnly,
                     adCmdText);
            // The recordset's fields follow its current row: they are looked up at the first
            // row (in the order the values are read, so that a missing one is named as
            // before) and read at every row.
            bool firstRow = true;
            FieldPtr div, key, root, node, title;
            // Their UTF-8 readers (released with the recordset's reading).
            struct Readers {
                FieldUtf8* div = nullptr;
                FieldUtf8* key = nullptr;
                FieldUtf8* title = nullptr;
                ~Readers()
                {
                    for (FieldUtf8* r : {div, key, title})
                        if (r)
                            r->Release();
                }
            } utf8;
            while (!rs->GetEndOfFile()) {
                if (firstRow) {
                    FieldsPtr fields = rs->GetFields();
                    div = fields->GetItem("DIV");
                    utf8.div = Utf8Of(div);
                }
                KeynoteRecord record;
                CString division;
                if (ReadText(div, utf8.div, division)) {
                    if (firstRow && keyPrefixLayout)
                        AddDivisionHeaders(division, records);
                    record.division = division;
                }
                if (firstRow) {
                    FieldsPtr fields = rs->GetFields();
                    key = fields->GetItem("MFORMAT");
                    utf8.key = Utf8Of(key);
                    ReadText(key, utf8.key, record.key);
                    root = fields->GetItem("ROOT");
                    ReadBool(root, record.root);
                    node = fields->GetItem("NODE");
                    ReadBool(node, record.node);
                    title = fields->GetItem("TITLE");
                    utf8.title = Utf8Of(title);
                    ReadText(title, utf8.title, record.title);
                } else {
                    ReadText(key, utf8.key, record.key);
                    ReadBool(root, record.root);
                    ReadBool(node, record.node);
                    ReadText(title, utf8.title, record.title);
                }
                records.push_back(record);
                firstRow = false;
                rs->MoveNext();
            }
        } catch (const _com_error& e) {
            AfxMessageBox(e.ErrorMessage(), MB_OK, 0);
            return -1;
        }
        rs->Close();
        return static_cast<int>(records.size());
    } catch (const _com_error& e) {
        ReportComError(e, kSourceName, kQueryLine);
    } catch (COleException* e) {
        ReportOleError(e);
        e->Delete();
    } catch (COleDispatchException* e) {
        ReportDispatchError(e);
        e->Delete();
    }
    return -1;
}

int CKeynoteDb::Load()
{
    try {
        int total = 0;
        int first = keyPrefixLayout ? 2 : 1;
        int last = keyPrefixLayout ? 14 : 49;
        std::vector<CString> queried;
        for (int number = first; number <= last; ++number) {
            CString division;
            division.Format("%02d", number);
            queried.push_back(division);
        }
        int rowsRead = 0;  // rows of the file read into divisions (made-up headings not counted)
        bool whole = true; // every query ran
        LeftOut left;
        auto readDivision = [&](const CString& division) {
            CString sql;
            if (keyPrefixLayout)
                sql.Format("SELECT [keyprefix]+[keyseparator]+[keysuffix] AS MFORMAT, 0 as ROOT, 0 as NODE,[keynote] AS "
                           "TITLE, '%s' AS div FROM keynotes WHERE [keyprefix] like '%s%%'",
                           division.GetString(), division.GetString());
            else
                sql.Format("SELECT * FROM KEYNOTES WHERE DIV=%s ORDER BY MFORMAT", SqlText(division).GetString());
            std::vector<KeynoteRecord> records;
            int count = QueryDivision(connection, sql, records);
            if (count < 0)
                return false;
            rowsRead += keyPrefixLayout && count > 0 ? count - 2 : count;
            count = DropUnreadable(records, left);
            if (count > 0) {
                total += count;
                divisions.push_back(std::move(records));
            }
            return true;
        };
        for (const CString& division : queried)
            if (!(whole = readDivision(division)))
                break;
        if (whole) {
            // The divisions a file holds besides the ones queried above ("00", "8", "50" ...) are
            // read after them; rows without a division, and in the key-prefix layout rows whose
            // prefix names no division queried, are counted and named.
            std::vector<CString> values;
            int nulls = 0;
            const char* column = keyPrefixLayout ? "keyprefix" : "DIV";
            CString sql;
            sql.Format("SELECT [%s] FROM %s", column, keyPrefixLayout ? "keynotes" : "KEYNOTES");
            if (QueryTexts(connection, sql, column, values, nulls)) {
                left.noDivision = nulls;
                if (!keyPrefixLayout) {
                    std::map<std::string, CString> others; // by the text folded as Jet compares it
                    for (const CString& v : values) {
                        CString folded = v;
                        folded.MakeUpper();
                        bool seen = false;
                        for (const CString& q : queried)
                            seen = seen || q == folded;
                        if (!seen)
                            others.emplace(folded.GetString(), v);
                    }
                    for (const auto& [folded, division] : others)
                        if (!readDivision(division))
                            break;
                }
                if (keyPrefixLayout && static_cast<int>(values.size()) > rowsRead)
                    left.otherDivision = static_cast<int>(values.size()) - rowsRead;
            }
        }
        leftOut = left.Text(path);
        return total;
    } catch (const _com_error& e) {
        ReportComError(e, kSourceName, kLoadLine);
    } catch (COleException* e) {
        ReportOleError(e);
        e->Delete();
    } catch (COleDispatchException* e) {
        ReportDispatchError(e);
        e->Delete();
    }
    return 0;
}

bool CKeynoteDb::QueryTexts(_Connection* conn, const char* sql, const char* column, std::vector<CString>& values,
                            int& nulls)
{
    try {
        _RecordsetPtr rs(CreateObject<_Recordset>(CLSID_Recordset, IID__Recordset), false);
        try {
            if (!rs)
                _com_issue_error(E_POINTER);
            rs->PutCursorLocation(adUseClient);
            rs->Open(_variant_t(sql), _variant_t(static_cast<IDispatch*>(conn), true), adOpenDynamic, adLockReadOnly,
                     adCmdText);
            FieldPtr field;
            FieldUtf8* utf8 = nullptr;
            struct Release {
                FieldUtf8*& r;
                ~Release()
                {
                    if (r)
                        r->Release();
                }
            } release{utf8};
            while (!rs->GetEndOfFile()) {
                if (!field) {
                    field = rs->GetFields()->GetItem(column);
                    utf8 = Utf8Of(field);
                }
                CString text;
                if (ReadText(field, utf8, text))
                    values.push_back(text);
                else
                    ++nulls;
                rs->MoveNext();
            }
        } catch (const _com_error& e) {
            AfxMessageBox(e.ErrorMessage(), MB_OK, 0);
            return false;
        }
        rs->Close();
        return true;
    } catch (const _com_error& e) {
        ReportComError(e, kSourceName, kQueryLine);
    } catch (COleException* e) {
        ReportOleError(e);
        e->Delete();
    } catch (COleDispatchException* e) {
        ReportDispatchError(e);
        e->Delete();
    }
    return false;
}

void CKeynoteDb::AddDivisionHeaders(const CString& division, std::vector<KeynoteRecord>& records)
{
    KeynoteRecord heading;
    heading.key = division;
    heading.division = division;
    heading.root = true;
    heading.node = true;
    records.push_back(heading);
    heading.root = false;
    records.push_back(heading);
}
