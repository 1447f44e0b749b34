// ctl_treeview_test.cpp: the tree view window: insertion (sorted, after a sibling), deletion
// notices, expansion and selection notices with refusal, hit tests, drop highlight, drags,
// keys and scrolling, and what it draws.
#include "WindowFixture.h"

#include "platform/win32/controls.h"
#include "platform/win32/imagelist.h"
#include "platform/win32/sysparams.h"
#include "testing/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

// Drives a tree view with messages and simulated mouse, wheel and key input, then checks its
// structure, its notices and its pixels. Make creates a parent and the tree inside it and must
// come first, because the helpers send their messages to `tree`. The parent's WM_NOTIFY handler
// copies what arrives into `notices` and replies with the value stored in `answers` for that code,
// which is how a test refuses an action. Tests usually clear `notices` just before the step they
// examine and pump messages after input, before they look at the outcome.
constexpr int kTreeId = 113;

// A copy of one WM_NOTIFY. The structure behind lParam belongs to the sender and need not outlive
// the message, so tests look at this copy afterwards.
struct Notice {
    UINT code = 0;
    WPARAM id = 0;
    NMTREEVIEW tv; // the tree notices' body (only the header for the others)
};

// Owns the parent window and the image list; the tree goes with its parent. The notice handler
// captures the fixture, so `notices` and `answers` must outlive the window, and as members they
// do.
class TreeViewTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Handlers()[WM_NOTIFY] = [this](HWND, WPARAM wParam, LPARAM lParam) -> LRESULT {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            Notice n;
            n.code = header->code;
            n.id = wParam;
            // The other notices do not carry an NMTREEVIEW: NM_CLICK, for one, brings just the
            // header. Copying the larger structure for them would read past what was sent. A new
            // tree notice whose body a test needs must be added to IsTreeNotice.
            if (IsTreeNotice(header->code))
                n.tv = *reinterpret_cast<NMTREEVIEW*>(lParam);
            else
                n.tv.hdr = *header;
            // Recorded before the answer is looked up, so a refused notice is in the list too.
            notices.push_back(n);
            // A code without an entry answers 0, which lets the action go on. A non-zero entry
            // refuses a TVN_SELCHANGING or TVN_ITEMEXPANDING, or tells the tree that the parent
            // has dealt with a click.
            auto answer = answers.find(header->code);
            return answer == answers.end() ? 0 : answer->second;
        };
    }
    void TearDown() override
    {
        // The window is destroyed before the image list it draws with. A test that destroys the
        // parent itself must set the pointer to null or call Make again, or the old handle would
        // be destroyed twice.
        if (parent)
            DestroyWindow(parent);
        if (images)
            ImageList_Destroy(images);
        WindowTest::TearDown();
    }
    static bool IsTreeNotice(UINT code)
    {
        return code == TVN_SELCHANGING || code == TVN_SELCHANGED || code == TVN_ITEMEXPANDING ||
               code == TVN_ITEMEXPANDED || code == TVN_BEGINDRAG || code == TVN_BEGINRDRAG ||
               code == TVN_DELETEITEM;
    }

    // Overwrites `parent` and `tree` without destroying the old ones, so a test that calls it
    // again destroys the earlier parent first. The default client area of 200 by 160 is what the
    // hit tests and row counts rely on.
    HWND Make(DWORD styles = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, int cx = 200, int cy = 160)
    {
        parent = TopLevel(0, 0, 260, 220);
        tree = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | styles, 10, 10, cx, cy, parent,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(kTreeId)), nullptr, nullptr);
        return tree;
    }
    // Answers null when the tree refuses the insertion. `after` takes a sibling's handle or one of
    // TVI_FIRST, TVI_LAST and TVI_SORT.
    HTREEITEM Insert(const char* text, HTREEITEM under = TVI_ROOT, HTREEITEM after = TVI_LAST, LPARAM data = 0,
                     int image = 0, int selected = 0)
    {
        TVINSERTSTRUCT is;
        is.hParent = under;
        is.hInsertAfter = after;
        is.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        // The field is not const because the same structure also receives text in TVM_GETITEM.
        is.item.pszText = const_cast<char*>(text);
        is.item.lParam = data;
        is.item.iImage = image;
        is.item.iSelectedImage = selected;
        return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
    }
    // Relations such as TVGN_ROOT and TVGN_CARET need no starting item, hence the null default.
    HTREEITEM Next(UINT relation, HTREEITEM item = nullptr)
    {
        return reinterpret_cast<HTREEITEM>(
            SendMessage(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    }
    // Answers "?" when the tree does not accept the handle, so a bad item cannot pass for one with
    // empty text. Text longer than 63 characters is cut.
    std::string Text(HTREEITEM item)
    {
        char buffer[64] = {};
        TVITEM it;
        it.mask = TVIF_TEXT;
        it.hItem = item;
        it.pszText = buffer;
        it.cchTextMax = sizeof buffer;
        return SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)) ? buffer : "?";
    }
    // Walks from the first child through the next siblings and joins their texts with commas, as
    // in "a,B,c". A null `under` lists the top-level items.
    std::string Children(HTREEITEM under)
    {
        std::string out;
        for (HTREEITEM c = Next(TVGN_CHILD, under); c; c = Next(TVGN_NEXT, c)) {
            if (!out.empty())
                out += ',';
            out += Text(c);
        }
        return out;
    }
    UINT State(HTREEITEM item)
    {
        TVITEM it;
        it.mask = TVIF_STATE;
        it.hItem = item;
        // Asks for the low 16 state bits; callers mask out the ones they check.
        it.stateMask = 0xFFFF;
        SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
        return it.state;
    }
    // The rectangle is both input and output: the message expects the item handle in its first
    // bytes and then writes the bounds over it. The handle is copied with memcpy because it is
    // wider than one field on 64-bit builds. The item must be in view of an open branch, since a
    // hidden one answers FALSE and fails the check.
    RECT ItemRect(HTREEITEM item, bool textOnly = true)
    {
        RECT r;
        std::memcpy(static_cast<void*>(&r), &item, sizeof item);
        EXPECT_TRUE(SendMessage(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r)));
        return r;
    }
    // The middle of the label's text, not of the whole row, so a click here lands on the label and
    // not on the button or icon.
    POINT Centre(HTREEITEM item)
    {
        RECT r = ItemRect(item);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Sends a whole click, press and release, at a point in the tree's client area. For a right
    // click both messages have to be passed.
    void Click(int x, int y, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP)
    {
        test::MouseInput(tree, down, x, y);
        test::MouseInput(tree, up, x, y);
        test::PumpMessages();
        test::AdvanceClock(1000); // the next press is no double click
    }
    // The codes in order of arrival. Comparing this list with an expected one also proves that no
    // other notice came in between.
    std::vector<UINT> Codes()
    {
        std::vector<UINT> out;
        for (const Notice& n : notices)
            out.push_back(n.code);
        return out;
    }
    // The recorded notices with one code, in order, for tests that do not care what else arrived.
    std::vector<Notice> Of(UINT code)
    {
        std::vector<Notice> out;
        for (const Notice& n : notices)
            if (n.code == code)
                out.push_back(n);
        return out;
    }
    // A 16 x 16 image list of four flat squares (red, green, blue, yellow) on a white mask colour.
    HIMAGELIST MakeImages()
    {
        // Written as 0xRRGGBB, the layout of a 32-bit bitmap. RGB() keeps red in the low byte
        // instead, so a test that reads the first square back compares it with RGB(0xD0, 0x20,
        // 0x20).
        const uint32_t colours[] = {0xD02020, 0x20A020, 0x2040D0, 0xE0C000};
        std::vector<uint32_t> bits(64 * 16, 0xFFFFFF);
        // Fills a 12 by 12 square in each 16-pixel cell and leaves a white margin of 2. The four
        // cells lie side by side in a strip 64 wide, so pixel (2, 2) of image 1 is at index 2 * 64
        // + 16 + 2 = 146.
        for (int i = 0; i < 4; ++i)
            for (int y = 2; y < 14; ++y)
                for (int x = 2; x < 14; ++x)
                    bits[static_cast<size_t>(y * 64 + i * 16 + x)] = colours[i];
        HBITMAP bitmap = CreateBitmap(64, 16, 1, 32, bits.data());
        images = ImageList_Create(16, 16, ILC_MASK, 4, 4);
        // White becomes the transparent part. The list keeps its own copy of the pixels, so the
        // bitmap can be deleted straight away.
        ImageList_AddMasked(images, bitmap, RGB(255, 255, 255));
        DeleteObject(bitmap);
        return images;
    }

    HWND parent = nullptr;
    HWND tree = nullptr;
    // Set by MakeImages and destroyed in TearDown. A second call in one test would lose the first
    // list.
    HIMAGELIST images = nullptr;
    std::vector<Notice> notices;
    // Reply by notice code. An entry stays in force until the test removes it.
    std::map<UINT, LRESULT> answers;
};

