// EditorRows.h: recording rows for the bound value editors' tests: a page-value row (its
// definition and one value, both read and written; every RGC_VALUECHANGED it hears) and a
// mapping row (definition, fixed value, read-only mark; every write it is asked for).
#pragma once

#include "ui/CRGuiMapHost.h"
#include "ui/CRGuiPropHost.h"
#include "ui/tests/UiFixture.h"

#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"

#include <string>
#include <vector>

namespace vt::ui::test {

class PropRow : public TestRow, public CRGuiPropHost {
public:
    explicit PropRow(int width = 300, int height = 24) : TestRow({width}, height) {}
    CQrvPropDefn* PropDefnGet() override { return &defn; }
    CQrvPropVal* PropValGet() override { return &value; }
    CQrvPropVal* PropValWrite() override
    {
        ++writes;
        return &value;
    }
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override
    {
        if (code == RGC_VALUECHANGED) {
            changes.push_back(static_cast<int>(arg));
            return TRUE;
        }
        return TestRow::OnCommand(code, arg, data);
    }
    CQrvPropDefn defn;
    CQrvPropVal value;
    int writes = 0;
    std::vector<int> changes;
};

class MapRow : public TestRow, public CRGuiMapHost {
public:
    explicit MapRow(int width = 300, int height = 24) : TestRow({width}, height) {}
    CQrvPropDefn* PropDefnGet() override { return &defn; }
    BOOL HasFixedValue() override { return hasFixed; }
    CString GetFixedValue() override { return hasFixed ? fixed : CString(); }
    void SetFixedValue(const char* text) override
    {
        hasFixed = TRUE;
        fixed = text;
        log.push_back(std::string("fixed=") + text);
    }
    BOOL RdOnlyGet() override { return rdOnly; }
    void RdOnlySet(BOOL on) override
    {
        rdOnly = on;
        log.push_back(on ? "rdonly=1" : "rdonly=0");
    }
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override
    {
        if (code == RGC_VALUECHANGED)
            log.push_back("value-changed");
        return TestRow::OnCommand(code, arg, data);
    }
    CQrvPropDefn defn;
    BOOL hasFixed = FALSE;
    CString fixed;
    BOOL rdOnly = FALSE;
    std::vector<std::string> log;
};

// A definition's value list of these Labels.
inline void SetLabels(CQrvPropDefn& defn, const std::vector<const char*>& labels)
{
    CQrvList list;
    for (const char* l : labels)
        list.ItemAdd("", l);
    defn.ListSet(&list);
}

} // namespace vt::ui::test
