// rot.cpp: the running-object table, item monikers and bind contexts (see rot.h).
#include "platform/com/rot.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

// IUnknown for the small objects of this file, counted and deleted at the last Release.
template <class Interface, const IID* piid>
class Counted : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        // The pointer handed out carries a reference of its own, on top of the one the object is
        // created with.
        if (iid == IID_IUnknown || iid == *piid) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The result of the decrement is kept because the object may be gone by the time it is
        // returned.
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }
    virtual ~Counted() = default;

private:
    std::atomic<ULONG> refs_{1};
};

// Copies a name into task memory with a closing zero; the receiver frees it with CoTaskMemFree.
// Null means the allocation failed.
LPOLESTR taskCopy(const std::u16string& s)
{
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(OLECHAR)));
    if (p) {
        std::copy(s.begin(), s.end(), p);
        p[s.size()] = 0;
    }
    return p;
}

// Carries no binding options: BindToObject below ignores the context it is given.
class BindCtx final : public Counted<IBindCtx, &IID_IBindCtx> {};

class ItemMoniker;

// The name every moniker of the stand-in carries (only item monikers exist).
bool nameOf(IMoniker* m, std::u16string& out);

// One registration. The object pointer is raw, so copying or erasing an Entry does not change the
// object's count; Register and Revoke do that by hand when strong is set.
struct Entry {
    DWORD cookie;
    std::u16string name;
    IUnknown* object;
    bool strong;
};

// Maps names to live objects by a linear search over the registrations. Monikers themselves are
// not kept, only the text taken from them, so a caller may destroy its moniker as soon as Register
// returns.
class RunningObjectTable final : public IRunningObjectTable {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IRunningObjectTable) {
            *out = static_cast<IRunningObjectTable*>(this);
            // No AddRef is needed, because this object is not counted and its AddRef and Release
            // answer fixed numbers.
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The table lives as long as the process.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) override
    {
        std::u16string n;
        // A null name or a moniker of another implementation makes nameOf fail, so it is refused
        // before any reference is taken.
        if (!object || !cookie || !nameOf(name, n))
            return E_INVALIDARG;
        bool strong = (flags & ROTFLAGS_REGISTRATIONKEEPSALIVE) != 0;
        if (strong)
            object->AddRef();
        std::lock_guard<std::mutex> g(lock_);
        DWORD c = next_++;
        // A name already in the table is accepted and gets a second entry with its own cookie.
        // GetObject finds the earlier one until that is revoked.
        entries_.push_back({c, n, object, strong});
        *cookie = c;
        return S_OK;
    }
    STDMETHODIMP Revoke(DWORD cookie) override
    {
        Entry e{};
        {
            std::lock_guard<std::mutex> g(lock_);
            auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.cookie == cookie; });
            if (it == entries_.end())
                return E_INVALIDARG;
            // The entry is copied out and erased under the lock, so of two calls with the same
            // cookie only one finds it; the other gets E_INVALIDARG.
            e = *it;
            entries_.erase(it);
        }
        if (e.strong)
            e.object->Release(); // outside the lock: the object may revoke itself as it goes
        return S_OK;
    }
    STDMETHODIMP IsRunning(IMoniker* name) override
    {
        IUnknown* object = nullptr;
        HRESULT hr = GetObject(name, &object);
        // Not being registered is an answer rather than an error here, hence S_FALSE; a bad
        // moniker still comes back as E_INVALIDARG.
        if (FAILED(hr))
            return hr == MK_E_UNAVAILABLE ? S_FALSE : hr;
        // GetObject added a reference that this test does not need.
        object->Release();
        return S_OK;
    }
    STDMETHODIMP GetObject(IMoniker* name, IUnknown** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        std::u16string n;
        if (!nameOf(name, n))
            return E_INVALIDARG;
        std::lock_guard<std::mutex> g(lock_);
        for (const Entry& e : entries_) {
            if (e.name == n) {
                // The reference is taken while the lock is held. Otherwise a Revoke on another
                // thread could drop the table's reference between the search and this call.
                e.object->AddRef();
                *out = e.object;
                return S_OK;
            }
        }
        return MK_E_UNAVAILABLE;
    }
    STDMETHODIMP EnumRunning(IEnumMoniker** out) override;

private:
    std::mutex lock_;
    std::vector<Entry> entries_;
    DWORD next_ = 1;
};

RunningObjectTable& table()
{
    static RunningObjectTable t;
    return t;
}

// A name that stands for an object. It holds no pointer to that object: each bind looks the name
// up in the table again, so the result follows later registrations and revocations.
class ItemMoniker final : public Counted<IMoniker, &IID_IMoniker> {
public:
    explicit ItemMoniker(std::u16string name) : name_(std::move(name)) {}
    const std::u16string& name() const { return name_; }