TEST_F(TreeViewTest, TheClassIsRegisteredAndWantsArrowsAndCharacters)
{
    ASSERT_NE(Make(), nullptr);
    char name[32] = {};
    GetClassName(tree, name, sizeof name);
    EXPECT_STREQ(name, "SysTreeView32");
    // These flags tell a dialog to leave arrow keys and characters to the tree instead of using
    // them to move between controls.
    EXPECT_EQ(SendMessage(tree, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(TreeViewTest, SortedInsertionFindsItsPlaceWithoutCaseAndAfterASiblingGoesRightAfterIt)
{
    Make();
    HTREEITEM division = Insert("Division 08");
    HTREEITEM other = Insert("Division 09");
    // The cases run on one growing list, so `want` includes what the earlier rows inserted and
    // their order must not change.
    struct Case {
        const char* id;
        const char* text;
        int where; // 0 sorted, 1 last, 2 first, 3 after the child named "delta"
        const char* want;
    };
    const Case cases[] = {
        {"sorted among sorted children", "Charlie", 0, "alpha,Charlie,delta"},
        {"without case: a lower-case b before upper-case C", "bravo", 0, "alpha,bravo,Charlie,delta"},
        {"an equal text goes after its equal", "CHARLIE", 0, "alpha,bravo,Charlie,CHARLIE,delta"},
        {"greater than all goes last", "Zulu", 0, "alpha,bravo,Charlie,CHARLIE,delta,Zulu"},
        {"after a sibling", "echo", 3, "alpha,bravo,Charlie,CHARLIE,delta,echo,Zulu"},
        {"first", "Aa-first", 2, "Aa-first,alpha,bravo,Charlie,CHARLIE,delta,echo,Zulu"},
        {"last", "0-last", 1, "Aa-first,alpha,bravo,Charlie,CHARLIE,delta,echo,Zulu,0-last"},
    };
    // Two sorted children to start from; the loop compares later texts with these.
    Insert("alpha", division, TVI_SORT);
    HTREEITEM delta = Insert("delta", division, TVI_SORT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HTREEITEM after = c.where == 0 ? TVI_SORT : c.where == 1 ? TVI_LAST : c.where == 2 ? TVI_FIRST : delta;
        ASSERT_NE(Insert(c.text, division, after), nullptr);
        EXPECT_EQ(Children(division), c.want);
    }
    EXPECT_EQ(Children(nullptr), "Division 08,Division 09");
    // A sibling that belongs to another parent, or a parent that is not an item, is refused.
    EXPECT_EQ(Insert("x", other, delta), nullptr);
    EXPECT_EQ(Insert("x", reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(0x5)), TVI_LAST), nullptr);
    // Two divisions, the two starting children and the seven from the table make 11, so the two
    // refused insertions left nothing behind.
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 11);
}

TEST_F(TreeViewTest, ItemFieldsAreReadAndWrittenByMask)
{
    Make();
    HTREEITEM a = Insert("A long text", TVI_ROOT, TVI_LAST, 77, 2, 3);
    HTREEITEM child = Insert("child", a);
    // Deliberately shorter than the item's text, to see it cut.
    char small[5] = {};
    TVITEM it;
    it.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    it.hItem = a;
    it.pszText = small;
    it.cchTextMax = sizeof small;
    ASSERT_TRUE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_STREQ(small, "A lo"); // cut to the buffer, with its zero
    EXPECT_EQ(it.iImage, 2);
    EXPECT_EQ(it.iSelectedImage, 3);
    EXPECT_EQ(it.lParam, 77);
    EXPECT_EQ(it.cChildren, 1);

    TVITEM set;
    set.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT;
    set.hItem = child;
    set.iImage = 2;
    set.iSelectedImage = 3;
    set.state = TVIS_BOLD | INDEXTOSTATEIMAGEMASK(1);
    // The mask names the state bits to write. INDEXTOSTATEIMAGEMASK(1) puts the image number in
    // bits 12 to 15, giving 0x1000 beside the bold bit.
    set.stateMask = TVIS_BOLD | TVIS_STATEIMAGEMASK;
    set.lParam = 99;
    set.pszText = const_cast<char*>("renamed");
    ASSERT_TRUE(SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)));
    TVITEM got;
    got.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM | TVIF_CHILDREN;
    got.hItem = child;
    got.stateMask = TVIS_BOLD | TVIS_STATEIMAGEMASK;
    ASSERT_TRUE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.iImage, 2);
    EXPECT_EQ(got.iSelectedImage, 3);
    EXPECT_EQ(got.lParam, 99);
    EXPECT_EQ(got.state, TVIS_BOLD | INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(got.cChildren, 0);
    EXPECT_EQ(Text(child), "renamed");

    // A child count set by the caller shows a button before any child exists.
    TVITEM children;
    children.mask = TVIF_CHILDREN;
    children.hItem = child;
    children.cChildren = 1;
    SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&children));
    // The child's row must be showing before it has a rectangle or can be hit.
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a));
    TVHITTESTINFO hit;
    RECT r = ItemRect(child);
    const int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
    // Without an image list the label follows the button column directly, so half an indent left
    // of the label is the middle of the button.
    hit.pt = {r.left - indent / 2, (r.top + r.bottom) / 2};
    SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    EXPECT_EQ(hit.flags, TVHT_ONITEMBUTTON);

    // A value that was never an item. The tree has to recognise that and answer FALSE, for reading
    // and for writing.
    it.hItem = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(0x5));
    EXPECT_FALSE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
    set.hItem = it.hItem;
    EXPECT_FALSE(SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)));
}

