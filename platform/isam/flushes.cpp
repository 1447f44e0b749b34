// flushes.cpp: the count of flushes to stable storage. The database library syncs its files
// (the database, its write-ahead log or rollback journal) through its file-system layer, whose
// system calls cannot be replaced one by one for a sync; so every file the engine opens goes
// through a thin layer of its own over the library's, which hands each call on unchanged and
// counts the syncs. The engine's own syncs (folders, see files.cpp) are counted where they are
// made.
#include <sqlite3.h>

#include <atomic>
#include <cstring>

#include "platform/isam/engine_state.h"

namespace vt::isam {
namespace detail {
namespace {

std::atomic<long> g_flushes{0};

// A file of the counting layer: the library's own file follows it in the same block.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int Close(sqlite3_file* f)
{
    sqlite3_file* r = Real(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    r->pMethods = nullptr;
    return rc;
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xRead(r, buf, n, off);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xWrite(r, buf, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xTruncate(r, size);
}
int Sync(sqlite3_file* f, int flags)
{
    g_flushes.fetch_add(1, std::memory_order_relaxed);
    sqlite3_file* r = Real(f);
    return r->pMethods->xSync(r, flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xFileSize(r, size);
}
int Lock(sqlite3_file* f, int level)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xLock(r, level);
}
int Unlock(sqlite3_file* f, int level)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xUnlock(r, level);
}
int CheckReservedLock(sqlite3_file* f, int* out)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xCheckReservedLock(r, out);
}
int FileControl(sqlite3_file* f, int op, void* arg)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xFileControl(r, op, arg);
}
int SectorSize(sqlite3_file* f)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xSectorSize(r);
}
int DeviceCharacteristics(sqlite3_file* f)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xDeviceCharacteristics(r);
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xShmMap(r, region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xShmLock(r, offset, n, flags);
}
void ShmBarrier(sqlite3_file* f)
{
    sqlite3_file* r = Real(f);
    r->pMethods->xShmBarrier(r);
}
int ShmUnmap(sqlite3_file* f, int deleteFlag)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xShmUnmap(r, deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xFetch(r, off, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 off, void* p)
{
    sqlite3_file* r = Real(f);
    return r->pMethods->xUnfetch(r, off, p);
}

// The methods of a file, by the version the library's file offers (1 to 3): a file offers
// exactly what the library's own does.
const sqlite3_io_methods kMethods[3] = {
    {1, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
     DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
     DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, nullptr, nullptr},
    {3, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
     DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch},
};

// One counting layer over one of the library's file-system layers.
struct Layer {
    sqlite3_vfs vfs;
    sqlite3_vfs* under = nullptr;
    bool ready = false;
};
Layer g_layers[2]; // over the library's own layer; over the long-path layer (files.cpp)

// The engine may live in a library that is unloaded (an in-process server) while the database
// library stays: the layers it registered leave the database library's list with it, else the
// next registration walks into the unloaded library's memory.
struct UnregisterAtUnload {
    ~UnregisterAtUnload()
    {
        for (Layer& layer : g_layers)
            if (layer.ready) {
                sqlite3_vfs_unregister(&layer.vfs);
                layer.ready = false;
            }
    }
} g_unregisterAtUnload;

sqlite3_vfs* Under(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    std::memset(file->real, 0, static_cast<size_t>(Under(vfs)->szOsFile));
    const int rc = Under(vfs)->xOpen(Under(vfs), name, file->real, flags, outFlags);
    const sqlite3_io_methods* m = file->real->pMethods;
    // A failed open that left no methods is closed by nobody; one that did is closed through ours.
    if (m)
        file->base.pMethods = &kMethods[m->iVersion < 1 ? 0 : (m->iVersion > 3 ? 2 : m->iVersion - 1)];
    return rc;
}
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    return Under(vfs)->xDelete(Under(vfs), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    return Under(vfs)->xAccess(Under(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out)
{
    return Under(vfs)->xFullPathname(Under(vfs), name, n, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) { return Under(vfs)->xDlOpen(Under(vfs), name); }
void DlError(sqlite3_vfs* vfs, int n, char* out) { Under(vfs)->xDlError(Under(vfs), n, out); }
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    return Under(vfs)->xDlSym(Under(vfs), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) { Under(vfs)->xDlClose(Under(vfs), handle); }
int Randomness(sqlite3_vfs* vfs, int n, char* out) { return Under(vfs)->xRandomness(Under(vfs), n, out); }
int Sleep(sqlite3_vfs* vfs, int micros) { return Under(vfs)->xSleep(Under(vfs), micros); }
int CurrentTime(sqlite3_vfs* vfs, double* out) { return Under(vfs)->xCurrentTime(Under(vfs), out); }
int GetLastError(sqlite3_vfs* vfs, int n, char* out) { return Under(vfs)->xGetLastError(Under(vfs), n, out); }
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return Under(vfs)->xCurrentTimeInt64(Under(vfs), out);
}
int SetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr p)
{
    return Under(vfs)->xSetSystemCall(Under(vfs), name, p);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs* vfs, const char* name)
{
    return Under(vfs)->xGetSystemCall(Under(vfs), name);
}
const char* NextSystemCall(sqlite3_vfs* vfs, const char* name)
{
    return Under(vfs)->xNextSystemCall(Under(vfs), name);
}

} // namespace

const char* CountingVfs(sqlite3_vfs* under, bool longPaths)
{
    Layer& layer = g_layers[longPaths ? 1 : 0];
    if (layer.ready)
        return layer.vfs.zName;
    if (!under || under->iVersion < 3)
        return nullptr;
    layer.under = under;
    sqlite3_vfs& v = layer.vfs;
    std::memset(&v, 0, sizeof v);
    v.iVersion = 3;
    v.szOsFile = static_cast<int>(sizeof(File)) + under->szOsFile;
    v.mxPathname = under->mxPathname;
    v.zName = longPaths ? "vt-isam-fd-counted" : "vt-isam-counted";
    v.pAppData = under;
    v.xOpen = Open;
    v.xDelete = Delete;
    v.xAccess = Access;
    v.xFullPathname = FullPathname;
    v.xDlOpen = DlOpen;
    v.xDlError = DlError;
    v.xDlSym = DlSym;
    v.xDlClose = DlClose;
    v.xRandomness = Randomness;
    v.xSleep = Sleep;
    v.xCurrentTime = CurrentTime;
    v.xGetLastError = GetLastError;
    v.xCurrentTimeInt64 = CurrentTimeInt64;
    v.xSetSystemCall = SetSystemCall;
    v.xGetSystemCall = GetSystemCall;
    v.xNextSystemCall = NextSystemCall;
    if (sqlite3_vfs_register(&v, 0) != SQLITE_OK)
        return nullptr;
    layer.ready = true;
    return v.zName;
}

void FlushCounted() { g_flushes.fetch_add(1, std::memory_order_relaxed); }

} // namespace detail

long FlushCount() { return detail::g_flushes.load(std::memory_order_relaxed); }

} // namespace vt::isam
