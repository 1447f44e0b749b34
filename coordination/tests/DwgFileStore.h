// DwgFileStore.h: drawing files kept in memory for the tests of operations that open a
// drawing which is not the current document: a factory made for any path reads that file's
// named data (none for a path not seen before), and its destructor stores the data back (as
// a host factory stores the file), or Store stores it at once; a path marked unwritable keeps
// what it held. Installing the store replaces the maker of OpenCadFactory
// until it goes. (testing/DrawingStore keeps entities too, but opens only the paths added.)
#pragma once

#include <map>
#include <set>
#include <string>

#include "comserver/CFactory.h"
#include "coordination/CCadFactory.h"

namespace vt::testing {

class DwgFileStore {
public:
    DwgFileStore() : previous(CadFactoryMakerSet(&Make)) { Current() = this; }
    ~DwgFileStore()
    {
        CadFactoryMakerSet(previous);
        Current() = nullptr;
    }
    DwgFileStore(const DwgFileStore&) = delete;
    DwgFileStore& operator=(const DwgFileStore&) = delete;

    // The named data of a file ("" for a key it lacks).
    std::string Get(const std::string& path, const std::string& key) const
    {
        auto f = files.find(path);
        if (f == files.end())
            return "";
        auto v = f->second.find(key);
        return v == f->second.end() ? "" : v->second;
    }
    bool Has(const std::string& path, const std::string& key) const
    {
        auto f = files.find(path);
        return f != files.end() && f->second.count(key) > 0;
    }

    std::map<std::string, std::map<std::string, std::string>> files; // path -> key -> value
    std::map<std::string, int> opened;                               // factories made per path
    std::set<std::string> unwritable; // paths whose files cannot be written (a full disk)

private:
    class StoredDrawing : public CFactory {
    public:
        explicit StoredDrawing(const char* path) : path(path ? path : "")
        {
            name = this->path.c_str();
            for (const auto& kv : Current()->files[this->path])
                CadTestPairSet(namedData, kv.first.c_str(), kv.second.c_str());
        }
        ~StoredDrawing() override { Store(); }
        // The named data into the file, but for a path the store cannot write.
        BOOL Store() override
        {
            if (!Current() || Current()->unwritable.count(path))
                return FALSE;
            auto& stored = Current()->files[path];
            stored.clear();
            for (INT_PTR i = 0; i < namedData.GetSize(); ++i)
                stored[namedData[i]->name.str()] = namedData[i]->value.str();
            return TRUE;
        }
        std::string path;
    };

    static DwgFileStore*& Current()
    {
        static DwgFileStore* current = nullptr;
        return current;
    }
    static CCadFactory* Make(const char* path)
    {
        ++Current()->opened[path ? path : ""];
        return new StoredDrawing(path);
    }

    CadFactoryMaker previous;
};

} // namespace vt::testing
