// CQrvAcadMenuAec_test.cpp: the "QRV" pull-down menu in the add-on's edition: it goes into the
// add-on's menu group "ADT", and a host without that group shows no menu and says nothing.
#include "cad/CQrvAcadMenu.h"

#include "cad/tests/DrawingHost.h"
#include "platform/host/AcadWinApp.h"
#include "platform/host/aced.h"

namespace {

int QrvOnMenuBar()
{
    vt::host::AcadMenuBar* bar = acedGetAcadWinApp()->GetAcadApplication()->MenuBar();
    int n = 0;
    for (int32_t i = 0; i < bar->Count(); ++i) n += bar->Item(i)->Name() == "QRV";
    return n;
}

class QrvMenuAec : public AecDrawingHost {};

TEST_F(QrvMenuAec, PopupGoesIntoTheAddOnsGroup)
{
    CQrvAcadMenu menu;
    vt::host::AcadMenuGroup* adt = menu.FindMenuGroup();
    ASSERT_NE(adt, nullptr);
    EXPECT_EQ(adt->Name(), "ADT");
    menu.AddPopup();
    menu.FillPopup();
    EXPECT_EQ(QrvOnMenuBar(), 1);
    vt::host::AcadPopupMenu* qrv = adt->Menus()->Item(adt->Menus()->Count() - 1);
    EXPECT_EQ(qrv->Name(), "QRV");
    EXPECT_EQ(qrv->Count(), 11);
    menu.RemovePopup();
    EXPECT_EQ(QrvOnMenuBar(), 0);
}

class QrvMenuWithoutAddOn : public DrawingHost {};

TEST_F(QrvMenuWithoutAddOn, NoGroupNoMenuAndNothingSaid)
{
    CQrvAcadMenu menu;
    EXPECT_EQ(menu.FindMenuGroup(), nullptr);
    const int32_t before = acedGetAcadWinApp()->GetAcadApplication()->MenuBar()->Count();
    std::string said = printed([&] {
        menu.AddPopup();
        menu.FillPopup();
        menu.Refresh();
        menu.RemovePopup();
        menu.DeleteToolbar();
    });
    EXPECT_EQ(said, "");
    EXPECT_EQ(acedGetAcadWinApp()->GetAcadApplication()->MenuBar()->Count(), before);
    EXPECT_EQ(QrvOnMenuBar(), 0);
}

} // namespace
