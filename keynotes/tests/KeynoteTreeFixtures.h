// KeynoteTreeFixtures.h: what the keynote window's tests share: a standard-layout keynote file
// written by the Jet fixture writer, the plug-in's DBFile setting, and a tree control's items
// read back as lines "depth|text|image|selected image" in display order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keynotes/tests/KeynoteFile.h"
#include "platform/win32/ctl_treeview.h"
#include "platform/win32/message.h"
#include "plugin/CRegVal.h"
#include "testing/TempDir.h"

namespace vt::testing {

// Writes `rows` as table KEYNOTES into dir/name; answers the file's Windows-form path.
inline std::string WriteKeynoteFile(const TempDir& dir, const std::string& name, const std::vector<KeynoteRow>& rows)
{
    EXPECT_EQ(vt::ado::fixtures::WriteJetDatabase(dir.file(name), {KeynoteTable(rows)}), "");
    return dir.windows(name);
}

// The plug-in's keynote database setting.
inline void SetKeynoteDatabase(const std::string& windowsPath)
{
    ASSERT_TRUE(CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "DBFile", windowsPath.c_str(), 0, TRUE));
}

inline void TreeLinesOf(HWND tree, HTREEITEM parent, int depth, std::vector<std::string>& out)
{
    HTREEITEM item = reinterpret_cast<HTREEITEM>(
        ::SendMessage(tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
    for (; item; item = reinterpret_cast<HTREEITEM>(
                     ::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        char text[512] = "";
        TVITEM tv;
        tv.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        tv.hItem = item;
        tv.pszText = text;
        tv.cchTextMax = sizeof text;
        ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        out.push_back(std::to_string(depth) + "|" + text + "|" + std::to_string(tv.iImage) + "|" +
                      std::to_string(tv.iSelectedImage));
        TreeLinesOf(tree, item, depth + 1, out);
    }
}

// Every item of the tree, depth first.
inline std::vector<std::string> TreeLines(HWND tree)
{
    std::vector<std::string> out;
    if (tree) TreeLinesOf(tree, nullptr, 0, out);
    return out;
}

} // namespace vt::testing
