// CSpecSelectDlg_test.cpp: the association dialog run headless: its lists at start, the
// database kept equal to the left list through adds and removes, the overwrite question, the
// folder pickers and settings, the viewer and editor calls in their order, the messages of
// missing files and selections, and names that are not plain file names.
#include "SpecFixture.h"

#include "platform/win32/display.h"

#include <regex>

using vt::specserver::testing::SpecFixture;

namespace {

using Names = std::vector<std::string>;

// Runs the association dialog through the fixture's script. Each test first sets up files,
// registry values and database rows, then queues what should appear on screen, and only then calls
// ShowDialog, during which the queued lambdas act as the user. The lambdas copy control contents
// into locals, and most checks follow once ShowDialog has returned. Calls to the viewer and editor
// land in viewerLog and editorLog, while Stored reads the database back for comparison with the
// list. The last two tests need no dialog and check the database path and the file name rule
// directly.
class SpecSelectDlgTest : public SpecFixture {};

TEST_F(SpecSelectDlgTest, StartsWithTheInputFoldersDocumentsAndTheWorksheetsFilesAndSavesTheFoldersOnCancel)
{
    Document("Doors.rtf");
    Document("Frames.RTF");
    // Two decoys for the file filter: a text file here and, next, a folder whose name ends in
    // .rtf. Neither may be listed, whereas Frames.RTF must be, so the match ignores case and skips
    // folders.
    vt::testing::WriteFileBytes(dir.file("input/notes.txt"), "x");
    ::mkdir(dir.file("input/x.rtf").c_str(), 0755);
    {
        // The worksheet's files as another session left them.
        SpecDatabaseCreate();
        // The temporary folder holds no database file yet, so opening it raises the creation
        // question. It is answered once here, and the ShowDialog calls below queue no second
        // answer because they find the file already made.
        ExpectNewDatabase();
        ASSERT_TRUE(OpenSpecDatabase());
        SpecSheetFileAdd("W1", "Hinges.sse");
        SpecSheetFileAdd("W2", "Other.sse");
        // With its extension the name is 124 characters long, which shows that neither the
        // database nor the list box cuts it. The W2 row above must stay out of the list, since the
        // dialog works for W1.
        std::string longName(120, 'n');
        SpecSheetFileAdd("W1", (longName + ".sse").c_str());
    }
    auto d = Dialog();
    Names available, associated;
    CString menu, name, type, inputText;
    OnDialog([&](CSpecSelectDlg& dlg) {
        available = Items(dlg.m_available);
        associated = Items(dlg.m_associated);
        dlg.GetDlgItemText(IDC_SPEC_MENUTEXT, menu);
        dlg.GetDlgItemText(IDC_SPEC_PROJECTNAME, name);
        dlg.GetDlgItemText(IDC_SPEC_PROJECTTYPE, type);
        dlg.GetDlgItemText(IDC_SPEC_INPUTFOLDER, inputText);
        dlg.SetDlgItemText(IDC_SPEC_OUTPUTFOLDER, "C:\\Out");
        Click(*dlg.GetDlgItem(IDCANCEL));
    });
    EXPECT_EQ(d->ShowDialog(), 0);
    EXPECT_EQ(available, (Names{"Doors.rtf", "Frames.RTF"})) << "only files matching *.rtf";
    EXPECT_EQ(associated, (Names{"Hinges.sse", std::string(120, 'n') + ".sse"})) << "names listed whole";
    EXPECT_STREQ(menu, "Doors");
    EXPECT_STREQ(name, "Tower");
    EXPECT_STREQ(type, "Office");
    EXPECT_STREQ(inputText, input.c_str());
    CString saved;
    ASSERT_TRUE(CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "OutputSpecFolder", &saved, nullptr, TRUE));
    EXPECT_STREQ(saved, "C:\\Out");
    // Nobody typed an input folder. The value saved is the one the fixture gave through
    // SetRTFLocation, so leaving the dialog stores that too.
    ASSERT_TRUE(CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "InputSpecFolder", &saved, nullptr, TRUE));
    EXPECT_STREQ(saved, input.c_str());

    // The next run starts from the saved folders.
    vt::testing::WriteFileBytes(dir.file("other.rtf"), "x");
    // The object still holds the old input folder from SetRTFLocation. Changing only the registry
    // value shows that a later run reads the saved folder: the list becomes other.rtf, with
    // nothing left of the first run.
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "InputSpecFolder", dir.windows("").c_str(), 0, TRUE);
    OnDialog([&](CSpecSelectDlg& dlg) {
        available = Items(dlg.m_available);
        dlg.GetDlgItemText(IDC_SPEC_OUTPUTFOLDER, saved);
        Click(*dlg.GetDlgItem(IDCANCEL));
    });
    EXPECT_EQ(d->ShowDialog(), 0);
    EXPECT_EQ(available, (Names{"other.rtf"}));
    EXPECT_STREQ(saved, "C:\\Out");
}