TEST_F(TreeViewTest, SortingIndentAndRowHeightAreSetByMessage)
{
    Make();
    HTREEITEM top = Insert("top");
    Insert("c", top);
    Insert("B", top);
    Insert("a", top);
    HTREEITEM z = Insert("Zed");
    Insert("y", z);
    Insert("x", z);
    // FALSE sorts just the direct children of `top`. The check on "Zed" shows that other branches
    // keep the order of insertion.
    ASSERT_TRUE(SendMessage(tree, TVM_SORTCHILDREN, FALSE, reinterpret_cast<LPARAM>(top)));
    EXPECT_EQ(Children(top), "a,B,c");
    EXPECT_EQ(Children(z), "y,x");
    // TRUE goes down through the levels, so sorting from the root also turns "y,x" into "x,y".
    ASSERT_TRUE(SendMessage(tree, TVM_SORTCHILDREN, TRUE, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(Children(z), "x,y");

    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(top));
    const int height = static_cast<int>(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0));
    HTREEITEM first = Next(TVGN_CHILD, top);
    RECT before = ItemRect(first);
    SendMessage(tree, TVM_SETINDENT, 30, 0);
    EXPECT_EQ(SendMessage(tree, TVM_GETINDENT, 0, 0), 30);
    EXPECT_EQ(ItemRect(first).left, 2 * 30); // one column for the root's lines, one for the level
    EXPECT_NE(ItemRect(first).left, before.left);
    // The request is for 25 and the tree uses 24, while the answer is the height in force before
    // the call.
    EXPECT_EQ(SendMessage(tree, TVM_SETITEMHEIGHT, 25, 0), height); // answers the old height
    EXPECT_EQ(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0), 24);       // made even
    EXPECT_EQ(ItemRect(first).top, 24);
    // Whole rows only: 160 / 24 gives 6, with 16 pixels left over.
    EXPECT_EQ(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0), 160 / 24);
    SendMessage(tree, TVM_SETITEMHEIGHT, static_cast<WPARAM>(-1), 0); // back to the font's
    EXPECT_EQ(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0), height);

    // A bigger font makes taller rows; WM_GETFONT gives it back.
    HFONT big = CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SendMessage(tree, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    EXPECT_EQ(SendMessage(tree, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(big));
    EXPECT_GT(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0), 24);
    // The tree still uses the font, so the window goes before the font is deleted. The pointer is
    // cleared so that TearDown does not destroy it again.
    DestroyWindow(parent);
    parent = nullptr;
    DeleteObject(big);
}

TEST_F(TreeViewTest, DeletingAllSendsOneNoticeWithItsLParamPerItemChildrenFirst)
{
    Make();
    HTREEITEM a = Insert("a", TVI_ROOT, TVI_LAST, 1);
    HTREEITEM a1 = Insert("a1", a, TVI_LAST, 2);
    Insert("a1x", a1, TVI_LAST, 3);
    Insert("b", TVI_ROOT, TVI_LAST, 4);
    Insert("a2", a, TVI_LAST, 5);
    // Puts the caret inside the part that is about to go, so that clearing the tree must also
    // clear the caret.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a1));
    notices.clear();
    // TVI_ROOT stands for the whole tree here, not for a single item.
    ASSERT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    std::vector<Notice> deleted = Of(TVN_DELETEITEM);
    ASSERT_EQ(deleted.size(), 5u);
    std::vector<LPARAM> order;
    for (const Notice& n : deleted) {
        EXPECT_EQ(n.id, static_cast<WPARAM>(kTreeId));
        EXPECT_EQ(n.tv.hdr.hwndFrom, tree);
        EXPECT_NE(n.tv.itemOld.hItem, nullptr);
        EXPECT_EQ(n.tv.itemOld.mask, TVIF_HANDLE | TVIF_PARAM);
        order.push_back(n.tv.itemOld.lParam);
    }
    // An item is reported after its children: a1x (3), a1 (2), a2 (5), then their parent a (1),
    // and last b (4). A receiver that frees data through lParam can therefore still use the
    // parent's data while it handles a child.
    EXPECT_EQ(order, (std::vector<LPARAM>{3, 2, 5, 1, 4}));
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Next(TVGN_ROOT), nullptr);
    EXPECT_EQ(Next(TVGN_CARET), nullptr);
}

TEST_F(TreeViewTest, DeletingTheSelectedSubtreeMovesTheCaretToTheNextSibling)
{
    Make();
    HTREEITEM a = Insert("a", TVI_ROOT, TVI_LAST, 1);
    HTREEITEM a1 = Insert("a1", a, TVI_LAST, 2);
    HTREEITEM b = Insert("b", TVI_ROOT, TVI_LAST, 3);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a1));
    notices.clear();
    ASSERT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
    // The caret moves before anything is deleted, so the selection notices can still name a live
    // old item. The two deletions follow, child a1 first and then a.
    EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED, TVN_DELETEITEM, TVN_DELETEITEM}));
    EXPECT_EQ(Of(TVN_SELCHANGED)[0].tv.itemNew.hItem, b);
    // Neither mouse nor keyboard caused this change, so the action is TVC_UNKNOWN.
    EXPECT_EQ(Of(TVN_SELCHANGED)[0].tv.action, TVC_UNKNOWN);
    EXPECT_EQ(Of(TVN_DELETEITEM)[0].tv.itemOld.lParam, 2);
    EXPECT_EQ(Of(TVN_DELETEITEM)[1].tv.itemOld.lParam, 1);
    EXPECT_EQ(Next(TVGN_CARET), b);
    EXPECT_FALSE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a1))); // gone already
}

