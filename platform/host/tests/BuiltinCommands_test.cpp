// BuiltinCommands_test.cpp: the host's drawing commands on the test application's data, panes,
// context menus, the menu-bar model and text drops.
#include "platform/host/tests/HostFixture.h"
#include "testing/Guard.h"

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/host/AcApStatusBar.h"
#include "platform/host/AcadWinApp.h"
#include "platform/host/EndSignals.h"
#include "platform/host/aced.h"
#include "platform/arx/EntityGeometry.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win32/display.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/dropchannel.h"
#include "platform/host/AcadFrame.h"
#include "platform/win32/globalmem.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <csignal>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <fstream>
#include <sstream>

namespace {

using Lines = std::vector<std::string>;

std::string handleText(const AcDbObjectId& id)
{
    char buf[20];
    id.handle().getIntoAsciiBuffer(buf, sizeof buf);
    return buf;
}

std::vector<AcDbObjectId> entities()
{
    return vt::host::CurrentSpaceEntities(acDocManager->curDocument());
}

class Builtins : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        ASSERT_TRUE(loadPlugin());
        run("LINE 0,0 10,0 \n");
        line = entities().front();
        run("TESTTAG #" + handleText(line) + "\n");
        clearLog();
    }
    AcDbObjectId line;
};

TEST_F(Builtins, EraseAndOopsNotifyTheReactor)
{
    std::string h = handleText(line);
    run("ERASE #" + h + " \n");
    EXPECT_TRUE(entities().empty());
    run("OOPS\n");
    EXPECT_EQ(entities().size(), 1u);
    EXPECT_EQ(logOf({"erased", "unerased"}), (Lines{"erased " + h, "unerased " + h}));
    std::string t = run("OOPS\n");
    EXPECT_NE(t.find("Nothing to restore."), std::string::npos);
    EXPECT_EQ(logOf({"commandFailed"}), (Lines{"commandFailed OOPS"}));
}

TEST_F(Builtins, CopyCarriesTheApplicationsDataAndTellsCopied)
{
    run("COPY #" + handleText(line) + "  0,0 0,3\n");
    std::vector<AcDbObjectId> ids = entities();
    ASSERT_EQ(ids.size(), 2u);
    AcDbObjectId copy = ids[1];
    EXPECT_EQ(logOf({"copied"}), (Lines{"copied " + handleText(line) + " to " + handleText(copy)}));
    AcDbLine* l = nullptr;
    ASSERT_EQ(acdbOpenObject(l, copy, AcDb::kForRead), Acad::eOk);
    EXPECT_DOUBLE_EQ(l->startPoint().y, 3.0);
    resbuf* xd = l->xData("VTTEST");
    ASSERT_NE(xd, nullptr);
    ASSERT_NE(xd->rbnext, nullptr);
    EXPECT_STREQ(xd->rbnext->resval.rstring, "tagged");
    acutRelRb(xd);
    EXPECT_FALSE(l->extensionDictionary().isNull());
    EXPECT_EQ(l->persistentReactorIds().size(), 1u);
    l->close();
}

TEST_F(Builtins, MoveTransformsInPlace)
{
    run("MOVE #" + handleText(line) + "  0,0 2,1\n");
    AcDbLine* l = nullptr;
    ASSERT_EQ(acdbOpenObject(l, line, AcDb::kForRead), Acad::eOk);
    EXPECT_DOUBLE_EQ(l->startPoint().x, 2.0);
    EXPECT_DOUBLE_EQ(l->endPoint().y, 1.0);
    l->close();
}