TEST_F(SpecSelectDlgTest, WithoutADatabaseTheDialogSaysSoOnceAndTheListWorksInMemory)
{
    // The two ways to end up without an open database. Both must lead to the same warning and the
    // same working list.
    struct Case {
        const char* id;
        bool object; // initQRVDBase called
    } cases[] = {{"no database object", false}, {"the user refuses to make the file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Document("Doors.rtf");
        auto d = Dialog(c.object);
        // Only an existing database object gets as far as asking to create the file. Its question
        // comes before the warning, so it has to be queued first.
        if (c.object)
            ui.messageBox("does not exist.  Do you want to create it?", IDNO);
        ui.messageBox("Unable to initialize the Spec Database", IDOK);
        Names associated;
        OnDialog([&](CSpecSelectDlg& dlg) {
            Select(dlg, dlg.m_available, 0);
            Click(dlg.m_add);
            associated = Items(dlg.m_associated);
            Click(*dlg.GetDlgItem(IDOK));
        });
        EXPECT_EQ(d->ShowDialog(), 0);
        EXPECT_EQ(associated, (Names{"Doors.sse"}));
        EXPECT_EQ(d->GetSSEFileCount(), 1);
        // Stored answers an empty list both when there is no database object and when its file is
        // not open, so this check serves both cases.
        EXPECT_TRUE(Stored().empty());
        SpecDatabaseDelete();
        // The file written by Add must go before the next case. If it stayed, Add would find it
        // and raise the overwrite question, which this script does not answer.
        std::remove(dir.file("specs/Doors.sse").c_str());
    }
}

TEST_F(SpecSelectDlgTest, AddConvertsTheDocumentOnceAndAsksBeforeWritingAnExistingIntermediateAgain)
{
    Document("Doors.rtf");
    auto d = Dialog();
    ExpectNewDatabase();
    Names afterFirst, afterSecond, afterThird;
    std::vector<std::string> storedFirst;
    OnDialog([&](CSpecSelectDlg& dlg) {
        Select(dlg, dlg.m_available, 0);
        Click(dlg.m_add);
        afterFirst = Items(dlg.m_associated);
        // Read while the dialog is still open, which proves that Add writes to the database at
        // once and does not wait for OK.
        storedFirst = Stored();
        // The first Add left Doors.sse in the specification folder, so this click and the next one
        // each raise the overwrite question. The two answers are queued below in the same order.
        Click(dlg.m_add); // "Use Existing "
        afterSecond = Items(dlg.m_associated);
        Click(dlg.m_add); // "OverWrite!"
        afterThird = Items(dlg.m_associated);
        Click(*dlg.GetDlgItem(IDOK));
    });
    ui.dialogAs<CReImportDlg>(8003, "ReImport/OverWrite file warning", [](CReImportDlg& q) {
        CString shownName;
        q.GetDlgItemText(IDC_REIMPORT_FILE, shownName);
        EXPECT_STREQ(shownName, "Doors.sse");
        // Button 2 keeps the existing file, and button 1 in the next answer writes it again.
        q.SendDlgItemMessage(2, BM_CLICK);
    });
    ui.dialogAs<CReImportDlg>(8003, "ReImport/OverWrite file warning", [](CReImportDlg& q) { q.SendDlgItemMessage(1, BM_CLICK); });
    EXPECT_EQ(d->ShowDialog(), 0);

    const std::string target = specs + "\\Doors.sse";
    EXPECT_EQ(afterFirst, (Names{"Doors.sse"}));
    EXPECT_EQ(storedFirst, (Names{"Doors.sse"}));
    EXPECT_EQ(afterSecond, afterFirst);
    EXPECT_EQ(afterThird, afterFirst);
    // Selecting the document gives the single put of member 23. Three Adds give only two calls of
    // member 82, because the middle one kept the file.
    EXPECT_EQ(viewerLog, (Names{"put 23(" + input + "\\Doors.rtf)", "82(" + target + ")", "82(" + target + ")"}))
        << "converted first and on OverWrite!, not on Use Existing";
    // The fixture's viewer writes the path it was last shown into the file it saves, so the
    // content proves which document was converted.
    std::ifstream in(dir.file("specs/Doors.sse"));
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "intermediate of " + input + "\\Doors.rtf");
    EXPECT_EQ(Stored(), (Names{"Doors.sse"}));
    // Three Adds of the same document leave one entry, not three.
    ASSERT_EQ(d->GetSSEFileCount(), 1);
    EXPECT_EQ(Take(d->GetSpecSSE(0)), "Doors.sse");
    EXPECT_EQ(Take(d->GetSelectedFile()), input + "\\Doors.rtf");
}