TEST_F(TreeViewTest, ExpandingNotifiesBeforeAndAfterAndARefusalKeepsTheItemAsItWas)
{
    Make();
    HTREEITEM a = Insert("a", TVI_ROOT, TVI_LAST, 10);
    Insert("a1", a);
    HTREEITEM leaf = Insert("leaf");

    answers[TVN_ITEMEXPANDING] = 1;
    EXPECT_FALSE(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a)));
    EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDING}));
    // A refused expansion must not set the expanded-once bit either. That bit silences later
    // messages, so the next attempt would otherwise go through without asking.
    EXPECT_EQ(State(a) & (TVIS_EXPANDED | TVIS_EXPANDEDONCE), 0u);

    answers.clear();
    notices.clear();
    EXPECT_TRUE(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a)));
    ASSERT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    EXPECT_EQ(notices[0].tv.action, static_cast<UINT>(TVE_EXPAND));
    EXPECT_EQ(notices[0].tv.itemNew.hItem, a);
    EXPECT_EQ(notices[0].tv.itemNew.lParam, 10);
    // The two notices carry the state as it was at that moment, so the expanded bit is clear in
    // the first and set in the second.
    EXPECT_EQ(notices[0].tv.itemNew.state & TVIS_EXPANDED, 0u); // before
    EXPECT_NE(notices[1].tv.itemNew.state & TVIS_EXPANDED, 0u); // after
    EXPECT_EQ(State(a) & (TVIS_EXPANDED | TVIS_EXPANDEDONCE), TVIS_EXPANDED | TVIS_EXPANDEDONCE);

    // Once expanded, the message changes the item without a word; nothing to do answers FALSE.
    notices.clear();
    // The item is open already, so nothing changes and the answer is FALSE. The leaf below answers
    // FALSE as well, because it has no children to show.
    EXPECT_FALSE(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a)));
    EXPECT_TRUE(SendMessage(tree, TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(a)));
    EXPECT_EQ(State(a) & TVIS_EXPANDED, 0u);
    EXPECT_FALSE(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(leaf)));
    EXPECT_TRUE(notices.empty());

    // The user always asks: a click on the button, refused and then allowed; the keys.
    SetFocus(tree);
    notices.clear();
    RECT r = ItemRect(a);
    // Half an indent left of the label is the middle of the button column. The hit test that
    // follows confirms this before the clicks depend on it.
    const int buttonX = r.left - static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0)) / 2;
    const int y = (r.top + r.bottom) / 2;
    TVHITTESTINFO hit;
    hit.pt = {buttonX, y};
    ASSERT_EQ(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), reinterpret_cast<LRESULT>(a));
    ASSERT_EQ(hit.flags, TVHT_ONITEMBUTTON);
    answers[TVN_ITEMEXPANDING] = 1;
    Click(buttonX, y);
    // Nothing but the question arrives: a click on the button sends no NM_CLICK and does not touch
    // the selection.
    EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDING}));
    EXPECT_EQ(State(a) & TVIS_EXPANDED, 0u);
    answers.clear();
    notices.clear();
    Click(buttonX, y);
    EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    EXPECT_NE(State(a) & TVIS_EXPANDED, 0u);

    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
    notices.clear();
    // Left on an open item closes it. The item has been expanded before, yet the notice is sent,
    // because this comes from the user and not from a message.
    test::KeyInput(VK_LEFT, true);
    test::KeyInput(VK_LEFT, false);
    test::PumpMessages();
    EXPECT_EQ(Of(TVN_ITEMEXPANDING).size(), 1u);
    EXPECT_EQ(Of(TVN_ITEMEXPANDING)[0].tv.action, static_cast<UINT>(TVE_COLLAPSE));
    EXPECT_EQ(State(a) & TVIS_EXPANDED, 0u);
}

TEST_F(TreeViewTest, CollapsingOverTheCaretMovesItToTheCollapsedItem)
{
    Make();
    HTREEITEM a = Insert("a");
    HTREEITEM a1 = Insert("a1", a);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a1)); // opens `a`
    EXPECT_NE(State(a) & TVIS_EXPANDED, 0u);
    notices.clear();
    SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(a));
    // A caret must not stay on a row that is no longer shown, so it climbs from a1 to the item
    // being closed, with the usual selection notice.
    EXPECT_EQ(Next(TVGN_CARET), a);
    ASSERT_EQ(Of(TVN_SELCHANGED).size(), 1u);
    EXPECT_EQ(Of(TVN_SELCHANGED)[0].tv.itemOld.hItem, a1);
}

TEST_F(TreeViewTest, SelectionNotifiesWithTheActionAndARefusalKeepsTheCaret)
{
    Make();
    HTREEITEM a = Insert("alpha", TVI_ROOT, TVI_LAST, 1);
    HTREEITEM b = Insert("bravo", TVI_ROOT, TVI_LAST, 2);
    HTREEITEM c = Insert("charlie", TVI_ROOT, TVI_LAST, 3);
    SetFocus(tree);
    // The rows form a chain: `from` is the caret left by the row before. A refused row leaves it
    // unchanged, so "click" starts at a and not at b.
    struct Case {
        const char* id;
        int how; // 0 message, 1 click on the label, 2 key down, 3 key up, 4 typed letter
        HTREEITEM from, to;
        UINT action;
        bool refuse;
    };
    const Case cases[] = {
        {"message", 0, nullptr, a, TVC_UNKNOWN, false},
        {"message refused", 0, a, b, TVC_UNKNOWN, true},
        {"click", 1, a, c, TVC_BYMOUSE, false},
        {"click refused", 1, c, a, TVC_BYMOUSE, true},
        {"down key refused", 2, c, c, TVC_BYKEYBOARD, true}, // the last row: nowhere to go
        {"up key", 3, c, b, TVC_BYKEYBOARD, false},
        {"typed letter", 4, b, c, TVC_BYKEYBOARD, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        notices.clear();
        answers.clear();
        // Refusal goes through TVN_SELCHANGING, the question asked before the caret moves;
        // TVN_SELCHANGED comes after the fact.
        if (k.refuse)
            answers[TVN_SELCHANGING] = 1;
        if (k.how == 0) {
            EXPECT_EQ(SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(k.to)),
                      k.refuse ? FALSE : TRUE);
        } else if (k.how == 1) {
            POINT p = Centre(k.to);
            Click(p.x, p.y);
        } else if (k.how == 4) {
            test::CharInput('c');
            test::PumpMessages();
        } else {
            test::KeyInput(k.how == 2 ? VK_DOWN : VK_UP, true);
            test::KeyInput(k.how == 2 ? VK_DOWN : VK_UP, false);
            test::PumpMessages();
        }
        // With equal ends there is no change to ask about, so no TVN_SELCHANGING may be sent and
        // the refusal is not used. This is the down key on the last row.
        const bool moves = k.from != k.to;
        std::vector<Notice> changing = Of(TVN_SELCHANGING), changed = Of(TVN_SELCHANGED);
        if (!moves) {
            EXPECT_TRUE(changing.empty());
            EXPECT_EQ(Next(TVGN_CARET), k.from);
            continue;
        }
        ASSERT_EQ(changing.size(), 1u);
        EXPECT_EQ(changing[0].tv.action, k.action);
        EXPECT_EQ(changing[0].tv.itemOld.hItem, k.from);
        EXPECT_EQ(changing[0].tv.itemNew.hItem, k.to);
        // The items were inserted with lParam 1, 2 and 3, so the notice can be matched with its
        // target by data as well as by handle.
        EXPECT_EQ(changing[0].tv.itemNew.lParam, static_cast<LPARAM>(k.to == a ? 1 : k.to == b ? 2 : 3));
        if (k.refuse) {
            EXPECT_TRUE(changed.empty());
            EXPECT_EQ(Next(TVGN_CARET), k.from);
        } else {
            ASSERT_EQ(changed.size(), 1u);
            EXPECT_EQ(changed[0].tv.action, k.action);
            EXPECT_EQ(changed[0].tv.itemNew.hItem, k.to);
            EXPECT_NE(changed[0].tv.itemNew.state & TVIS_SELECTED, 0u);
            EXPECT_EQ(Next(TVGN_CARET), k.to);
            EXPECT_NE(State(k.to) & TVIS_SELECTED, 0u);
        }
        if (k.how == 1) { // the click notice comes first and may stop the selection
            EXPECT_EQ(notices.front().code, NM_CLICK);
        }
    }
    // A click notice answered non-zero keeps the selection where it was.
    answers.clear();
    // The caret is on c after the last row of the table, so a click on a would move it if the
    // answer were ignored.
    answers[NM_CLICK] = 1;
    notices.clear();
    POINT p = Centre(a);
    Click(p.x, p.y);
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_CLICK}));
    EXPECT_EQ(Next(TVGN_CARET), c);
}

