// RecordingDispatch.h: automation objects for tests that stand where an outside server would:
// each call made on them is written to a shared log as a line, and a test's answer function
// gives the result.
//
// A log line is "<dispid>(<arg>,<arg>...)" for a method, "put <dispid>(<arg>)" for a property
// put and "get <dispid>()" for a get; texts as UTF-8, numbers in decimal, booleans as TRUE or
// FALSE, objects as "object". The answer gets the call with its arguments as logged and fills
// the result; without one (or when it answers S_OK and leaves the result empty) a method
// answers nothing. RecordingClass puts a class into the process's class table (so that
// creation by class id finds it before the registry) until it is destroyed.
#pragma once

#include "platform/com/interfaces.h"
#include "platform/com/variant.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace vt::testing {

struct RecordedCall {
    DISPID id = 0;
    WORD flags = 0;
    std::vector<std::string> args;
};

using DispatchAnswer = std::function<HRESULT(const RecordedCall& call, VARIANT* result, EXCEPINFO* excep)>;

class RecordingDispatch final : public IDispatch {
public:
    // Answers IUnknown, IDispatch and each of `iids`.
    RecordingDispatch(std::vector<IID> iids, std::vector<std::string>* log, DispatchAnswer answer = {});

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                        UINT* argErr) override;

    // Objects of this kind alive in the process.
    static int Alive();

private:
    ~RecordingDispatch();
    std::vector<IID> m_iids;
    std::vector<std::string>* m_log;
    DispatchAnswer m_answer;
    std::atomic<ULONG> m_refs{1};
};

class RecordingClass {
public:
    // Each creation of `clsid` makes what `make` answers (one reference for the creator).
    RecordingClass(REFCLSID clsid, std::function<IUnknown*()> make);
    ~RecordingClass();
    RecordingClass(const RecordingClass&) = delete;
    RecordingClass& operator=(const RecordingClass&) = delete;

private:
    struct Factory;
    Factory* m_factory = nullptr;
    DWORD m_cookie = 0;
};

// Fills an EXCEPINFO as a server's exception (for answers that fail with DISP_E_EXCEPTION).
HRESULT RaiseDispatchException(EXCEPINFO* excep, const std::string& source, const std::string& description,
                               HRESULT code);

} // namespace vt::testing