TEST_F(SpecSelectDlgTest, AddIntoAMissingFolderSaysSoAndListsNothing)
{
    Document("Doors.rtf");
    auto d = Dialog();
    ExpectNewDatabase();
    // Replaces the folder set by Dialog() with one that does not exist. There the fixture's viewer
    // cannot write its file and would answer FALSE to a save.
    d->SetSSELocation(dir.windows("gone").c_str());
    Names associated;
    OnDialog([&](CSpecSelectDlg& dlg) {
        Select(dlg, dlg.m_available, 0);
        Click(dlg.m_add);
        associated = Items(dlg.m_associated);
        // Index -1 clears the selection, so the second Add has nothing to transfer and raises the
        // other message.
        Select(dlg, dlg.m_available, -1);
        Click(dlg.m_add);
        Click(*dlg.GetDlgItem(IDCANCEL));
    });
    ui.messageBox("Unable to Save the intermediate file:\n" + dir.windows("gone") + "\nPlease be sure the folder exists.",
                  IDOK);
    ui.messageBox("Please select a document to transfer from the right side", IDOK);
    EXPECT_EQ(d->ShowDialog(), 0);
    EXPECT_TRUE(associated.empty());
    auto calls = ui.calls();
    // The script matches a box by its text alone. The icon is checked afterwards in the recorded
    // calls, and the assertion that follows guards against dereferencing end() if the box never
    // came up.
    auto box = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.text.find("Unable to Save") == 0; });
    ASSERT_NE(box, calls.end());
    EXPECT_NE(box->detail.find("MB_ICONINFORMATION"), std::string::npos) << box->detail;
}