TEST_F(TreeViewTest, HitTestsNameThePartOfTheRowUnderThePoint)
{
    Make();
    // With an image list a row has a 16-pixel icon just left of its label, so the point 8 pixels
    // left of the label hits it.
    SendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(MakeImages()));
    HTREEITEM a = Insert("Division", TVI_ROOT, TVI_LAST, 0, 0, 0);
    HTREEITEM a1 = Insert("Section", a, TVI_LAST, 0, 1, 1);
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a));
    const int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
    const int height = static_cast<int>(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0));
    RECT label = ItemRect(a1);
    const int y = (label.top + label.bottom) / 2;
    EXPECT_EQ(label.top, height); // the second row
    struct Case {
        const char* id;
        int x, y;
        UINT flags;
        HTREEITEM item;
    };
    // The client area is 200 by 160, so x = 200 and y = 160 are the first points outside it, and
    // -1 lies just beyond the left and top edges. There are two rows, so 3 * height is inside the
    // window but below the last item. Outside points combine one flag for each direction.
    const Case cases[] = {
        {"label", label.left + 3, y, TVHT_ONITEMLABEL, a1},
        {"icon", label.left - 8, y, TVHT_ONITEMICON, a1},
        {"right of the label", label.right + 2, y, TVHT_ONITEMRIGHT, a1},
        {"indent of a child", 2, y, TVHT_ONITEMINDENT, a1},
        {"button of the parent", indent / 2, height / 2, TVHT_ONITEMBUTTON, a},
        {"below the last item", 20, 3 * height, TVHT_NOWHERE, nullptr},
        {"above", 20, -1, TVHT_ABOVE, nullptr},
        {"below", 20, 160, TVHT_BELOW, nullptr},
        {"left and above", -1, -1, TVHT_TOLEFT | TVHT_ABOVE, nullptr},
        {"right", 200, 5, TVHT_TORIGHT, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TVHITTESTINFO hit;
        hit.pt = {c.x, c.y};
        auto answer = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        EXPECT_EQ(hit.flags, c.flags);
        EXPECT_EQ(hit.hItem, c.item);
        EXPECT_EQ(answer, c.item);
    }
    // The whole row runs across the body; a hidden item has no rectangle.
    RECT row = ItemRect(a1, false);
    EXPECT_EQ(row.left, 0);
    EXPECT_EQ(row.right, 200);
    SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(a));
    RECT hidden;
    // Filled in by hand because ItemRect would report a failure when the message answers FALSE,
    // and that is the expected answer here.
    std::memcpy(static_cast<void*>(&hidden), &a1, sizeof a1);
    EXPECT_FALSE(SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&hidden)));
}

TEST_F(TreeViewTest, NextItemFollowsEveryRelation)
{
    Make();
    HTREEITEM a = Insert("a");
    HTREEITEM a1 = Insert("a1", a);
    HTREEITEM a2 = Insert("a2", a);
    HTREEITEM b = Insert("b");
    HTREEITEM b1 = Insert("b1", b);
    // Opens a and leaves b closed. The rows shown are a, a1, a2 and b, while b1 exists but has no
    // row, and the visible relations depend on this.
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a));
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a2));
    SendMessage(tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(b));
    struct Case {
        const char* id;
        UINT relation;
        HTREEITEM from, want;
    };
    const Case cases[] = {
        {"root", TVGN_ROOT, nullptr, a},
        {"next", TVGN_NEXT, a1, a2},
        {"next of the last", TVGN_NEXT, a2, nullptr},
        {"previous", TVGN_PREVIOUS, a2, a1},
        {"previous of the first", TVGN_PREVIOUS, a, nullptr},
        {"parent", TVGN_PARENT, a1, a},
        {"parent of the top", TVGN_PARENT, a, nullptr},
        {"child", TVGN_CHILD, a, a1},
        {"child of the root", TVGN_CHILD, nullptr, a},
        {"first visible", TVGN_FIRSTVISIBLE, nullptr, a},
        {"next visible into the children", TVGN_NEXTVISIBLE, a, a1},
        {"next visible out of them", TVGN_NEXTVISIBLE, a2, b},
        {"next visible skips a collapsed subtree", TVGN_NEXTVISIBLE, b, nullptr},
        {"previous visible", TVGN_PREVIOUSVISIBLE, b, a2},
        {"not visible has no next visible", TVGN_NEXTVISIBLE, b1, nullptr},
        {"last visible", TVGN_LASTVISIBLE, nullptr, b},
        {"caret", TVGN_CARET, nullptr, a2},
        {"drop highlight", TVGN_DROPHILITE, nullptr, b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Next(c.relation, c.from), c.want);
    }
}