TEST_F(Builtins, InsertAsksForEachAttribute)
{
    AcDbDatabase* db = acDocManager->curDocument()->database();
    ASSERT_EQ(acDocManager->lockDocument(acDocManager->curDocument()), Acad::eOk);
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    AcDbBlockTableRecord* rec = new AcDbBlockTableRecord();
    rec->setName("TAGBLOCK");
    AcDbObjectId recId;
    ASSERT_EQ(bt->add(recId, rec), Acad::eOk);
    bt->close();
    AcDbAttributeDefinition* def = new AcDbAttributeDefinition(AcGePoint3d(0, 0, 0), "A-1", "ROOM", "Room?");
    rec->appendAcDbEntity(def);
    def->close();
    rec->close();
    acDocManager->unlockDocument(acDocManager->curDocument());
    std::string t = run("INSERT TAGBLOCK 5,5 B-2\n");
    EXPECT_NE(t.find("Enter attribute value ROOM <A-1>: B-2"), std::string::npos) << t;
    AcDbBlockReference* ref = nullptr;
    ASSERT_EQ(acdbOpenObject(ref, entities().back(), AcDb::kForRead), Acad::eOk);
    EXPECT_DOUBLE_EQ(ref->position().x, 5.0);
    AcDbObjectIterator* it = ref->attributeIterator();
    ASSERT_FALSE(it->done());
    AcDbAttribute* att = nullptr;
    ASSERT_EQ(acdbOpenObject(att, it->objectId(), AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(att->textStringConst(), "B-2");
    att->close();
    delete it;
    ref->close();
    EXPECT_NE(run("INSERT NOSUCH\n").find("Block \"NOSUCH\" not found."), std::string::npos);
}

TEST_F(Builtins, DropIsTheOnlyAppendWithTheFlag)
{
    run("VTDROP 1,1 QRVCLIPTEXT|K1|Key one\n");
    run("MTEXT 2,2 QRVCLIPTEXT|typed\n");
    run("COPY L  0,0 1,0\n");
    EXPECT_EQ(logOf({"appended"}), (Lines{"appended MText drop=1", "appended MText drop=0", "appended MText drop=0"}));
    EXPECT_FALSE(vt::host::DropInProgress());
}

// VTWAITDROP handles the host's messages until a drop reaches the view: one sent through the drop
// channel, as another program's is, ends the wait and becomes an MText at its point. Without a
// drop the command fails when its time is up; a time it cannot read is refused.
TEST_F(Builtins, WaitDropEndsWithADropFromAnotherProgramOrFailsWhenItsTimeIsUp)
{
    struct Case {
        const char* seconds;
        const char* said;
    } refused[] = {{"0", "Requires a whole number of seconds from 1 to 3600."},
                   {"3601", "Requires a whole number of seconds from 1 to 3600."},
                   {"soon", "Requires a whole number of seconds from 1 to 3600."},
                   {"1", "No drop arrived within 1 second."}};
    const size_t before = CurrentSpaceCount();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.seconds);
        EXPECT_NE(run(std::string("VTWAITDROP ") + c.seconds + "\n").find(c.said), std::string::npos);
    }
    EXPECT_EQ(CurrentSpaceCount(), before);

    vt::host::Host::Impl* impl = vt::host::CurrentImpl();
    ASSERT_TRUE(impl && impl->mainFrame);
    CWnd* view = impl->mainFrame->ViewOf(impl->cur());
    ASSERT_NE(view, nullptr);
    const double drawingPoint[3] = {3, 4, 0};
    POINT at = vt::host::ViewPointOf(*impl, impl->cur(), drawingPoint);
    ::ClientToScreen(view->m_hWnd, &at);
    vt::win32::DragData data;
    const char text[] = "QRVCLIPTEXT|K7|From elsewhere";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof text);
    std::memcpy(GlobalLock(block), text, sizeof text);
    GlobalUnlock(block);
    data.CacheGlobalData(CF_TEXT, block);
    DROPEFFECT effect = DROPEFFECT_NONE;
    // The drop comes while the command waits, most likely (one that came before it counts
    // too); the sender waits for the answer, and the command for the drop, as long as the
    // guard of Guard.h.
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        effect = vt::win32::SendChannelDrop(getpid(), data, DROPEFFECT_COPY, at, 0, vt::testing::GuardSeconds() * 1000);
    });
    const std::string said = run("VTWAITDROP " + std::to_string(std::min(vt::testing::GuardSeconds(), 3600)) + "\n");
    other.join();
    EXPECT_NE(said.find("A drop arrived."), std::string::npos) << said;
    EXPECT_EQ(effect, static_cast<DROPEFFECT>(DROPEFFECT_COPY));
    ASSERT_EQ(CurrentSpaceCount(), before + 1);
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, vt::host::CurrentSpaceEntities(acDocManager->curDocument()).back(), AcDb::kForRead),
              Acad::eOk);
    AcDbMText* m = AcDbMText::cast(e);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->contentsConst(), text);
    EXPECT_NEAR(m->location().x, 3, 0.5);
    EXPECT_NEAR(m->location().y, 4, 0.5);
    e->close();
    // That drop was taken: the next wait waits for a new one.
    EXPECT_NE(run("VTWAITDROP 1\n").find("No drop arrived within 1 second."), std::string::npos);
}