TEST_F(SpecSelectDlgTest, RemoveSelectsTheNeighbourAndTheDatabaseFollowsTheListCancelKeepsIt)
{
    SpecDatabaseCreate();
    ExpectNewDatabase();
    ASSERT_TRUE(OpenSpecDatabase());
    for (const char* n : {"a.sse", "b.sse", "c.sse", "d.sse"}) {
        Intermediate(n);
        SpecSheetFileAdd("W1", n);
    }
    auto d = Dialog();
    // Each step gives the index to remove, the names left and the index selected afterwards.
    // Removing the last item moves the selection up: index 3 of four gives 2. Removing an earlier
    // one keeps the index, so after index 0 the selection is b.sse, which has moved into its
    // place.
    struct Step {
        int remove;
        Names left;
        int selected;
    } steps[] = {{3, {"a.sse", "b.sse", "c.sse"}, 2}, {0, {"b.sse", "c.sse"}, 0}, {1, {"b.sse"}, 0}};
    std::vector<Names> lists, stored;
    std::vector<int> selections;
    OnDialog([&](CSpecSelectDlg& dlg) {
        for (const Step& s : steps) {
            Select(dlg, dlg.m_associated, s.remove);
            Click(dlg.m_remove);
            lists.push_back(Items(dlg.m_associated));
            selections.push_back(dlg.m_associated.GetCurSel());
            // Taken after each click, so a database that was only brought up to date on closing
            // would fail here.
            stored.push_back(Stored());
        }
        Select(dlg, dlg.m_associated, -1);
        Click(dlg.m_remove);
        Click(*dlg.GetDlgItem(IDCANCEL));
    });
    ui.messageBox("Please select an sse document to remove from the left side.", IDOK);
    EXPECT_EQ(d->ShowDialog(), 0);
    // Must stop the test on a mismatch, because the loop below indexes all three vectors by step.
    ASSERT_EQ(lists.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lists[i], steps[i].left);
        EXPECT_EQ(stored[i], steps[i].left);
        EXPECT_EQ(selections[i], steps[i].selected);
    }
    EXPECT_EQ(Stored(), (Names{"b.sse"})) << "Cancel keeps what the removes wrote";
    EXPECT_EQ(d->GetSSEFileCount(), 1);
}

TEST_F(SpecSelectDlgTest, EditAndPreviewCallTheEditorInOrderAndShowTheDialogAgain)
{
    Intermediate("Doors.sse");
    SpecDatabaseCreate();
    ExpectNewDatabase();
    ASSERT_TRUE(OpenSpecDatabase());
    SpecSheetFileAdd("W1", "Doors.sse");
    auto d = Dialog();
    d->SetScheduleString("Mark\tWidth");
    const std::string path = specs + "\\Doors.sse";
    std::vector<bool> hiddenDuringRun;
    bool visibleAfter = false;
    OnDialog([&](CSpecSelectDlg& dlg) {
        dlg.SetDlgItemText(IDC_SPEC_OUTPUTFOLDER, "C:\\Out");
        // The expected log starts with the calls of the next Edit, so any call made by this click
        // would shift it and fail the comparison.
        Click(dlg.m_edit); // nothing selected: nothing happens
        Select(dlg, dlg.m_associated, 0);
        Click(dlg.m_edit);
        Click(dlg.m_preview);
        visibleAfter = dlg.IsWindowVisible() != FALSE;
        Click(*dlg.GetDlgItem(IDCANCEL));
    });
    EXPECT_EQ(d->ShowDialog(), 0);
    // The factory and the editor it hands out write to the same log. The first "1()" is therefore
    // GetEditor on the factory, and the last one is RunEditor on the editor, which must come after
    // all the values are set.
    const Names edit = {"1()", "2(" + path + ")", "5(7)", "6(Tower)", "10(W1)", "7(Office)", "3(Doors)", "16(Mark\tWidth)", "1()"};
    // Preview differs from Edit in two places: it passes the output folder as member 9 right after
    // the file, and calls member 8 just before the run.
    const Names preview = {"1()", "2(" + path + ")", "9(C:\\Out)", "5(7)", "6(Tower)", "10(W1)", "7(Office)",
                           "3(Doors)", "16(Mark\tWidth)", "8()", "1()"};
    Names expected = edit;
    expected.insert(expected.end(), preview.begin(), preview.end());
    EXPECT_EQ(editorLog, expected) << "GetEditor, then the editor's members by DISPID";
    EXPECT_TRUE(visibleAfter);
    EXPECT_EQ(Take(d->GetSelectedFile()), path) << "Edit selects the file, Preview does not change it";
    EXPECT_EQ(vt::testing::RecordingDispatch::Alive(), 0) << "the editor objects are released";
}