TEST_F(TreeViewTest, DropHighlightIsSetDrawnAsTheSelectionAndCleared)
{
    Make();
    HTREEITEM a = Insert("alpha");
    HTREEITEM b = Insert("bravo");
    SetFocus(tree);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
    notices.clear();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), window = GetSysColor(COLOR_WINDOW);
    // Pumps first so that waiting repaints are done, then reads a pixel near the label's top left
    // corner, where the background shows and not the letters.
    auto labelColour = [&](HTREEITEM item) {
        test::PumpMessages();
        RECT r = ItemRect(item);
        return GetWindowPixel(tree, r.left + 1, r.top + 2);
    };
    EXPECT_EQ(labelColour(a), highlight);
    EXPECT_EQ(labelColour(b), window);

    ASSERT_TRUE(SendMessage(tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(b)));
    EXPECT_EQ(Next(TVGN_DROPHILITE), b);
    EXPECT_NE(State(b) & TVIS_DROPHILITED, 0u);
    EXPECT_EQ(labelColour(b), highlight);
    EXPECT_EQ(labelColour(a), window); // one highlight at a time: the drop target's
    EXPECT_EQ(Next(TVGN_CARET), a);     // the caret stays
    EXPECT_TRUE(notices.empty() || Of(TVN_SELCHANGING).empty());

    ASSERT_TRUE(SendMessage(tree, TVM_SELECTITEM, TVGN_DROPHILITE, 0));
    EXPECT_EQ(Next(TVGN_DROPHILITE), nullptr);
    EXPECT_EQ(State(b) & TVIS_DROPHILITED, 0u);
    EXPECT_EQ(labelColour(b), window);
    // Clearing the drop target gives the highlight back to the caret's item, which had stayed
    // selected all along.
    EXPECT_EQ(labelColour(a), highlight);
}

TEST_F(TreeViewTest, SelectionIsGreyOrHiddenWithoutFocusAsTheStyleSays)
{
    struct Case {
        const char* id;
        DWORD style;
        bool focus;
        int colour; // system colour of the selected label's background
    };
    const Case cases[] = {
        {"focused", 0, true, COLOR_HIGHLIGHT},
        {"unfocused", 0, false, COLOR_WINDOW},
        {"unfocused, shown always", TVS_SHOWSELALWAYS, false, COLOR_BTNFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The style is given at creation, so a new parent and tree are made for each case and
        // destroyed at the end of the loop.
        Make(c.style);
        HTREEITEM a = Insert("alpha");
        SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
        // Focus is set after the selection, so the repaint has to follow the change of focus.
        SetFocus(c.focus ? tree : parent);
        test::PumpMessages();
        RECT r = ItemRect(a);
        EXPECT_EQ(GetWindowPixel(tree, r.left + 1, r.top + 2), GetSysColor(c.colour));
        DestroyWindow(parent);
        parent = nullptr;
    }
}

TEST_F(TreeViewTest, AMouseDragFromAnItemBeginsADragWithoutSelecting)
{
    Make();
    HTREEITEM a = Insert("alpha", TVI_ROOT, TVI_LAST, 1);
    HTREEITEM b = Insert("bravo", TVI_ROOT, TVI_LAST, 2);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
    notices.clear();
    POINT p = Centre(b);
    test::MouseInput(tree, WM_LBUTTONDOWN, p.x, p.y);
    test::MouseInput(tree, WM_MOUSEMOVE, p.x + 1, p.y); // inside the drag box: still a click
    test::PumpMessages();
    EXPECT_TRUE(Of(TVN_BEGINDRAG).empty());
    // This is 8 pixels from the press and leaves the drag box, so the drag begins here and not at
    // the press.
    test::MouseInput(tree, WM_MOUSEMOVE, p.x + 8, p.y + 3);
    test::PumpMessages();
    std::vector<Notice> drags = Of(TVN_BEGINDRAG);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].tv.itemNew.hItem, b);
    EXPECT_EQ(drags[0].tv.itemNew.lParam, 2);
    // ptDrag is where the button went down, not where the mouse was when the drag was recognised.
    EXPECT_EQ(drags[0].tv.ptDrag.x, p.x);
    EXPECT_EQ(drags[0].tv.ptDrag.y, p.y);
    EXPECT_EQ(GetCapture(), nullptr); // the receiver takes the mouse if it wants it
    test::MouseInput(tree, WM_LBUTTONUP, p.x + 8, p.y + 3);
    test::PumpMessages();
    // The press gives the tree the focus. No NM_CLICK or selection notice appears, because a press
    // that turns into a drag is not a click, so the caret stays on a.
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_SETFOCUS, TVN_BEGINDRAG}));
    EXPECT_EQ(Next(TVGN_CARET), a);

    // A right drag begins a right drag; with drags disabled a press selects at once.
    notices.clear();
    test::AdvanceClock(1000);
    test::MouseInput(tree, WM_RBUTTONDOWN, p.x, p.y);
    test::MouseInput(tree, WM_MOUSEMOVE, p.x, p.y + 6);
    test::MouseInput(tree, WM_RBUTTONUP, p.x, p.y + 6);
    test::PumpMessages();
    EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_BEGINRDRAG}));
    // Destroyed before Make replaces the pointer, as TearDown would destroy just the newer window.
    DestroyWindow(parent);
    Make(TVS_HASBUTTONS | TVS_DISABLEDRAGDROP);
    HTREEITEM c = Insert("charlie");
    notices.clear();
    p = Centre(c);
    test::MouseInput(tree, WM_LBUTTONDOWN, p.x, p.y);
    // A move of 20 pixels is well beyond the drag box, so it would begin a drag if the style did
    // not forbid it.
    test::MouseInput(tree, WM_MOUSEMOVE, p.x + 20, p.y);
    test::MouseInput(tree, WM_LBUTTONUP, p.x + 20, p.y);
    test::PumpMessages();
    EXPECT_TRUE(Of(TVN_BEGINDRAG).empty());
    EXPECT_EQ(Next(TVGN_CARET), c);
}

TEST_F(TreeViewTest, DoubleClickTogglesUnlessTheParentTakesItAndRightClickNotifies)
{
    Make();
    HTREEITEM a = Insert("alpha");
    Insert("child", a);
    POINT p = Centre(a);
    // The clock is not moved between these two clicks, so the second press becomes a double click.
    // The first click has selected the item by then.
    test::MouseInput(tree, WM_LBUTTONDOWN, p.x, p.y);
    test::MouseInput(tree, WM_LBUTTONUP, p.x, p.y);
    test::MouseInput(tree, WM_LBUTTONDOWN, p.x, p.y); // a double click
    test::MouseInput(tree, WM_LBUTTONUP, p.x, p.y);
    test::PumpMessages();
    EXPECT_EQ(Of(NM_DBLCLK).size(), 1u);
    EXPECT_NE(State(a) & TVIS_EXPANDED, 0u);
    EXPECT_EQ(Next(TVGN_CARET), a);
    test::AdvanceClock(1000);
    answers[NM_DBLCLK] = 1;
    test::MouseInput(tree, WM_LBUTTONDOWN, p.x, p.y);
    test::MouseInput(tree, WM_LBUTTONUP, p.x, p.y);
    test::MouseInput(tree, WM_LBUTTONDOWN, p.x, p.y);
    test::MouseInput(tree, WM_LBUTTONUP, p.x, p.y);
    test::PumpMessages();
    // The item was already open, so an ignored answer would show up here as a collapse.
    EXPECT_NE(State(a) & TVIS_EXPANDED, 0u); // the parent took it
    test::AdvanceClock(1000);
    notices.clear();
    Click(p.x, p.y, WM_RBUTTONDOWN, WM_RBUTTONUP);
    // A right click on the label sends its own notice and no selection notice.
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_RCLICK}));
}

