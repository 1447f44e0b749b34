// hresult.cpp: the message table of HRESULT codes (see hresult.h).
#include "platform/com/hresult.h"
#include "platform/win32/modules.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace vt::com {
namespace {

// Keeps one process-wide store of HRESULT message texts and a separate set of codes marked as
// described. The public functions reach both through table() and hold the same mutex while they
// touch them, so lookups and registrations may come from different threads. ErrorText falls back
// to a formatted number when a code has no text. The mark and the text are independent: a code may
// have either, both or neither, and nothing here removes one once added.
struct Table {
    std::mutex lock;
    std::set<HRESULT> described;
    // Keys are the full 32-bit values, so the Win32 entries are wrapped first:
    // ERROR_FILE_NOT_FOUND, which is 2, is stored as 0x80070002.
    std::map<HRESULT, std::string> texts{
        {S_OK, "The operation completed successfully."},
        {S_FALSE, "The operation completed with a false result."},
        {E_NOTIMPL, "Not implemented."},
        {E_NOINTERFACE, "The object does not offer the interface asked for."},
        {E_POINTER, "A required pointer is null or not valid."},
        {E_ABORT, "The operation was aborted."},
        {E_FAIL, "Unspecified failure."},
        {E_UNEXPECTED, "Unexpected failure."},
        {E_ACCESSDENIED, "Access is denied."},
        {E_HANDLE, "The handle is not valid."},
        {E_OUTOFMEMORY, "Not enough memory to complete the operation."},
        {E_INVALIDARG, "One or more arguments are not valid."},
        {CLASS_E_NOAGGREGATION, "The class cannot be created as part of an aggregate."},
        {CLASS_E_CLASSNOTAVAILABLE, "The class factory does not offer the class asked for."},
        {REGDB_E_READREGDB, "The class registration could not be read from the registry."},
        {REGDB_E_WRITEREGDB, "The class registration could not be written to the registry."},
        {REGDB_E_CLASSNOTREG, "The class is not registered."},
        {SELFREG_E_TYPELIB, "The type library could not be registered."},
        {SELFREG_E_CLASS, "The class could not be registered."},
        {MK_E_UNAVAILABLE, "No running object is registered under that name."},
        {MK_E_NOOBJECT, "The object named does not exist."},
        {CO_E_NOTINITIALIZED, "COM has not been initialised on this thread."},
        {CO_E_CLASSSTRING, "The class name is not a registered ProgID or a class id."},
        {CO_E_ERRORINDLL, "The server library has no class object entry point."},
        {CO_E_SERVER_EXEC_FAILURE, "The class is served only by another program, which is not reachable."},
        {TYPE_E_LIBNOTREGISTERED, "The type library is not registered."},
        {HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), "The server library could not be loaded."},
        {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "The file or registry entry was not found."},
        {DISP_E_UNKNOWNINTERFACE, "Unknown interface."},
        {DISP_E_MEMBERNOTFOUND, "Member not found."},
        {DISP_E_PARAMNOTFOUND, "Parameter not found."},
        {DISP_E_TYPEMISMATCH, "Type mismatch."},
        {DISP_E_UNKNOWNNAME, "Unknown name."},
        {DISP_E_NONAMEDARGS, "No named arguments."},
        {DISP_E_BADVARTYPE, "Bad variable type."},
        {DISP_E_EXCEPTION, "Exception occurred."},
        {DISP_E_OVERFLOW, "Out of present range."},
        {DISP_E_BADINDEX, "Invalid index."},
        {DISP_E_UNKNOWNLCID, "Unknown language."},
        {DISP_E_BADPARAMCOUNT, "Invalid number of parameters."},
        {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional."},
    };
};

// The table is built on the first call, and the language makes that thread-safe. A static
// initialiser in another source file can therefore register its codes without depending on
// initialisation order.
Table& table()
{
    static Table t;
    return t;
}

} // namespace

std::string ErrorText(HRESULT hr)
{
    Table& t = table();
    {
        // The text is returned by value and copied before the guard unlocks, so a
        // RegisterErrorText on another thread cannot change it halfway.
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.texts.find(hr);
        if (it != t.texts.end())
            return it->second;
    }
    char buf[48];
    // The cast to DWORD comes first because a failing HRESULT is negative: where unsigned long has
    // 64 bits, widening it directly would print 0xFFFFFFFF8004FFFF instead of 0x8004FFFF.
    std::snprintf(buf, sizeof buf, "Unknown error 0x%08lX", static_cast<unsigned long>(static_cast<DWORD>(hr)));
    return buf;
}

void RegisterErrorText(HRESULT hr, const std::string& text)
{
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    // Assignment through the index replaces an existing text, including a built-in one; the last
    // registration wins.
    t.texts[hr] = text;
}

void RegisterDescribedError(HRESULT hr)
{
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    // Marking a code twice has no further effect.
    t.described.insert(hr);
}

bool IsDescribedError(HRESULT hr)
{
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    return t.described.count(hr) != 0;
}

} // namespace vt::com
