// AdoObjects.cpp: the Connection, Recordset, Fields and Field objects, their class objects
// entered in the process's class table at start-up, and the import-style wrappers.
//
// A connection owns its open JetFile; a recordset keeps the connection's file alive while it
// is open and holds its rows whole (a client-side cursor: nothing is read after Open). A
// failure sets the thread's error record before its HRESULT is answered.
#include "platform/ado/adodb.h"

#include "platform/ado/ConnectionString.h"
#include "platform/ado/JetFile.h"

#include <atomic>
#include <memory>
#include <string_view>

// Serves SQL queries on a Jet database file through COM objects, which class factories registered
// by a static object create. A caller opens a connection, which parses its string and opens the
// JetFile, then opens a recordset with SQL text and that connection. The recordset runs the
// statement at once and moves a row position over the finished result. Fields and Field objects
// hold no data: they keep a counted reference to the recordset and read its state at each call.
// The interface methods answer HRESULTs, and the wrappers at the end turn failures into _com_error
// exceptions and adopt the returned references.
const CLSID CLSID_Connection = {0x00000514, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
const CLSID CLSID_Recordset = {0x00000535, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
const IID IID__Connection = {0x00000550, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
const IID IID__Recordset = {0x00000556, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
const IID IID_Fields = {0x0000054D, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
const IID IID_Field = {0x0000054C, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
const IID IID_FieldUtf8 = {0x3e0c91d4, 0x6a27, 0x4b58, {0x8f, 0x1d, 0x52, 0x93, 0x0b, 0xc4, 0x7e, 0x61}};

namespace {

using vt::ado::JetFile;
using vt::ado::JetValue;

// Asked only inside this library: hands out the connection object behind an interface.
const IID IID_ConnectionSelf = {0x7c1d2a90, 0x5b3e, 0x4f21, {0x9a, 0x6e, 0x27, 0x11, 0xad, 0x0b, 0x1e, 0x27}};

const char* const kSource = "Vellumtide Jet data access";

// SetErrorInfo takes its own reference, so the one from CreateErrorRecord is given back here. With
// a null record the call clears the thread's error, so an older description cannot pass for this
// failure. The code comes back unchanged, which lets callers write return Fail(...) in one step.
HRESULT Fail(HRESULT hr, const std::string& description)
{
    IErrorInfo* record = vt::com::CreateErrorRecord(kSource, description);
    SetErrorInfo(0, record);
    if (record)
        record->Release();
    return hr;
}

// The stand-in's codes and their texts; each error record's description is what
// _com_error::ErrorMessage shows for them.
struct CodeTexts {
    CodeTexts()
    {
        const std::pair<HRESULT, const char*> texts[] = {
            {ADO_E_INVALIDARGUMENT, "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."},
            {ADO_E_NOCURRENTRECORD, "Either BOF or EOF is True, or the current record has been deleted."},
            {ADO_E_ITEMNOTFOUND, "Item cannot be found in the collection corresponding to the requested name or ordinal."},
            {ADO_E_OBJECTOPEN, "Operation is not allowed when the object is open."},
            {ADO_E_OBJECTCLOSED, "Operation is not allowed when the object is closed."},
            {ADO_E_PROVIDERNOTFOUND, "Provider cannot be found. It may not be properly installed."},
            {ADO_E_INVALIDCONNECTION, "The connection cannot be used to perform this operation. It is either closed or invalid in this context."},
            {JET_E_CANNOTOPEN, "The database file cannot be opened."},
            {JET_E_NOTSUPPORTED, "The statement is not supported."},
            {JET_E_NOTABLE, "The table does not exist."},
            {JET_E_NOCOLUMN, "The column does not exist."},
            {JET_E_TYPEMISMATCH, "Data type mismatch."},
        };
        // Fail does not consult this table: a new code used there needs its own row here before
        // vt::com knows its text.
        for (const auto& t : texts) {
            vt::com::RegisterErrorText(t.first, t.second);
            vt::com::RegisterDescribedError(t.first);
        }
    }
};

// IDispatch by vtable only: the system's code calls these objects through their interfaces.
template <class Interface> class Object : public Interface {
public:
    // Release deletes through this template's type, so the destructor must be virtual for the
    // field classes to give back their recordset.
    virtual ~Object() = default;
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is kept in a local because refs_ is gone after the delete. The decrement
        // itself yields the tested value, so of two threads releasing at once just one sees 0.
        ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (count)
            *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

protected:
    bool Answers(REFIID iid, REFIID own) const { return iid == IID_IUnknown || iid == IID_IDispatch || iid == own; }

private:
    // Starts at 1: whoever writes new owns that reference. get_Fields and get_Item hand it
    // straight to their caller without AddRef, while Factory gives it back after its
    // QueryInterface.
    std::atomic<ULONG> refs_{1};
};

// The result set a recordset holds.
struct Rows {
    vt::ado::JetResult result;
};

// Overwrites out without clearing it, so a VARIANT that still owns something must be cleared by
// the caller first. The cell's own kind picks the type; a nonzero Bool becomes VARIANT_TRUE, which
// is -1 and not 1. On success a text is a new BSTR that the caller frees.
HRESULT ToVariant(const vt::ado::JetCell& v, VARIANT* out)
{
    VariantInit(out);
    switch (v.kind) {
    case JetValue::Null: out->vt = VT_NULL; break;
    case JetValue::Bool: out->vt = VT_BOOL; out->boolVal = v.i ? VARIANT_TRUE : 0; break;
    case JetValue::I2: out->vt = VT_I2; out->iVal = static_cast<SHORT>(v.i); break;
    case JetValue::I4: out->vt = VT_I4; out->lVal = static_cast<LONG>(v.i); break;
    case JetValue::R8: out->vt = VT_R8; out->dblVal = v.d; break;
    case JetValue::Text:
        out->vt = VT_BSTR;
        out->bstrVal = vt::com::Utf8ToBstr(v.s);
        // The type goes back to VT_EMPTY so that a failed result does not claim to hold a string.
        if (!out->bstrVal) {
            out->vt = VT_EMPTY;
            return E_OUTOFMEMORY;
        }
        break;
    }
    return S_OK;
}

// Used for a column's kind, while ToVariant goes by the single cell. A null cell in a Text column
// therefore reports VT_BSTR from get_Type but VT_NULL from get_Value.
VARTYPE TypeOf(JetValue::Kind k)
{
    switch (k) {
    case JetValue::Bool: return VT_BOOL;
    case JetValue::I2: return VT_I2;
    case JetValue::I4: return VT_I4;
    case JetValue::R8: return VT_R8;
    case JetValue::Text: return VT_BSTR;
    default: return VT_NULL;
    }
}

class RecordsetImpl;

// A column index plus a counted reference to the recordset. The row is looked up at each call, so
// a Field fetched once shows the new row's value after raw_MoveNext. The recordset keeps no
// pointer back, so the two cannot keep each other alive in a cycle.
class FieldImpl : public Object<Field>, public FieldUtf8 {
public:
    FieldImpl(RecordsetImpl* owner, size_t column);
    ~FieldImpl() override;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        // Handled before Answers because this interface sits in the second base: the cast to
        // FieldUtf8 adjusts the pointer, and a Field pointer would have the wrong vtable for the
        // caller.
        if (iid == IID_FieldUtf8) {
            AddRef();
            *out = static_cast<FieldUtf8*>(this);
            return S_OK;
        }
        if (!Answers(iid, IID_Field)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        // IID_IUnknown and IID_IDispatch are also answered through the Field base, so repeated
        // requests for IUnknown give the same pointer, as COM's identity rule asks.
        AddRef();
        *out = static_cast<Field*>(this);
        return S_OK;
    }
    // Both counting methods name Object<Field>'s version, which keeps one count for the whole
    // object although it has two bases.
    STDMETHODIMP_(ULONG) AddRef() override { return Object<Field>::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Object<Field>::Release(); }
    STDMETHODIMP get_Name(BSTR* out) override;
    STDMETHODIMP get_Value(VARIANT* out) override;
    STDMETHODIMP get_Type(long* out) override;
    STDMETHODIMP GetUtf8(const char** text, size_t* length) override;

private:
    // The field's cell in the current row (seen in place), or why there is none.
    HRESULT CurrentCell(vt::ado::JetCell& cell) const;

    RecordsetImpl* owner_;
    size_t column_;
};

class FieldsImpl : public Object<Fields> {
public:
    explicit FieldsImpl(RecordsetImpl* owner);
    ~FieldsImpl() override;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (!Answers(iid, IID_Fields)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *out = static_cast<Fields*>(this);
        return S_OK;
    }
    STDMETHODIMP get_Count(long* out) override;
    STDMETHODIMP get_Item(VARIANT index, Field** out) override;

private:
    RecordsetImpl* owner_;
};

// Open exactly while file_ is set; there is no separate flag. A recordset reaches the file through
// File, after asking for IID_ConnectionSelf.
class ConnectionImpl : public Object<_Connection> {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        // The pointer is stored as a ConnectionImpl, not as an interface, so it must be read back
        // as that type. An object of another class does not know this IID, which is how raw_Open
        // of the recordset tells its own connections from foreign ones.
        if (iid == IID_ConnectionSelf) {
            *out = this; // not counted: the caller holds the interface it asked through
            return S_OK;
        }
        if (!Answers(iid, IID__Connection)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *out = static_cast<_Connection*>(this);
        return S_OK;
    }

    // The user id, password and options are ignored. The members are set only after the file has
    // opened, so a failed call leaves the connection closed and its earlier string in place, and
    // it can be tried again.
    STDMETHODIMP raw_Open(BSTR connectionString, BSTR, BSTR, long) override
    {
        if (file_)
            return Fail(ADO_E_OBJECTOPEN, "Operation is not allowed when the object is open.");
        std::string text = vt::com::BstrToUtf8(connectionString);
        vt::ado::ConnectionSettings settings;
        std::string description;
        switch (vt::ado::ParseConnectionString(text, settings, description)) {
        case vt::ado::ConnectionStringError::None: break;
        case vt::ado::ConnectionStringError::Provider: return Fail(ADO_E_PROVIDERNOTFOUND, description);
        // Syntax errors, unsupported keys and a missing data source share this one code; the
        // description from the parser tells them apart.
        default: return Fail(ADO_E_INVALIDARGUMENT, description);
        }
        std::unique_ptr<JetFile> file = JetFile::Open(settings.dataSource, description);
        if (!file)
            return Fail(JET_E_CANNOTOPEN, description);
        file_ = std::shared_ptr<JetFile>(std::move(file));
        connectionString_ = text;
        return S_OK;
    }

    STDMETHODIMP raw_Close() override
    {
        if (!file_)
            return Fail(ADO_E_OBJECTCLOSED, "Operation is not allowed when the object is closed.");
        // Drops just this object's share of the file; a copy taken through File keeps it alive
        // until that copy goes. The connection string stays readable after closing.
        file_.reset();
        return S_OK;
    }

    STDMETHODIMP get_State(long* out) override
    {
        if (!out)
            return E_POINTER;
        *out = file_ ? adStateOpen : adStateClosed;
        return S_OK;
    }

    STDMETHODIMP get_ConnectionString(BSTR* out) override
    {
        if (!out)
            return E_POINTER;
        *out = vt::com::Utf8ToBstr(connectionString_);
        return S_OK;
    }

    // Null when the connection is closed. The caller gets its own share, not a reference to the
    // member.
    std::shared_ptr<JetFile> File() const { return file_; }

private:
    std::shared_ptr<JetFile> file_;
    std::string connectionString_;
};

// Holds a whole result and an index into it. rows_ is set exactly while open_ is true, so methods
// test open_ before they touch rows_.
class RecordsetImpl : public Object<_Recordset> {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (!Answers(iid, IID__Recordset)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *out = static_cast<_Recordset*>(this);
        return S_OK;
    }

    // The value is checked, stored and reported back, but raw_Open does not read it: the rows are
    // held in memory for either setting. It can be changed only while the recordset is closed.
    STDMETHODIMP put_CursorLocation(CursorLocationEnum location) override
    {
        if (open_)
            return Fail(ADO_E_OBJECTOPEN, "Operation is not allowed when the object is open.");
        if (location != adUseClient && location != adUseServer)
            return Fail(ADO_E_INVALIDARGUMENT, "The cursor location is not valid.");
        location_ = location;
        return S_OK;
    }

    STDMETHODIMP get_CursorLocation(CursorLocationEnum* out) override
    {
        if (!out)
            return E_POINTER;
        *out = location_;
        return S_OK;
    }

    // Checks state, options, source and connection in that order, then parses and runs the SQL.
    // The cursor and lock types are ignored. The members change only after the statement has run,
    // so a failure leaves the recordset closed and ready for another try.
    STDMETHODIMP raw_Open(VARIANT source, VARIANT activeConnection, CursorTypeEnum, LockTypeEnum, long options) override
    {
        if (open_)
            return Fail(ADO_E_OBJECTOPEN, "Operation is not allowed when the object is open.");
        if (options != adCmdText && options != adCmdUnknown && options != adCmdUnspecified)
            return Fail(ADO_E_INVALIDARGUMENT, "Only SQL text commands are supported.");
        if (source.vt != VT_BSTR)
            return Fail(ADO_E_INVALIDARGUMENT, "The source must be SQL text.");
        // A connection may arrive as VT_DISPATCH or VT_UNKNOWN. Another type leaves a null
        // pointer, which the next test reports as an invalid connection.
        IUnknown* unknown = (activeConnection.vt == VT_DISPATCH)  ? activeConnection.pdispVal
                            : (activeConnection.vt == VT_UNKNOWN) ? activeConnection.punkVal
                                                                  : nullptr;
        ConnectionImpl* connection = nullptr;
        // The order matters: connection is filled in by QueryInterface and can be used only after
        // that has succeeded. A connection of the right class that is closed fails at File. No
        // Release follows, since the pointer was not counted.
        if (!unknown || FAILED(unknown->QueryInterface(IID_ConnectionSelf, reinterpret_cast<void**>(&connection))) ||
            !connection || !connection->File())
            return Fail(ADO_E_INVALIDCONNECTION,
                        "The connection cannot be used to perform this operation. It is either closed or invalid in this context.");
        std::string sql = vt::com::BstrToUtf8(source.bstrVal);
        vt::ado::JetFailure failure;
        std::shared_ptr<const vt::ado::JetStatement> statement = vt::ado::JetParse(sql, failure);
        auto rows = std::make_shared<Rows>();
        // This local share keeps the file alive while the statement runs.
        std::shared_ptr<JetFile> file = connection->File();
        // A statement that did not parse is null and must not be dereferenced, so the test comes
        // first. Both steps report through the same failure object.
        if (!statement || !vt::ado::JetRun(*statement, *file, rows->result, failure)) {
            // Errors not named here, whichever step they come from, are answered as
            // JET_E_NOTSUPPORTED; the description still carries the detail.
            HRESULT hr = failure.error == vt::ado::JetError::NoTable      ? JET_E_NOTABLE
                         : failure.error == vt::ado::JetError::NoColumn     ? JET_E_NOCOLUMN
                         : failure.error == vt::ado::JetError::TypeMismatch ? JET_E_TYPEMISMATCH
                         : failure.error == vt::ado::JetError::Unreadable   ? JET_E_CANNOTOPEN
                                                                            : JET_E_NOTSUPPORTED;
            return Fail(hr, failure.description);
        }
        rows_ = std::move(rows);
        position_ = 0;
        open_ = true;
        return S_OK;
    }

    // The end is the position one past the last row. With 3 rows, positions 0 to 2 have a record;
    // MoveNext from 2 leads to 3, where this answers true and a further MoveNext fails.
    STDMETHODIMP get_EndOfFile(VARIANT_BOOL* out) override
    {
        if (!out)
            return E_POINTER;
        if (!open_)
            return Closed();
        *out = position_ >= rows_->result.RowCount() ? VARIANT_TRUE : 0;
        return S_OK;
    }

    // Rows can only be walked forwards, so the position is never before the first one. This is
    // true just for an empty result, where get_EndOfFile is true as well, and it does not change
    // as the caller moves.
    STDMETHODIMP get_BOF(VARIANT_BOOL* out) override
    {
        if (!out)
            return E_POINTER;
        if (!open_)
            return Closed();
        *out = rows_->result.RowCount() == 0 ? VARIANT_TRUE : 0;
        return S_OK;
    }

    STDMETHODIMP raw_MoveNext() override
    {
        if (!open_)
            return Closed();
        if (position_ >= rows_->result.RowCount())
            return Fail(ADO_E_NOCURRENTRECORD, "Either BOF or EOF is True, or the current record has been deleted.");
        ++position_;
        return S_OK;
    }

    // Each call makes a new collection object whose first reference belongs to the caller. It
    // holds a reference to this recordset, which therefore outlives it.
    STDMETHODIMP get_Fields(Fields** out) override
    {
        if (!out)
            return E_POINTER;
        if (!open_)
            return Closed();
        *out = new FieldsImpl(this);
        return S_OK;
    }

    STDMETHODIMP get_RecordCount(long* out) override
    {
        if (!out)
            return E_POINTER;
        if (!open_)
            return Closed();
        *out = static_cast<long>(rows_->result.RowCount());
        return S_OK;
    }

    STDMETHODIMP get_State(long* out) override
    {
        if (!out)
            return E_POINTER;
        *out = open_ ? adStateOpen : adStateClosed;
        return S_OK;
    }

    // Frees the rows at once, even if Field objects are still about; those then answer through
    // Closed. The position is left as it is because raw_Open sets it to 0.
    STDMETHODIMP raw_Close() override
    {
        if (!open_)
            return Closed();
        open_ = false;
        rows_.reset();
        return S_OK;
    }

    // For the fields.
    bool IsOpen() const { return open_; }
    // Dereferences rows_ unchecked: call it only after IsOpen has answered true.
    const vt::ado::JetResult& Result() const { return rows_->result; }
    size_t Position() const { return position_; }

    HRESULT Closed() { return Fail(ADO_E_OBJECTCLOSED, "Operation is not allowed when the object is closed."); }

private:
    CursorLocationEnum location_ = adUseServer;
    std::shared_ptr<Rows> rows_;
    size_t position_ = 0;
    bool open_ = false;
};

// The reference is taken on the recordset itself and not on the Fields collection, so a caller may
// release the collection and go on using the field.
FieldImpl::FieldImpl(RecordsetImpl* owner, size_t column) : owner_(owner), column_(column)
{
    owner_->AddRef();
}

FieldImpl::~FieldImpl()
{
    owner_->Release();
}

// Needs an open recordset but no current row, so names can be read from an empty result or past
// the end. get_Type works the same way.
STDMETHODIMP FieldImpl::get_Name(BSTR* out)
{
    if (!out)
        return E_POINTER;
    if (!owner_->IsOpen())
        return owner_->Closed();
    *out = vt::com::Utf8ToBstr(owner_->Result().fields[column_].name);
    return S_OK;
}

STDMETHODIMP FieldImpl::get_Value(VARIANT* out)
{
    if (!out)
        return E_POINTER;
    vt::ado::JetCell cell;
    if (HRESULT hr = CurrentCell(cell); FAILED(hr))
        return hr;
    return ToVariant(cell, out); // no copy of a text on its way
}

// The open test must come first, since Result and Position mean nothing on a closed recordset. The
// position test then covers both an empty result and one read to its end.
HRESULT FieldImpl::CurrentCell(vt::ado::JetCell& cell) const
{
    if (!owner_->IsOpen())
        return owner_->Closed();
    const vt::ado::JetResult& r = owner_->Result();
    if (owner_->Position() >= r.RowCount())
        return Fail(ADO_E_NOCURRENTRECORD, "Either BOF or EOF is True, or the current record has been deleted.");
    cell = r.Cell(owner_->Position(), column_);
    return S_OK;
}

// UTF-8 as a BSTR's round trip keeps it: well formed, without NUL (a reader's 8-bit text ends
// at one).
bool IsPlainUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            if (b == 0)
                return false;
            ++i;
            continue;
        }
        // The lead byte's high bits give the number of bytes that follow: 0xC3 gives 1, 0xE2 gives
        // 2, 0xF0 gives 3. A stray continuation byte such as 0x80 matches none and gives -1.
        const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        // The last byte of the sequence is at i + extra and must lie inside the text; this lets
        // the loop below read without bounds tests.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size())
            return false;
        // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3
        // following bytes. For C3 A9 this gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
        char32_t c = b & (0x7F >> (extra + 1));
        for (int k = 1; k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((n & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (n & 0x3F);
        }
        // The smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and is
        // refused as an overlong form; ED A0 80 gives 0xD800 and is refused as a surrogate.
        const char32_t min = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Hands out a pointer into the recordset's rows instead of a copy, so it must not be used once the
// recordset is closed. The length counts bytes.
STDMETHODIMP FieldImpl::GetUtf8(const char** text, size_t* length)
{
    if (!text || !length)
        return E_POINTER;
    vt::ado::JetCell cell;
    if (HRESULT hr = CurrentCell(cell); FAILED(hr))
        return hr;
    // S_FALSE passes SUCCEEDED, yet text and length are left untouched; callers must compare with
    // S_OK before using them.
    if (cell.kind == JetValue::Null)
        return S_FALSE;
    // Answered without an error record. The cell can still be read through get_Value.
    if (cell.kind != JetValue::Text || !IsPlainUtf8(cell.s))
        return DISP_E_TYPEMISMATCH;
    *text = cell.s.data();
    *length = cell.s.size();
    return S_OK;
}

STDMETHODIMP FieldImpl::get_Type(long* out)
{
    if (!out)
        return E_POINTER;
    if (!owner_->IsOpen())
        return owner_->Closed();
    *out = TypeOf(owner_->Result().fields[column_].kind);
    return S_OK;
}

FieldsImpl::FieldsImpl(RecordsetImpl* owner) : owner_(owner)
{
    owner_->AddRef();
}

FieldsImpl::~FieldsImpl()
{
    owner_->Release();
}

STDMETHODIMP FieldsImpl::get_Count(long* out)
{
    if (!out)
        return E_POINTER;
    if (!owner_->IsOpen())
        return owner_->Closed();
    *out = static_cast<long>(owner_->Result().fields.size());
    return S_OK;
}

// A string index is looked up as a name and nothing else, so the text "0" does not mean the first
// column. Other types are converted to a zero-based ordinal. The new Field's first reference goes
// to the caller.
STDMETHODIMP FieldsImpl::get_Item(VARIANT index, Field** out)
{
    if (!out)
        return E_POINTER;
    if (!owner_->IsOpen())
        return owner_->Closed();
    const std::vector<vt::ado::JetColumnInfo>& fields = owner_->Result().fields;
    const VARIANT* v = &index;
    if (v->vt == VT_BSTR) {
        std::string name = vt::com::BstrToUtf8(v->bstrVal);
        for (size_t i = 0; i < fields.size(); ++i) {
            // Lengths must agree too, so names of different length never match, whatever
            // JetCompareText makes of them. If two columns share a name, the first wins.
            if (fields[i].name.size() == name.size() && vt::ado::JetCompareText(fields[i].name, name) == 0) {
                *out = new FieldImpl(owner_, i);
                return S_OK;
            }
        }
        return Fail(ADO_E_ITEMNOTFOUND, "Item cannot be found in the collection corresponding to the requested name or "
                                        "ordinal: '" + name + "'.");
    }
    _variant_t number;
    // The sign is tested before the cast to size_t, where a negative number would turn into a huge
    // one.
    if (SUCCEEDED(VariantChangeType(&number, v, 0, VT_I4)) && number.lVal >= 0 &&
        static_cast<size_t>(number.lVal) < fields.size()) {
        *out = new FieldImpl(owner_, static_cast<size_t>(number.lVal));
        return S_OK;
    }
    return Fail(ADO_E_ITEMNOTFOUND, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

// Class objects of static storage: entered once, never freed.
template <class Impl> class Factory : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants because the object is static and nothing may delete it;
    // QueryInterface above skips AddRef for the same reason.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The object starts with one reference and QueryInterface adds the caller's. Release then
        // drops the first: on success the count goes 1, 2, 1, and for an unsupported interface it
        // goes 1, 0 and the object is deleted.
        Impl* object = new Impl();
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

struct Registration {
    Registration()
    {
        // These statics finish construction inside this constructor, so they are destroyed after
        // the registration object. The class objects thus still exist when the destructor revokes
        // them.
        static CodeTexts texts;
        static Factory<ConnectionImpl> connections;
        static Factory<RecordsetImpl> recordsets;
        CoRegisterClassObject(CLSID_Connection, &connections, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookies[0]);
        CoRegisterClassObject(CLSID_Recordset, &recordsets, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookies[1]);
    }
    // A module that carries these objects may be unloaded before the process ends: its class
    // objects leave the class table with it.
    ~Registration()
    {
        for (DWORD cookie : cookies)
            if (cookie)
                CoRevokeClassObject(cookie);
    }
    // Start at 0 so that the destructor skips a class whose registration gave no cookie.
    DWORD cookies[2] = {0, 0};
};

// Nothing refers to this object by name; its construction during static initialisation enters the
// classes and its destruction removes them.
const Registration registration;

} // namespace

// Import-style wrappers.
_bstr_t Field::GetName()
{
    BSTR name = nullptr;
    HRESULT hr = get_Name(&name);
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID_Field);
    // The false makes _bstr_t adopt the string instead of copying it; with a copy the BSTR from
    // get_Name would leak. GetValue adopts its VARIANT in the same way.
    return _bstr_t(name, false);
}

_variant_t Field::GetValue()
{
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = get_Value(&v);
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID_Field);
    return _variant_t(v, false);
}

long Fields::GetCount()
{
    long n = 0;
    HRESULT hr = get_Count(&n);
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID_Fields);
    return n;
}

FieldPtr Fields::GetItem(const _variant_t& index)
{
    Field* field = nullptr;
    // The _variant_t is passed as a plain VARIANT, a bitwise copy that still shares the caller's
    // string, so get_Item must not clear it.
    HRESULT hr = get_Item(index, &field);
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID_Fields);
    // Adopts the reference that get_Item created. Adding another here would keep the field, and
    // through it the recordset, alive for good.
    return FieldPtr(field, false);
}

// Failures leave as exceptions, so a returned value is always a success code. The same holds for
// the other wrappers that return an HRESULT.
HRESULT _Connection::Open(const _bstr_t& connectionString, const _bstr_t& userId, const _bstr_t& password, long options)
{
    HRESULT hr = raw_Open(connectionString.GetBSTR(), userId.GetBSTR(), password.GetBSTR(), options);
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID__Connection);
    return hr;
}

HRESULT _Connection::Close()
{
    HRESULT hr = raw_Close();
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID__Connection);
    return hr;
}

long _Connection::GetState()
{
    long state = 0;
    HRESULT hr = get_State(&state);
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID__Connection);
    return state;
}

void _Recordset::PutCursorLocation(CursorLocationEnum location)
{
    HRESULT hr = put_CursorLocation(location);
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID__Recordset);
}

CursorLocationEnum _Recordset::GetCursorLocation()
{
    CursorLocationEnum location = adUseServer;
    HRESULT hr = get_CursorLocation(&location);
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID__Recordset);
    return location;
}