TEST_F(TreeViewTest, KeysMoveTheCaretAndOpenAndCloseItems)
{
    Make();
    HTREEITEM a = Insert("a");
    HTREEITEM a1 = Insert("a1", a);
    HTREEITEM a1x = Insert("a1x", a1);
    HTREEITEM b = Insert("b");
    SetFocus(tree);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
    // The keys run in sequence on one tree, so a row starts from the caret and open items left by
    // the row before. For example, star opens a1, End goes to b, and Up then lands on a1x because
    // that is now the row above b.
    struct Case {
        const char* id;
        UINT vk;
        HTREEITEM caret;
        HTREEITEM open; // an item that is expanded after the key (null: none checked)
        HTREEITEM closed;
    };
    const Case cases[] = {
        {"down over a collapsed item", VK_DOWN, b, nullptr, a},
        {"home", VK_HOME, a, nullptr, nullptr},
        {"right opens", VK_RIGHT, a, a, nullptr},
        {"right again goes to the child", VK_RIGHT, a1, a, nullptr},
        {"star opens everything below", 0x6A, a1, a1, nullptr},
        {"end", VK_END, b, nullptr, nullptr},
        {"up into the open subtree", VK_UP, a1x, nullptr, nullptr},
        {"left goes to the parent", VK_LEFT, a1, nullptr, nullptr},
        {"left closes", VK_LEFT, a1, nullptr, a1},
        {"minus closes", 0x6D, a1, nullptr, a1},
        {"backspace goes to the parent", VK_BACK, a, nullptr, nullptr},
        {"page up", VK_PRIOR, a, nullptr, nullptr},
        {"page down", VK_NEXT, b, nullptr, nullptr},
        {"plus opens", 0x6B, b, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        test::KeyInput(c.vk, true);
        test::KeyInput(c.vk, false);
        test::PumpMessages();
        EXPECT_EQ(Next(TVGN_CARET), c.caret);
        if (c.open) {
            EXPECT_NE(State(c.open) & TVIS_EXPANDED, 0u);
        }
        if (c.closed) {
            // "Minus closes" finds a1 already closed by the row before, so it shows that repeating
            // the command does no harm.
            EXPECT_EQ(State(c.closed) & TVIS_EXPANDED, 0u);
        }
    }
    EXPECT_FALSE(Of(TVN_KEYDOWN).empty());
}

TEST_F(TreeViewTest, ATallTreeScrollsByWheelKeysScrollBarAndEnsureVisible)
{
    Make(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 200, 100);
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 30; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "item %02d", i);
        items.push_back(Insert(text));
    }
    const int height = static_cast<int>(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0));
    const int visible = static_cast<int>(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0));
    // A partly shown row does not count: with rows of 16 pixels, 100 / 16 gives 6.
    EXPECT_EQ(visible, 100 / height);
    SetFocus(tree);
    auto first = [&] { return Next(TVGN_FIRSTVISIBLE); };
    EXPECT_EQ(first(), items[0]);

    test::WheelInput(tree, -WHEEL_DELTA, 20, 20);
    test::PumpMessages();
    // One wheel notch moves three rows.
    EXPECT_EQ(first(), items[3]);
    // Two notches up would be six rows from item 3, so the view has to stop at the first item.
    test::WheelInput(tree, 2 * WHEEL_DELTA, 20, 20);
    test::PumpMessages();
    EXPECT_EQ(first(), items[0]);

    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[0]));
    test::KeyInput(VK_END, true);
    test::KeyInput(VK_END, false);
    test::PumpMessages();
    EXPECT_EQ(Next(TVGN_CARET), items[29]);
    // Scrolling ends when the last item fills the bottom row. With 6 rows visible, item 24 is on
    // top.
    EXPECT_EQ(first(), items[static_cast<size_t>(30 - visible)]);

    // The item is above the view, so the tree scrolls just far enough for it to become the top
    // row.
    SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items[2]));
    EXPECT_EQ(first(), items[2]);
    SendMessage(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(items[10]));
    EXPECT_EQ(first(), items[10]);

    // The scroll bar at the right edge: its down arrow moves one row, the track below the thumb a page.
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // The middle of the down arrow, which is the last `bar` pixels of the bar.
    Click(200 - bar / 2, 100 - bar / 2);
    EXPECT_EQ(first(), items[11]);
    // Two pixels above the arrow is still track, below the thumb, so the view moves by a page,
    // from item 11 to 11 + visible.
    Click(200 - bar / 2, 100 - bar - 2);
    EXPECT_EQ(first(), items[static_cast<size_t>(11 + visible)]);
    SendMessage(tree, WM_VSCROLL, 6 /* to the top */, 0);
    EXPECT_EQ(first(), items[0]);
    // Labels stop short of the bar.
    TVHITTESTINFO hit;
    hit.pt = {200 - bar / 2, 5};
    SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    EXPECT_EQ(hit.flags, TVHT_TORIGHT);
}