    STDMETHODIMP BindToObject(IBindCtx*, IMoniker*, REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        IUnknown* object = nullptr;
        HRESULT hr = table().GetObject(this, &object);
        if (FAILED(hr))
            return hr;
        // The caller receives only the reference that QueryInterface adds for the requested
        // interface; the one from the lookup is released whether or not the query succeeds.
        hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    STDMETHODIMP IsEqual(IMoniker* other) override
    {
        std::u16string n;
        // S_FALSE is also a success code, so callers must compare with S_OK instead of using
        // SUCCEEDED.
        return nameOf(other, n) && n == name_ ? S_OK : S_FALSE;
    }
    STDMETHODIMP GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override
    {
        if (!name)
            return E_POINTER;
        *name = taskCopy(name_);
        return *name ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::u16string name_;
};

bool nameOf(IMoniker* m, std::u16string& out)
{
    // The cast gives null both for a null pointer and for any other kind of moniker, so one test
    // covers both.
    auto* item = dynamic_cast<ItemMoniker*>(m);
    if (!item)
        return false;
    out = item->name();
    return true;
}

// Walks a private copy of the names, so registrations made or revoked after EnumRunning do not
// show up. The position at_ never exceeds the number of names, which keeps the subtraction in Skip
// from wrapping.
class MonikerList final : public Counted<IEnumMoniker, &IID_IEnumMoniker> {
public:
    MonikerList(std::vector<std::u16string> names, size_t at) : names_(std::move(names)), at_(at) {}

    STDMETHODIMP Next(ULONG count, IMoniker** out, ULONG* fetched) override
    {
        // The count may be left out only when at most one moniker is asked for, since the return
        // code then tells whether it was delivered.
        if (!out || (count > 1 && !fetched))
            return E_POINTER;
        ULONG n = 0;
        // Each moniker is new and its first reference belongs to the caller. With three names, at_
        // at 2 and count 2, one moniker is delivered, fetched becomes 1 and the answer is S_FALSE.
        while (n < count && at_ < names_.size())
            out[n++] = new ItemMoniker(names_[at_++]);
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override
    {
        size_t left = names_.size() - at_;
        // Skipping past the end stops at the end: with one name left, Skip(3) moves by one and
        // answers S_FALSE.
        at_ += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        at_ = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumMoniker** out) override
    {
        if (!out)
            return E_POINTER;
        *out = new MonikerList(names_, at_);
        return S_OK;
    }

private:
    std::vector<std::u16string> names_;
    size_t at_;
};

STDMETHODIMP RunningObjectTable::EnumRunning(IEnumMoniker** out)
{
    if (!out)
        return E_POINTER;
    // Only the names are collected under the lock; the list is built after it is released. A name
    // registered twice appears twice.
    std::vector<std::u16string> names;
    {
        std::lock_guard<std::mutex> g(lock_);
        for (const Entry& e : entries_)
            names.push_back(e.name);
    }
    *out = new MonikerList(std::move(names), 0);
    return S_OK;
}

// Builds the name under which a class's active object is registered, "!" followed by the braced
// id. Registration and lookup must both use it, as names are compared character by character.
std::u16string activeName(REFCLSID clsid)
{
    std::u16string name = u"!";
    name += vt::com::Utf8ToUtf16(vt::win32::GuidToString(clsid, true));
    return name;
}

} // namespace

HRESULT GetRunningObjectTable(DWORD, IRunningObjectTable** out)
{
    if (!out)
        return E_POINTER;
    *out = &table();
    return S_OK;
}

HRESULT CreateBindCtx(DWORD, IBindCtx** out)
{
    if (!out)
        return E_POINTER;
    *out = new BindCtx;
    return S_OK;
}

HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** out)
{
    if (!out)
        return E_POINTER;
    // The two parts are joined and not remembered separately, so "!" with "a" equals a null
    // delimiter with "!a". Two null parts give an empty name.
    std::u16string name;
    if (delimiter)
        name += delimiter;
    if (item)
        name += item;
    *out = new ItemMoniker(name);
    return S_OK;
}

HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie)
{
    if (!object || !cookie)
        return E_INVALIDARG;
    // A moniker on the stack is fine because Register only reads its name; a kept reference would
    // outlive it.
    ItemMoniker name(activeName(clsid));
    // Unless the weak flag is given, the table holds a reference, and the object stays alive until
    // its cookie is revoked.
    DWORD rotFlags = (flags & ACTIVEOBJECT_WEAK) ? 0 : ROTFLAGS_REGISTRATIONKEEPSALIVE;
    return table().Register(rotFlags, object, &name, cookie);
}

HRESULT RevokeActiveObject(DWORD cookie, void*)
{
    return table().Revoke(cookie);
}

HRESULT GetActiveObject(REFCLSID clsid, void*, IUnknown** out)
{
    if (!out)
        return E_POINTER;
    ItemMoniker name(activeName(clsid));
    // Clears the output first and answers MK_E_UNAVAILABLE when no object is registered for the
    // class; on success the caller owns one reference.
    return table().GetObject(&name, out);
}