HRESULT _Recordset::Open(const _variant_t& source, const _variant_t& activeConnection, CursorTypeEnum cursorType,
                         LockTypeEnum lockType, long options)
{
    HRESULT hr = raw_Open(source, activeConnection, cursorType, lockType, options);
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID__Recordset);
    return hr;
}

// True arrives as VARIANT_TRUE, which is -1: test the result against zero, not against 1.
VARIANT_BOOL _Recordset::GetEndOfFile()
{
    VARIANT_BOOL end = 0;
    HRESULT hr = get_EndOfFile(&end);
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID__Recordset);
    return end;
}

VARIANT_BOOL _Recordset::GetBOF()
{
    VARIANT_BOOL bof = 0;
    HRESULT hr = get_BOF(&bof);
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID__Recordset);
    return bof;
}

HRESULT _Recordset::MoveNext()
{
    HRESULT hr = raw_MoveNext();
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID__Recordset);
    return hr;
}

FieldsPtr _Recordset::GetFields()
{
    Fields* fields = nullptr;
    HRESULT hr = get_Fields(&fields);
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID__Recordset);
    // Adopts the collection's first reference, as GetItem does for a field.
    return FieldsPtr(fields, false);
}

long _Recordset::GetRecordCount()
{
    long n = 0;
    HRESULT hr = get_RecordCount(&n);
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID__Recordset);
    return n;
}

long _Recordset::GetState()
{
    long state = 0;
    HRESULT hr = get_State(&state);
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID__Recordset);
    return state;
}

HRESULT _Recordset::Close()
{
    HRESULT hr = raw_Close();
    if (FAILED(hr))
        _com_issue_errorex(hr, this, IID__Recordset);
    return hr;
}