TEST_F(TreeViewTest, PaintIntoAGivenDcDrawsTheSameRowsAndADragImageIsMade)
{
    Make();
    SendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(MakeImages()));
    HTREEITEM a = Insert("Division", TVI_ROOT, TVI_LAST, 0, 0, 0);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
    SetFocus(tree);
    test::PumpMessages();
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 160);
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bitmap);
    // A device context in wParam makes the tree paint there and not on its window. The bitmap has
    // the tree's size, so the same coordinates work for both.
    SendMessage(tree, WM_PAINT, reinterpret_cast<WPARAM>(mem), 0);
    RECT label = ItemRect(a);
    // One point each for the selected label's background, the icon and the empty area below the
    // items.
    for (POINT p : {POINT{label.left + 1, label.top + 2}, POINT{label.left - 8, 8}, POINT{100, 100}})
        EXPECT_EQ(GetPixel(mem, p.x, p.y), GetWindowPixel(tree, p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(GetPixel(mem, label.left - 8, 8), RGB(0xD0, 0x20, 0x20)); // the red image
    // The bitmap must be out of the device context before either of them is deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bitmap);

    auto drag = reinterpret_cast<HIMAGELIST>(SendMessage(tree, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(a)));
    ASSERT_NE(drag, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(drag, &cx, &cy);
    // The drag image holds the 16-pixel icon, a gap of 1 and the label's width.
    EXPECT_EQ(cx, 16 + 1 + (label.right - label.left));
    EXPECT_EQ(cy, SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0)); // the row's height: images and text
    EXPECT_EQ(ImageList_GetImageCount(drag), 1);
    // The image list that TVM_CREATEDRAGIMAGE answers belongs to the caller.
    ImageList_Destroy(drag);
}

TEST_F(TreeViewTest, ADragImageHiddenAroundTheDropHighlightFindsTheHighlightDrawn)
{
    Make();
    HTREEITEM a = Insert("alpha");
    HTREEITEM b = Insert("bravo");
    test::PumpMessages();
    auto drag = reinterpret_cast<HIMAGELIST>(SendMessage(tree, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(a)));
    ASSERT_NE(drag, nullptr);
    RECT r = ItemRect(b);
    ASSERT_TRUE(ImageList_BeginDrag(drag, 0, 0, 0));
    ImageList_DragEnter(tree, r.left, r.top);
    // What a drag over the tree does on each move: hide, highlight the target, show again.
    ImageList_DragLeave(tree);
    SendMessage(tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(b));
    // The drag image comes back 60 pixels to the right and 40 down, clear of the pixel read next.
    ImageList_DragEnter(tree, r.left + 60, r.top + 40);
    // Read without pumping on purpose. While the image is shown the screen under it is saved and
    // later put back, so a highlight painted late could be overwritten by the old pixels.
    EXPECT_EQ(GetWindowPixel(tree, r.left + 1, r.top + 2), GetSysColor(COLOR_HIGHLIGHT)); // drawn at once
    ImageList_DragLeave(tree);
    // The drag has to end before its image list is destroyed.
    ImageList_EndDrag();
    test::PumpMessages();
    EXPECT_EQ(GetWindowPixel(tree, r.left + 1, r.top + 2), GetSysColor(COLOR_HIGHLIGHT));
    ImageList_Destroy(drag);
}

TEST_F(TreeViewTest, DestroyingTheControlDeletesItsItemsWithNotices)
{
    Make();
    Insert("a", TVI_ROOT, TVI_LAST, 7);
    notices.clear();
    // Destroys the tree alone. The parent is still there to receive the notices, and TearDown
    // destroys it later.
    DestroyWindow(tree);
    ASSERT_EQ(Of(TVN_DELETEITEM).size(), 1u);
    EXPECT_EQ(Of(TVN_DELETEITEM)[0].tv.itemOld.lParam, 7);
}

// A tree with images, lines, buttons, a selection and a drop highlight, saved for a person to
// look at when VT_KEEP_PNG names a folder.
TEST_F(TreeViewTest, ATreeWithImagesLinesButtonsSelectionAndDropHighlightIsDrawn)
{
    Make(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 220, 180);
    SendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(MakeImages()));
    // The texts begin with their numbers, so TVI_SORT puts them in number order whatever the order
    // of insertion.
    HTREEITEM d8 = Insert("08 - Openings", TVI_ROOT, TVI_SORT, 0, 0, 0);
    HTREEITEM s = Insert("08 10 - Doors and Frames", d8, TVI_SORT, 0, 1, 1);
    Insert("08 11 13.A1 - Hollow metal door", s, TVI_SORT, 0, 2, 3);
    HTREEITEM k2 = Insert("08 11 13.A2 - Hollow metal frame", s, TVI_SORT, 0, 2, 3);
    Insert("08 14 16.B1 - Flush wood door", s, TVI_SORT, 0, 2, 3);
    HTREEITEM s2 = Insert("08 50 - Windows", d8, TVI_SORT, 0, 1, 1);
    Insert("08 51 13.C1 - Aluminium window", s2, TVI_SORT, 0, 2, 3);
    HTREEITEM d9 = Insert("09 - Finishes", TVI_ROOT, TVI_SORT, 0, 0, 0);
    Insert("09 20 - Plaster and Gypsum Board", d9, TVI_SORT, 0, 1, 1);
    Insert("10 - Specialties", TVI_ROOT, TVI_SORT, 0, 0, 0);
    // With d8 and s open the rows are d8, s, its three doors and frames, s2, d9 and the last
    // division. That puts s2 in row 5 and d9 in row 6, counted from 0, and the positions below
    // rely on it.
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(d8));
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(s));
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(k2));
    SetFocus(tree);
    SendMessage(tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(s2));
    test::PumpMessages();

    const int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
    const int height = static_cast<int>(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0));
    // The root's button: a frame and a minus, no plus bar (it is open).
    const int bx = indent / 2, by = height / 2;
    // Read at the centre of the button's column: 4 pixels left is the grey frame, the centre is
    // the minus, and 2 pixels above it must be background, where a plus would have its bar.
    EXPECT_EQ(GetWindowPixel(tree, bx - 4, by), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(GetWindowPixel(tree, bx, by), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(GetWindowPixel(tree, bx, by - 2), GetSysColor(COLOR_WINDOW));
    // The closed "09" has a plus; a dotted line runs down the root column between them.
    const int y9 = 6 * height + height / 2;
    EXPECT_EQ(GetWindowPixel(tree, bx, y9 - 2), GetSysColor(COLOR_WINDOWTEXT));
    // Counts grey pixels down the five rows between the two buttons. A dotted line sets every
    // second pixel, so rows of 16 give about 80 / 2 = 40, and more than 32 is asked for to allow
    // for gaps.
    int dots = 0;
    for (int y = height; y < 6 * height; ++y)
        dots += GetWindowPixel(tree, bx, y) == RGB(0x80, 0x80, 0x80);
    EXPECT_GT(dots, 5 * height / 2 - 8);
    // The drop target shows the highlight; the caret keeps only its image.
    RECT drop = ItemRect(s2);
    EXPECT_EQ(GetWindowPixel(tree, drop.left + 1, drop.top + 2), GetSysColor(COLOR_HIGHLIGHT));
    RECT caret = ItemRect(k2);
    // Yellow is image 3, given as the selected image. An unselected item of this kind would show
    // image 2, which is blue.
    EXPECT_EQ(GetWindowPixel(tree, caret.left - 8, caret.top + 8), RGB(0xE0, 0xC0, 0x00)); // selected image

    vt::testing::TempDir dir;
    const std::string png = dir.path() + "/treeview.png";
    ASSERT_TRUE(SaveWindowPng(tree, png));
    // A rough check that the picture has real content and is not an empty or cut-off file.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    // Without the variable, or when it does not name an existing folder, nothing is copied and the
    // test still passes. An earlier picture in that folder is replaced.
    if (const char* keep = std::getenv("VT_KEEP_PNG"); keep && std::filesystem::is_directory(keep))
        std::filesystem::copy_file(png, std::filesystem::path(keep) / "treeview.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

} // namespace