TEST_F(SpecSelectDlgTest, AnEditorErrorIsShownAndTheDialogComesBack)
{
    Intermediate("Doors.sse");
    SpecDatabaseCreate();
    ExpectNewDatabase();
    ASSERT_TRUE(OpenSpecDatabase());
    SpecSheetFileAdd("W1", "Doors.sse");
    auto d = Dialog();
    // The fixture reads this flag at the time of the call and applies it only to member 1 of the
    // editor. GetEditor still succeeds, so the failure comes from the run itself.
    editorFails = true;
    bool visibleAfter = false;
    OnDialog([&](CSpecSelectDlg& dlg) {
        Select(dlg, dlg.m_associated, 0);
        Click(dlg.m_edit);
        visibleAfter = dlg.IsWindowVisible() != FALSE;
        Click(*dlg.GetDlgItem(IDCANCEL));
    });
    // A pattern is used because the error's description is left open; the code of E_FAIL and the
    // ending are fixed.
    ui.messageBoxMatching("^COM Error: 0x80004005\\. .+ : SpecSelect,558$", IDOK);
    EXPECT_EQ(d->ShowDialog(), 0);
    EXPECT_TRUE(visibleAfter);
    // The run was reached and was the last call, so nothing more is sent to the editor after the
    // failure.
    EXPECT_EQ(editorLog.back(), "1()");
}

TEST_F(SpecSelectDlgTest, MissingFilesAndStoredNamesThatAreNotPlainFileNamesOpenNothing)
{
    Intermediate("x.sse");
    // This file really exists at the place "..\x.sse" leads to. The message of a missing file
    // therefore shows that the name is refused for its form, while gone.sse is truly absent.
    vt::testing::WriteFileBytes(dir.file("x.sse"), "outside the folder");
    SpecDatabaseCreate();
    ExpectNewDatabase();
    ASSERT_TRUE(OpenSpecDatabase());
    SpecSheetFileAdd("W1", "..\\x.sse");
    SpecSheetFileAdd("W1", "gone.sse");
    auto d = Dialog();
    const std::string missing = "appears to be missing! - ReImport the file.";
    OnDialog([&](CSpecSelectDlg& dlg) {
        EXPECT_EQ(Items(dlg.m_associated), (Names{"..\\x.sse", "gone.sse"}));
        for (int i = 0; i < 2; ++i) {
            Select(dlg, dlg.m_associated, i); // the viewer is not asked to show it
            Click(dlg.m_preview);             // nor the editor to open it
        }
        Click(*dlg.GetDlgItem(IDCANCEL));
    });
    // Four boxes: each of the two names is reported once on selection and once on Preview.
    for (const std::string& name : {std::string("..\\x.sse"), std::string("..\\x.sse"), std::string("gone.sse"),
                                    std::string("gone.sse")})
        ui.messageBox("The file : " + specs + "\\" + name + "\n" + missing, IDOK);
    EXPECT_EQ(d->ShowDialog(), 0);
    EXPECT_TRUE(viewerLog.empty());
    EXPECT_TRUE(editorLog.empty());
}

