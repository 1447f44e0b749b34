// adodb.h: the data-access objects (Connection, Recordset, Fields, Field) over Jet files,
// read only, as the system's import-style client code uses them.
//
// Objects are made with CoCreateInstance of CLSID_Connection or CLSID_Recordset (the library
// puts both classes in the process's class table when it starts: no registration step), then
// OleRun and QueryInterface for IID__Connection or IID__Recordset.
//
// Error contract: the raw methods (raw_..., get_..., put_...) answer an HRESULT and, on
// failure, leave an error record (SetErrorInfo) whose description says what failed (the file,
// the table or column, the refused SQL or connection-string key); out-pointers are untouched.
// The import-style wrappers (Open, Close, GetEndOfFile, MoveNext, GetFields, GetItem,
// GetValue ...) throw _com_error with that record. _com_error::ErrorMessage of the codes below
// gives the record's description. See README.md for what of the platform is offered.
#pragma once

#include "platform/com/comdef.h"

// Cursor locations, cursor and lock types, command types, connection options.
enum CursorLocationEnum { adUseNone = 1, adUseServer = 2, adUseClient = 3 };
enum CursorTypeEnum { adOpenUnspecified = -1, adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockTypeEnum { adLockUnspecified = -1, adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3, adLockBatchOptimistic = 4 };
enum CommandTypeEnum { adCmdUnspecified = -1, adCmdText = 1, adCmdTable = 2, adCmdStoredProc = 4, adCmdUnknown = 8 };
enum ConnectOptionEnum { adConnectUnspecified = -1, adAsyncConnect = 16 };
enum ObjectStateEnum { adStateClosed = 0, adStateOpen = 1 };

// Failures (each with an error record describing it).
#define ADO_E_INVALIDARGUMENT VT_HR(0x800A0BB9u)  // a refused connection string or argument
#define ADO_E_NOCURRENTRECORD VT_HR(0x800A0BCDu)  // a field read or a move at the end
#define ADO_E_ITEMNOTFOUND VT_HR(0x800A0CC1u)     // no field of that name
#define ADO_E_OBJECTOPEN VT_HR(0x800A0E79u)       // opening what is already open
#define ADO_E_OBJECTCLOSED VT_HR(0x800A0E78u)     // using what is closed
#define ADO_E_PROVIDERNOTFOUND VT_HR(0x800A0E7Au) // a provider other than Jet 4
#define ADO_E_INVALIDCONNECTION VT_HR(0x800A0E7Du) // a recordset opened without an open connection
#define JET_E_CANNOTOPEN VT_HR(0x80040E19u)       // the file is missing, not a Jet file, or unreadable
#define JET_E_NOTSUPPORTED VT_HR(0x80040E14u)     // SQL outside what is offered, or a syntax error
#define JET_E_NOTABLE VT_HR(0x80040E37u)          // no such table
#define JET_E_NOCOLUMN VT_HR(0x80040E10u)         // no such column
#define JET_E_TYPEMISMATCH VT_HR(0x80040E07u)     // comparing or adding values of unlike types

extern const CLSID CLSID_Connection;
extern const CLSID CLSID_Recordset;
extern const IID IID__Connection;
extern const IID IID__Recordset;
extern const IID IID_Fields;
extern const IID IID_Field;

struct Field : IDispatch {
    STDMETHOD(get_Name)(BSTR* out) PURE;
    STDMETHOD(get_Value)(VARIANT* out) PURE;
    STDMETHOD(get_Type)(long* out) PURE; // the VARTYPE of the column's values
    _bstr_t GetName();
    _variant_t GetValue();
};
_COM_SMARTPTR_TYPEDEF(Field, IID_Field);

// A field's text as the process's own UTF-8, without the BSTR (UTF-16) a VARIANT carries: the
// system's readers ask a field for it (QueryInterface with IID_FieldUtf8) and read get_Value
// where it is not offered or answers DISP_E_TYPEMISMATCH.
extern const IID IID_FieldUtf8;
struct FieldUtf8 : IUnknown {
    // A text value: S_OK with `text` and `length` seeing it in place (valid while the recordset
    // stays open). NULL: S_FALSE. A value of another kind, or a text with a NUL or bytes that
    // are not UTF-8: DISP_E_TYPEMISMATCH. Past the end or closed: as get_Value.
    STDMETHOD(GetUtf8)(const char** text, size_t* length) PURE;
};

struct Fields : IDispatch {
    STDMETHOD(get_Count)(long* out) PURE;
    // By name (any case) or by 0-based position.
    STDMETHOD(get_Item)(VARIANT index, Field** out) PURE;
    long GetCount();
    FieldPtr GetItem(const _variant_t& index);
};
_COM_SMARTPTR_TYPEDEF(Fields, IID_Fields);

struct _Connection : IDispatch {
    STDMETHOD(raw_Open)(BSTR connectionString, BSTR userId, BSTR password, long options) PURE;
    STDMETHOD(raw_Close)() PURE;
    STDMETHOD(get_State)(long* out) PURE;
    STDMETHOD(get_ConnectionString)(BSTR* out) PURE;
    HRESULT Open(const _bstr_t& connectionString, const _bstr_t& userId, const _bstr_t& password, long options);
    HRESULT Close();
    long GetState();
};
_COM_SMARTPTR_TYPEDEF(_Connection, IID__Connection);

struct _Recordset : IDispatch {
    STDMETHOD(put_CursorLocation)(CursorLocationEnum location) PURE;
    STDMETHOD(get_CursorLocation)(CursorLocationEnum* out) PURE;
    // source: the SQL text; activeConnection: the open connection as VT_DISPATCH (or VT_UNKNOWN).
    STDMETHOD(raw_Open)(VARIANT source, VARIANT activeConnection, CursorTypeEnum cursorType, LockTypeEnum lockType,
                        long options) PURE;
    STDMETHOD(get_EndOfFile)(VARIANT_BOOL* out) PURE;
    STDMETHOD(get_BOF)(VARIANT_BOOL* out) PURE;
    STDMETHOD(raw_MoveNext)() PURE;
    STDMETHOD(get_Fields)(Fields** out) PURE;
    STDMETHOD(get_RecordCount)(long* out) PURE;
    STDMETHOD(get_State)(long* out) PURE;
    STDMETHOD(raw_Close)() PURE;
    void PutCursorLocation(CursorLocationEnum location);
    CursorLocationEnum GetCursorLocation();
    HRESULT Open(const _variant_t& source, const _variant_t& activeConnection, CursorTypeEnum cursorType,
                 LockTypeEnum lockType, long options);
    VARIANT_BOOL GetEndOfFile();
    VARIANT_BOOL GetBOF();
    HRESULT MoveNext();
    FieldsPtr GetFields();
    long GetRecordCount();
    long GetState();
    HRESULT Close();
};
_COM_SMARTPTR_TYPEDEF(_Recordset, IID__Recordset);