// A window that takes the mouse when pressed and starts a text drag once the pressed pointer
// leaves it, as a tree of keynotes does; it remembers what the drag gave.
class DragSource : public CWnd {
public:
    DROPEFFECT effect = 12345;

protected:
    void OnLButtonDown(UINT, CPoint) { SetCapture(); }
    void OnLButtonUp(UINT, CPoint) { ::ReleaseCapture(); }
    void OnMouseMove(UINT flags, CPoint point)
    {
        RECT c;
        GetClientRect(&c);
        if (!(flags & MK_LBUTTON) || ::PtInRect(&c, point) || effect != 12345) return;
        vt::win32::DragData data;
        const char text[] = "QRVCLIPTEXT|K5|Dragged";
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof text);
        std::memcpy(GlobalLock(block), text, sizeof text);
        GlobalUnlock(block);
        data.CacheGlobalData(CF_TEXT, block);
        RECT screen = c;
        ClientToScreen(&screen);
        effect = vt::win32::DoDragDrop(data, DROPEFFECT_COPY | DROPEFFECT_MOVE, &screen);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DragSource, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

// VTDRAG presses the mouse on a window of the frame, named by its id, and lets go over the
// view: the drag the window starts is dropped there as an MText at the drawing point.
TEST_F(Builtins, DragFromAWindowOntoTheViewDropsTheTextAtThePoint)
{
    CFrameWnd* frame = acedGetAcadFrame();
    ASSERT_NE(frame, nullptr);
    DragSource source;
    ASSERT_TRUE(source.Create(AfxRegisterWndClass(0), "source", WS_CHILD | WS_VISIBLE, CRect(0, 30, 60, 90), frame, 0x4321));
    // Over the view, as a window the user drags from would be.
    ::SetWindowPos(source.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    std::string t = run("VTDRAG 17185 10,10 3,4\n");
    EXPECT_EQ(source.effect, DROPEFFECT_COPY) << t;
    EXPECT_EQ(logOf({"appended"}), (Lines{"appended MText drop=1"}));
    AcDbMText* m = nullptr;
    ASSERT_EQ(acdbOpenObject(m, entities().back(), AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(m->contentsConst(), "QRVCLIPTEXT|K5|Dragged");
    // The view's pixel grid rounds the point to its pixel.
    EXPECT_NEAR(m->location().x, 3.0, 0.05);
    EXPECT_NEAR(m->location().y, 4.0, 0.05);
    m->close();
    EXPECT_FALSE(vt::host::DropInProgress());

    EXPECT_NE(run("VTDRAG 999 10,10 3,4\n").find("No such window or point."), std::string::npos);
    source.DestroyWindow();
}

TEST_F(Builtins, PanesBelongToTheirDocumentAndTakeClicks)
{
    std::string t = run("TESTPANE\n");
    EXPECT_NE(t.find("pane 0 width "), std::string::npos) << t;
    EXPECT_EQ(t.find("width 0"), std::string::npos) << "text width measured: " << t;
    AcApDocument* first = acDocManager->curDocument();
    run("NEW\n");
    EXPECT_EQ(acDocManager->curDocument()->drawingStatusBar()->GetPaneCount(), 0);
    EXPECT_NE(run("VTPANE 0 \n").find("No such pane."), std::string::npos);
    acDocManager->activateDocument(first);
    clearLog();
    run("VTPANE 0 \n");
    EXPECT_EQ(logOf({"pane"}), (Lines{"pane clicked Drawing1.dwg"}));
    // Closing the document takes its panes off its bar (the application deletes them).
    AcPane* pane = first->drawingStatusBar()->GetPane(0);
    run("CLOSE N\n");
    delete pane;
}

TEST_F(Builtins, ContextMenuForEntities)
{
    run("TESTMENU\n");
    run("VTRCLICK #" + handleText(line) + "  32795\n");
    EXPECT_EQ(logOf({"getMenuContext", "OnUpdateMenu", "onCommand"}),
              (Lines{"getMenuContext AcDbLine 1", "OnUpdateMenu", "onCommand 32795"}));
}

TEST_F(Builtins, MenuBarModelAndMacros)
{
    vt::host::AcadApplication* app = acedGetAcadWinApp()->GetAcadApplication();
    vt::host::AcadMenuGroups* groups = app->MenuGroups();
    ASSERT_EQ(groups->Count(), 1) << "the plain host has only its own group";
    vt::host::AcadMenuGroup* acad = groups->Item(0);
    EXPECT_EQ(acad->Name(), "ACAD");
    EXPECT_EQ(groups->Item(1), nullptr);
    // The host's pop-ups are those of the frame's menu bar in its resource script, in order;
    // an item's macro is the string of its command id, separators are left out.
    std::vector<std::string> names;
    for (int32_t i = 0; i < app->MenuBar()->Count(); ++i)
        names.push_back(app->MenuBar()->Item(i)->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"&File", "&Edit", "&View"}));
    vt::host::AcadPopupMenu* file = acad->Menus()->Item(0);
    ASSERT_EQ(file->Count(), 6);
    EXPECT_EQ(file->Item(0)->label, "&New");
    EXPECT_EQ(file->Item(0)->macro, "_NEW ");
    EXPECT_EQ(file->Item(5)->label, "E&xit");
    EXPECT_EQ(file->Item(5)->macro, "_QUIT ");
    EXPECT_NE(run("VTMENU ACAD View 1\n").find("_REDRAW"), std::string::npos) << "a macro from the resources runs";
    // The sequence an application follows: add a pop-up, put it at the end of the menu bar,
    // fill it; later take it off the menu bar and delete a toolbar.
    vt::host::AcadPopupMenu* qrv = acad->Menus()->Add("QRV");
    int32_t count = acad->Menus()->Count();
    EXPECT_TRUE(acad->Menus()->InsertMenuInMenuBar("qrv", count));
    EXPECT_TRUE(qrv->AddMenuItem(0, "QRV &Help", "TESTECHO frommenu "));
    EXPECT_EQ(app->MenuBar()->Item(app->MenuBar()->Count() - 1), qrv);
    std::string t = run("VTMENU ACAD QRV 0\n");
    EXPECT_NE(t.find("Command: TESTECHO\nEcho: frommenu\necho frommenu"), std::string::npos) << t;
    EXPECT_TRUE(qrv->RemoveFromMenuBar());
    EXPECT_FALSE(qrv->OnMenuBar());
    EXPECT_EQ(acad->Menus()->Item(count - 1), qrv) << "still in its group";
    vt::host::AcadToolbar* bar = acad->Toolbars()->Add("QRV APPLICATION");
    EXPECT_TRUE(acad->Toolbars()->Delete(bar));
    EXPECT_EQ(acad->Toolbars()->Count(), 0);
}

namespace {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The current drawing's block of that name, or null.
AcDbBlockTableRecord* blockNamed(const char* name)
{
    AcDbBlockTable* bt = nullptr;
    AcDbObjectId id;
    if (acDocManager->curDocument()->database()->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) return nullptr;
    bt->getAt(name, id);
    bt->close();
    return id.isValid() ? AcDbBlockTableRecord::cast(id.stub()->obj) : nullptr;
}

} // namespace

TEST_F(Builtins, XattachShowsTheDrawingAndNeverWritesItsFile)
{
    {
        AcDbDatabase plan;
        AcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(acdbOpenObject(ms, plan.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        for (double y : {0.0, 1.0}) {
            AcDbLine* l = new AcDbLine(AcGePoint3d(0, y, 0), AcGePoint3d(4, y, 0));
            ms->appendAcDbEntity(l);
            l->close();
        }
        ms->close();
        ASSERT_EQ(plan.saveAs(tmp.file("plan.dwg").c_str()), Acad::eOk);
    }
    const std::string planBytes = fileBytes(tmp.file("plan.dwg"));
    const size_t before = entities().size();
    clearLog();
    std::string t = run("XATTACH " + tmp.file("plan.dwg") + "\n5,5\n");
    EXPECT_NE(t.find("Attached " + tmp.windows("plan.dwg") + " as \"plan\"."), std::string::npos) << t;
    ASSERT_EQ(entities().size(), before + 1);
    AcDbBlockReference* ref = nullptr;
    ASSERT_EQ(acdbOpenObject(ref, entities().back(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* block = blockNamed("plan");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ref->blockTableRecord(), block->objectId());
    AcDbExtents ext;
    EXPECT_EQ(ref->getGeomExtents(ext), Acad::eOk);
    EXPECT_EQ(ext.maxPoint(), AcGePoint3d(9, 6, 0)) << "the reference shows the drawing's lines";
    ref->close();
    EXPECT_TRUE(block->isFromExternalReference());
    EXPECT_EQ(block->vtEntities().size(), 2u);
    ASSERT_NE(block->xrefDatabase(), nullptr);

    run("XATTACH " + tmp.file("plan.dwg") + "\n0,0\n");
    EXPECT_EQ(entities().size(), before + 2) << "attached again: the same block inserted again";
    EXPECT_EQ(blockNamed("plan")->vtEntities().size(), 2u);
    t = run("XATTACH " + tmp.file("none.dwg") + "\n");
    EXPECT_NE(t.find("Cannot read the drawing " + tmp.windows("none.dwg") + "."), std::string::npos) << t;
    AcDbBlockTableRecord* none = blockNamed("none");
    EXPECT_TRUE(!none || none->isErased());
    t = run("XATTACH " + tmp.file("plan.dwg") + "\n^C\n");
    EXPECT_EQ(entities().size(), before + 2) << t;

    // Saved and opened again: the reference reads its drawing again; the drawing's file was
    // never written.
    run("SAVEAS " + tmp.file("host.dwg") + "\n");
    EXPECT_EQ(fileBytes(tmp.file("plan.dwg")), planBytes);
    EXPECT_EQ(blockNamed("plan")->xrefDatabase()->saveAs(tmp.windows("plan.dwg").c_str()), Acad::eNotApplicable);
    run("OPEN " + tmp.file("host.dwg") + "\n");
    ASSERT_STREQ(acDocManager->curDocument()->docTitle(), "host.dwg");
    ASSERT_NE(blockNamed("plan"), nullptr);
    EXPECT_EQ(blockNamed("plan")->vtEntities().size(), 2u);
    EXPECT_EQ(entities().size(), before + 2);
    EXPECT_EQ(fileBytes(tmp.file("plan.dwg")), planBytes);
}

TEST_F(Builtins, EachDocumentHasItsOwnViewShownWhileItIsCurrent)
{
    AcApDocument* one = acDocManager->curDocument();
    CWnd* first = acedGetAcadDwgView();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetParent(), acedGetAcadFrame());
    EXPECT_TRUE(first->IsWindowVisible());
    run("NEW\nZOOM W -1,-1 1,1\n");
    AcApDocument* two = acDocManager->curDocument();
    CWnd* second = acedGetAcadDwgView();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->IsWindowVisible());
    EXPECT_FALSE(first->IsWindowVisible()) << "only the current document's view is shown";
    // Each view keeps its own zoom and draws its own drawing: the first one's line (0,0 to
    // 10,0) crosses the middle of its view; the second drawing is empty.
    RECT r;
    second->GetClientRect(&r);
    resbuf rb;
    ASSERT_EQ(acedGetVar("VIEWSIZE", &rb), RTNORM);
    EXPECT_EQ(rb.resval.rreal, 2);
    acDocManager->activateDocument(one);
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_FALSE(second->IsWindowVisible());
    EXPECT_EQ(acedGetAcadDwgView(), first);
    ASSERT_EQ(acedGetVar("VIEWSIZE", &rb), RTNORM);
    EXPECT_NE(rb.resval.rreal, 2);
    run("VTSNAP " + tmp.file("one.png") + "\n");
    const COLORREF back = RGB(33, 40, 48);
    EXPECT_EQ(vt::win32::GetWindowPixel(first->m_hWnd, 2, 2), back);
    bool lineDrawn = false;
    for (int x = 0; x < r.right && !lineDrawn; ++x)
        for (int y = r.bottom / 2 - 2; y <= r.bottom / 2 + 2 && !lineDrawn; ++y)
            lineDrawn = vt::win32::GetWindowPixel(first->m_hWnd, x, y) == RGB(255, 255, 255);
    EXPECT_TRUE(lineDrawn);
    // Closing a document destroys its view.
    HWND secondWindow = second->m_hWnd;
    acDocManager->closeDocument(two);
    EXPECT_FALSE(::IsWindow(secondWindow));
    EXPECT_EQ(acedGetAcadDwgView(), first);
}

TEST_F(Builtins, FrameShowsTheMenuBarTheViewAndThePanes)
{
    CFrameWnd* frame = acedGetAcadFrame();
    ASSERT_NE(frame, nullptr);
    run("TESTPANE\nLINE -3,0 3,0 \nVTSNAP " + tmp.file("frame.png") + "\n");
    char title[200] = "";
    frame->GetWindowText(title, sizeof title);
    EXPECT_STREQ(title, "vellumtide-cad - Drawing1.dwg");
    std::string png = vt::testing::ReadFileBytes(tmp.file("frame.png"));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    RECT r;
    frame->GetClientRect(&r);
    EXPECT_EQ(vt::win32::GetWindowPixel(frame->m_hWnd, 2, 2), RGB(236, 236, 236)) << "menu bar";
    EXPECT_EQ(vt::win32::GetWindowPixel(frame->m_hWnd, 2, r.bottom / 3), RGB(33, 40, 48)) << "view";
    // The view lies between the menu bar and the command line docked above the status bar.
    RECT v;
    acedGetAcadDwgView()->GetWindowRect(&v);
    frame->ScreenToClient(&v);
    EXPECT_EQ(v.top, 22);
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.right, r.right);
    EXPECT_LT(v.bottom, r.bottom - 22) << "the command line takes room";
    bool lineDrawn = false;
    for (int dy = -1; dy <= 1; ++dy)
        lineDrawn = lineDrawn || vt::win32::GetWindowPixel(frame->m_hWnd, r.right / 2, (v.top + v.bottom) / 2 + dy) == RGB(255, 255, 255);
    EXPECT_TRUE(lineDrawn) << "the line through the view's centre";
    // The pane's text is drawn at the right of the status bar (off-white over the bar's grey).
    bool paneDrawn = false;
    for (int x = r.right - 60; x < r.right - 8 && !paneDrawn; ++x)
        for (int y = r.bottom - 18; y < r.bottom - 4 && !paneDrawn; ++y)
            paneDrawn = vt::win32::GetWindowPixel(frame->m_hWnd, x, y) != RGB(236, 236, 236);
    EXPECT_TRUE(paneDrawn);
    AcPane* pane = acDocManager->curDocument()->drawingStatusBar()->GetPane(0);
    acDocManager->curDocument()->drawingStatusBar()->Remove(pane);
    delete pane;
}

// The script's stand-ins for a user's mouse and keyboard on an application's own window: a
// click at a client point reaches the control under it, the typed text and the keys go to the
// control with the focus, and the window's picture is written; a window not shown is named.
TEST_F(Builtins, WindowCommandsClickTypeAndPressKeysInAWindowFoundByItsTitle)
{
    HWND notes = CreateWindowEx(0, "STATIC", "Room notes", WS_POPUP | WS_VISIBLE, 100, 100, 200, 80, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(notes, nullptr);
    HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 150, 20, notes, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    struct Case {
        const char* name;
        std::string input;
        std::string text;   // the edit control's text afterwards
        std::string said;   // in the transcript
    } cases[] = {
        {"click then type", "VTCLICK\nRoom notes\n20,15\nVTTYPE\nOak door\n", "Oak door", ""},
        {"keys", "VTKEY BACK\nVTKEY BACK\nVTKEY HOME\nVTTYPE\nAn \n", "An Oak do", ""},
        {"a window not shown", "VTCLICK\nNo such window\n1,1\n", "An Oak do", "No window \"No such window\" is shown."},
        {"an unknown key", "VTKEY F13\n", "An Oak do", "Unknown key \"F13\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string said = run(c.input);
        char text[64] = "";
        GetWindowText(edit, text, sizeof text);
        EXPECT_EQ(text, c.text);
        if (!c.said.empty()) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
    }
    run("VTWINSNAP\nRoom notes\n" + tmp.file("notes.png") + "\n");
    EXPECT_EQ(vt::testing::ReadFileBytes(tmp.file("notes.png")).substr(1, 3), "PNG");
    DestroyWindow(notes);
}

// A window of the frame without a title (a control bar's child) is named by ids after "#", as
// VTDRAG names it: the click reaches the control there and gives it the focus.
TEST_F(Builtins, WindowClickNamesAFramesChildByIds)
{
    CFrameWnd* frame = acedGetAcadFrame();
    ASSERT_NE(frame, nullptr);
    HWND holder = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 30, 200, 60, frame->m_hWnd,
                                 reinterpret_cast<HMENU>(0x4322), nullptr, nullptr);
    ASSERT_NE(holder, nullptr);
    HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 150, 20, holder,
                               reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    ::SetWindowPos(holder, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    run("VTCLICK\n#17186/7\n5,5\nVTTYPE\nHinge set\n");
    char text[64] = "";
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "Hinge set");
    EXPECT_NE(run("VTCLICK\n#17186/99\n5,5\n").find("No window \"#17186/99\" is shown."), std::string::npos);
    DestroyWindow(holder);
}

// ---- safe points of long commands -------------------------------------------------------------

// Presses Ctrl-C (SIGINT, the host's handlers installed as at a terminal) when the drawing tells
// of the `at`-th object appended, modified or erased: the command in progress is asked to stop
// there, as a user or a log-out would ask it.
class CtrlCAtObject : public AcDbDatabaseReactor {
public:
    CtrlCAtObject(AcDbDatabase* db, int at) : m_db(db), m_at(at)
    {
        EXPECT_TRUE(vt::host::InstallEndSignals(true));
        db->addReactor(this);
    }
    ~CtrlCAtObject() override
    {
        m_db->removeReactor(this);
        vt::host::TakeInterrupt();
        vt::host::RestoreEndSignals();
    }
    void objectAppended(const AcDbDatabase*, const AcDbObject*) override { told(); }
    void objectModified(const AcDbDatabase*, const AcDbObject*) override { told(); }
    void objectErased(const AcDbDatabase*, const AcDbObject*, bool erased) override
    {
        if (erased) told();
    }

private:
    void told()
    {
        if (++m_seen == m_at) ::raise(SIGINT);
    }
    AcDbDatabase* m_db;
    int m_at, m_seen = 0;
};

// Lines in the current space whose start lies at or above `y`, and whether every line is whole
// (one unit long along x, as drawn).
size_t LinesFrom(double y, bool& whole)
{
    size_t n = 0;
    for (const AcDbObjectId& id : vt::host::CurrentSpaceEntities(acDocManager->curDocument())) {
        AcDbLine* l = nullptr;
        if (acdbOpenObject(l, id, AcDb::kForRead) != Acad::eOk) continue;
        const AcGeVector3d d = l->endPoint() - l->startPoint();
        whole = whole && d.x == 1 && d.y == 0 && d.z == 0;
        if (l->startPoint().y >= y) ++n;
        l->close();
    }
    return n;
}

class SafePoints : public HostFixture {};

// A stop asked while MOVE or ERASE works through its selection (Ctrl-C here; a signal that
// ends the host is taken the same way) is taken at the next safe point, between two objects:
// the objects done are whole (moved, erased), the others untouched, the command says how far it
// came, an ERASE stopped so is undone by OOPS, and the session goes on. (COPY stops between two
// objects it copies: AcDbDatabase::vtDeepCloneObjects, and the program's own tests of COPY ALL.)
TEST_F(SafePoints, ALongCommandStopsBetweenTwoObjects)
{
    struct Case {
        const char* input;
        const char* said;
        size_t below, above; // lines left where they were drawn, lines at 100 and above
    } cases[] = {
        {"MOVE ALL \n0,0 0,100\n", "*Cancel* 4 of 10 moved\n", 6, 4},
        {"ERASE ALL \n\n", "*Cancel* 4 of 10 erased\n", 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        run("NEW\n");
        for (int i = 0; i < 10; ++i) run("LINE 0," + std::to_string(i) + " 1," + std::to_string(i) + " \n");
        std::string said;
        {
            CtrlCAtObject ctrlC(acDocManager->curDocument()->database(), 4);
            said = run(c.input);
        }
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        bool whole = true;
        EXPECT_EQ(LinesFrom(100, whole), c.above);
        EXPECT_EQ(CurrentSpaceCount(), c.below + c.above);
        EXPECT_TRUE(whole);
        if (std::string(c.input).rfind("ERASE", 0) == 0) {
            run("OOPS\n");
            EXPECT_EQ(CurrentSpaceCount(), 10u) << "OOPS gives back the lines the stopped ERASE took";
        }
        run("LINE 0,200 1,200 \n");
        EXPECT_EQ(LinesFrom(200, whole), 1u) << "the session goes on";
    }
}

// What ezdxf reads of a drawing of "hatch" (platform/arx/tests/ezdxf_links.py) with a line: where
// the hatch's path, the polyline and the line begin, and the hatch's flag and boundary objects.
const char kWhereTheyAre[] = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    if e.dxftype() == "HATCH":
        path = e.paths[0]
        print("HATCH %g,%g %d %s" % (path.vertices[0][0], path.vertices[0][1], e.dxf.associative,
                                     ",".join(path.source_boundary_objects) or "-"))
    elif e.dxftype() == "LWPOLYLINE":
        print("LWPOLYLINE %g,%g" % tuple(e.get_points("xy")[0]))
    elif e.dxftype() == "LINE":
        print("LINE %g,%g" % (e.dxf.start.x, e.dxf.start.y))
)";

// A MOVE stopped part-way moves an associative hatch and the boundary objects of it the selection
// holds as one, whichever of them comes first: stopped (a Ctrl-C) at the first object it moves,
// the hatch and its boundary have both moved and the hatch is associative to it still, the line
// selected after them has not moved, and the command says so.
TEST_F(SafePoints, AStoppedMoveLeavesEveryHatchTrueToWhatMoved)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::string script = tmp.file("where.py");
    std::ofstream(script) << kWhereTheyAre;
    for (bool hatchFirst : {true, false}) {
        SCOPED_TRACE(hatchFirst ? "the hatch first" : "the boundary first");
        const std::string path = tmp.file(hatchFirst ? "hatch-first.dwg" : "boundary-first.dwg");
        const std::string made = vt::testing::ShellOutput("/usr/bin/python3 '" +
                                                          vt::testing::SourceFile("platform/arx/tests/ezdxf_links.py") +
                                                          "' make hatch '" + path + "' 2>&1");
        ASSERT_EQ(made, "");
        run("OPEN " + path + "\nLINE 20,0 30,0 \n");
        std::map<std::string, std::string> handleOf;
        for (const AcDbObjectId& id : vt::host::CurrentSpaceEntities(acDocManager->curDocument())) {
            char h[32];
            id.handle().getIntoAsciiBuffer(h, sizeof h);
            handleOf.emplace(vt::arx::KindOf(AcDbEntity::cast(id.stub()->obj)), h);
        }
        const std::string hatch = "#" + handleOf["HATCH"], boundary = "#" + handleOf["LWPOLYLINE"], line = "#" + handleOf["LINE"];
        std::string said;
        {
            CtrlCAtObject ctrlC(acDocManager->curDocument()->database(), 1);
            said = run("MOVE " + (hatchFirst ? hatch + " " + boundary : boundary + " " + hatch) + " " + line + "  0,0 5,5\n");
        }
        EXPECT_NE(said.find("*Cancel* 2 of 3 moved\n"), std::string::npos) << said;
        run("QSAVE\n");
        const std::string where = vt::testing::ShellOutput("/usr/bin/python3 '" + script + "' '" + path + "' 2>&1");
        EXPECT_NE(where.find("HATCH 5,5 1 " + handleOf["LWPOLYLINE"] + "\n"), std::string::npos) << where;
        EXPECT_NE(where.find("LWPOLYLINE 5,5\n"), std::string::npos) << where;
        EXPECT_NE(where.find("LINE 20,0\n"), std::string::npos) << where;
        run("CLOSE\n");
    }
}

class AecHost : public HostFixture {
protected:
    vt::host::HostOptions options() override
    {
        vt::host::HostOptions o;
        o.aec = true;
        return o;
    }
};

TEST_F(AecHost, AddOnBringsItsMenuGroup)
{
    vt::host::AcadMenuGroups* groups = acedGetAcadWinApp()->GetAcadApplication()->MenuGroups();
    ASSERT_EQ(groups->Count(), 2);
    EXPECT_EQ(groups->Item(1)->Name(), "ADT");
}

} // namespace