TEST_F(SpecSelectDlgTest, ChoosingAnInputFolderRefreshesTheAvailableList)
{
    Document("Doors.rtf");
    ::mkdir(dir.file("more").c_str(), 0755);
    vt::testing::WriteFileBytes(dir.file("more/Glass.rtf"), "x");
    vt::testing::WriteFileBytes(dir.file("more/Glass.doc"), "x");
    auto d = Dialog();
    ExpectNewDatabase();
    Names before, after;
    CString inputText, outputText;
    OnDialog([&](CSpecSelectDlg& dlg) {
        before = Items(dlg.m_available);
        Click(*dlg.GetDlgItem(IDC_SPEC_BROWSEINPUT));
        after = Items(dlg.m_available);
        // Typed before the second picker opens, so that the cancelled choice has a value it could
        // have overwritten.
        dlg.SetDlgItemText(IDC_SPEC_OUTPUTFOLDER, "C:\\Kept");
        Click(*dlg.GetDlgItem(IDC_SPEC_BROWSEOUTPUT));
        dlg.GetDlgItemText(IDC_SPEC_INPUTFOLDER, inputText);
        dlg.GetDlgItemText(IDC_SPEC_OUTPUTFOLDER, outputText);
        Click(*dlg.GetDlgItem(IDOK));
    });
    ui.fileDialog("Choose folder", dir.windows("more"));
    ui.cancelFileDialog("Choose folder");
    EXPECT_EQ(d->ShowDialog(), 0);
    EXPECT_EQ(before, (Names{"Doors.rtf"}));
    EXPECT_EQ(after, (Names{"Glass.rtf"}));
    EXPECT_STREQ(inputText, dir.windows("more").c_str());
    EXPECT_STREQ(outputText, "C:\\Kept") << "a cancelled choice leaves the folder";
}

TEST_F(SpecSelectDlgTest, TheDialogAsAPicture)
{
    Document("Doors.rtf");
    Document("Frames.rtf");
    auto d = Dialog();
    ExpectNewDatabase();
    OnDialog([&](CSpecSelectDlg& dlg) {
        Select(dlg, dlg.m_available, 0);
        Click(dlg.m_add);
        // Lets waiting messages, paints among them, be handled before the window is saved as a
        // picture.
        vt::win32::test::PumpMessages();
        const char* keep = std::getenv("VT_KEEP_PNG");
        // VT_KEEP_PNG names a folder to keep the picture in; otherwise it goes to the test's
        // temporary folder. Only the saving is checked, not how the dialog looks.
        EXPECT_TRUE(vt::win32::SaveWindowPng(dlg.m_hWnd, std::string(keep && *keep ? keep : ::testing::TempDir()) +
                                                              "/dialog-8000-spec-association.png"));
        Click(*dlg.GetDlgItem(IDOK));
    });
    EXPECT_EQ(d->ShowDialog(), 0);
}

TEST(SpecDatabasePath, IsTheDatabaseFolderWithOneSeparatorAndTheFileName)
{
    struct Case {
        const char* value; // null: SSELOCATION unset
        const char* path;
    } cases[] = {
        {nullptr, "C:\\Program Files\\Qorvane\\TESSAPLAN\\SpecDb\\VrellDBase.vrdb"},
        {"", "C:\\Program Files\\Qorvane\\TESSAPLAN\\SpecDb\\VrellDBase.vrdb"},
        {"D:\\Specs", "D:\\Specs\\VrellDBase.vrdb"},
        {"D:\\Specs\\", "D:\\Specs\\VrellDBase.vrdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        HKEY key = nullptr;
        // Clears what an earlier case or test left, since the registry value outlives a single
        // pass of the loop. If the key cannot be opened, the step is skipped.
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
            RegDeleteValue(key, "SSELOCATION");
            RegCloseKey(key);
        }
        // A null case writes nothing, which keeps "unset" apart from a value that is present.
        if (c.value)
            CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "SSELOCATION", c.value, 0, TRUE);
        EXPECT_STREQ(SpecDatabasePath(), c.path);
    }
}

TEST(IsPlainFileName, AcceptsOnlyANameWithoutFolderOrDrive)
{
    // Dots inside a name are fine, as in a..b.sse; only the whole names "." and ".." are refused.
    // C:x.sse has no separator, yet its drive makes it more than a file name.
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {{"Doors.sse", true}, {"a..b.sse", true},  {"", false},        {".", false},
                 {"..", false},       {"..\\x.sse", false}, {"a/b.sse", false}, {"C:x.sse", false},
                 {"\\\\srv\\x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPlainFileName(c.name), c.plain);
    }
}

} // namespace
