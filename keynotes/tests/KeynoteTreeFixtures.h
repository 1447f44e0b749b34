// KeynoteTreeFixtures.h: what the keynote window's tests share: a standard-layout keynote file
// written by the Jet fixture writer, the plug-in's DBFile setting, a tree control's items read
// back as lines "depth|text|image|selected image" in display order, and a drop target that
// records the texts dropped on it with the drag path that releases there.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "keynotes/tests/KeynoteFile.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/ctl_treeview.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/globalmem.h"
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

// What a drop target window heard: how often a drag entered, and each text dropped.
struct KeynoteDropSink : vt::win32::DropTargetSink {
    std::vector<std::string> drops;
    int enters = 0;
    DROPEFFECT answer = DROPEFFECT_COPY;
    DROPEFFECT OnDragEnter(HWND, const vt::win32::DragData&, DWORD, POINT) override
    {
        ++enters;
        return answer;
    }
    DROPEFFECT OnDragOver(HWND, const vt::win32::DragData&, DWORD, POINT) override { return answer; }
    void OnDragLeave(HWND) override {}
    DROPEFFECT OnDrop(HWND, const vt::win32::DragData& data, DROPEFFECT effect, DROPEFFECT, POINT) override
    {
        HGLOBAL block = data.GetGlobalData(CF_TEXT);
        if (!block)
            return DROPEFFECT_NONE;
        drops.emplace_back(static_cast<const char*>(GlobalLock(block)), GlobalSize(block) - 1);
        GlobalUnlock(block);
        GlobalFree(block);
        return effect;
    }
};

// The pointer of the next drag: moved to the screen point, then released there.
inline void ReleaseNextDragAt(POINT screen)
{
    auto steps = std::make_shared<std::vector<vt::win32::DragStep>>(std::vector<vt::win32::DragStep>{
        {vt::win32::DragStep::Move, screen, MK_LBUTTON}, {vt::win32::DragStep::Release, screen, 0}});
    auto next = std::make_shared<size_t>(0);
    vt::win32::SetDragPath([steps, next](vt::win32::DragStep& s) {
        if (*next >= steps->size())
            return false;
        s = (*steps)[(*next)++];
        return true;
    });
}

} // namespace vt::testing
