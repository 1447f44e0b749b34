// FakePlugIn.cpp: the plug-in as the keynotes application's tests need it, built under each of
// the plug-in's module names (VT_FAKE_NAME): it exports the four functions Notarbor binds
// (IsMappedItem left out with VT_FAKE_WITHOUT_MAPPING) and records every call, so a test sees
// which module was bound and what it was told.
#include <set>
#include <string>
#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::vector<std::string> g_calls;
std::set<std::string> g_unmapped;
} // namespace

// The calls so far, as "fillDragData(description|key|kind)", "setTreeButtonOn" ...
EXPORT std::vector<std::string>* FakePlugInCalls()
{
    return &g_calls;
}

// Keys IsMappedItem answers as not mapped.
EXPORT std::set<std::string>* FakePlugInUnmapped()
{
    return &g_unmapped;
}

EXPORT int fillDragData(const char* description, const char* key, int kind)
{
    g_calls.push_back(std::string("fillDragData(") + (description ? description : "(null)") + "|" +
                      (key ? key : "(null)") + "|" + std::to_string(kind) + ")");
    return kind;
}

#ifndef VT_FAKE_WITHOUT_MAPPING
// Not mapped: 0x10000, whose low 16 bits are 0 (only those count); mapped: 1.
EXPORT int IsMappedItem(const char* key)
{
    return g_unmapped.count(key ? key : "") ? 0x10000 : 1;
}
#endif

EXPORT int setTreeButtonOn()
{
    g_calls.push_back("setTreeButtonOn");
    return 0;
}

EXPORT int setTreeButtonOff()
{
    g_calls.push_back("setTreeButtonOff");
    return 0;
}
