// DrawingRoundTrip_test.cpp: what the drawing layer keeps in a drawing (named data, tagged
// extended data, entity string objects) saved with QSAVE, reopened in a fresh host with OPEN and
// read back equal; the saved file read by an independent DXF reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "cad/AcadUtils/ArxDbgAppXdata.h"
#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/DocLock.h"
#include "cad/NamedData.h"
#include "cad/QRVNonEntDataObject.h"
#include "cad/XdataTags.h"
#include "cad/XqrvAcDbStringObject.h"
#include "platform/arx/AcRxObject.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/Host.h"
#include "platform/host/HostImpl.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

namespace {

// Writes named values, tagged extended data and two string objects through the drawing layer,
// saves the drawing, and compares them after a second host has opened the file. Named() and kTags
// feed both the writing and the reading loops, so the two halves cannot drift apart. The three
// lines are found again by handle text taken before the save, because object ids do not outlive
// the first host's database. At the end a Python script reads the saved file, and whole lines are
// looked up in its output.
std::string BigValue()
{
    // 100 kB of text with line breaks, carets and three-byte characters at every offset.
    std::string v;
    // The size is tested before a line is added, so the text ends with a whole line: 4930 lines,
    // 102420 bytes.
    for (int i = 0; v.size() < 100 * 1024; ++i) v += "Zeile " + std::to_string(i) + " ^ 寸法\r\n";
    return v;
}

const std::map<std::string, std::string>& Named()
{
    // Built once and shared by both hosts. "BROKEN 7" looks like the header of a value split into
    // seven parts and must still come back as plain text; the caret texts look like the sequences
    // DXF uses for control characters.
    static const std::map<std::string, std::string> named = {
        {"QrvDwgDBID", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
        {"lines", "one\ntwo\r\nthree\n"},
        {"carets", "^J ^^ a^b ^"},
        {"utf8", "Größe – 寸法 🙂"},
        {"BROKEN", "BROKEN 7"},
        {"Sched_Doors", BigValue()},
    };
    return named;
}

// One tag to write and to expect back; a null `text` selects the short calls with `value`,
// otherwise `value` is ignored.
struct Tagged {
    int tag;
    const char* text; // null: the 16-bit value
    int value;
};
const Tagged kTags[] = {
    {XdataTag::kFrameOwner, "2A", 0},   {XdataTag::kKeynoteId, "K-17", 0}, {XdataTag::kKeynoteText, "Door ^ note", 0},
    {XdataTag::kFrameHandle, "0000", 0}, {XdataTag::kFrameShape, "hexagon", 0}, {XdataTag::kUserEntity, "Yes", 0},
    {XdataTag::kPosted, nullptr, 1},
};

class DrawingRoundTrip : public ::testing::Test {
protected:
    // The classes are registered before a host starts, so they are known when OPEN reads their
    // objects. In ObjectARX an object of an unregistered class comes in as a proxy, and casts to
    // the class then fail.
    void SetUp() override
    {
        QRVNonEntDataObject::rxInit();
        XqrvAcDbStringObject::rxInit();
        acrxRegisterService(kStringServiceName);
    }
    void start(vt::host::Host& host)
    {
        ASSERT_TRUE(host.start(vt::host::HostOptions()));
    }
    static AcDbDatabase* db() { return acDocManager->curDocument()->database(); }
    static std::vector<AcDbObjectId> entities()
    {
        return vt::host::CurrentSpaceEntities(acDocManager->curDocument());
    }
    vt::testing::TempDir tmp;
};

TEST_F(DrawingRoundTrip, NamedDataExtendedDataAndStringObjectsSurviveSaveAndReopen)
{
    const std::string path = tmp.file("kept.dwg");
    std::vector<std::string> handles;
    {
        vt::host::Host host;
        start(host);
        // SAVEAS names the file that the later QSAVE writes to. In each LINE input the blank
        // enters the second point and the line end is the empty answer that ends the command.
        host.feed("SAVEAS " + path + "\nLINE 0,0 4,0 \nLINE 0,1 4,1 \nLINE 0,2 4,2 \n");
        // A split value replaced by a short one: its parts are deleted before the save.
        ASSERT_EQ(DataSet(db(), "lines", std::string(70000, 'x').c_str()), 1);
        for (const auto& [key, value] : Named()) ASSERT_EQ(DataSet(db(), key.c_str(), value.c_str()), 1) << key;
        std::vector<AcDbObjectId> ids = entities();
        ASSERT_EQ(ids.size(), 3u);
        {
            // The line is opened for write directly here, so the test must hold the document lock
            // itself; the block gives it back before the next calls.
            DocLock lock(db());
            ArxDbgAppXdata xd(kXdataAppName, db());
            AcDbObject* obj = nullptr;
            ASSERT_EQ(acdbOpenObject(obj, ids[0], AcDb::kForWrite), Acad::eOk);
            xd.readFromObject(obj);
            for (const Tagged& t : kTags) {
                if (t.text)
                    xd.setStringByTag(t.tag, t.text);
                else
                    xd.setShortByTag(t.tag, t.value);
            }
            ASSERT_EQ(xd.writeToObject(obj), Acad::eOk);
            obj->close();
        }
        ASSERT_EQ(WriteEntityString(ids[1], "Größe 寸法 ^ text"), 1);
        ASSERT_EQ(WriteEntityString(ids[2], "second"), 1);
        for (const AcDbObjectId& id : ids) {
            CString h;
            ArxDbgUtils::objectIdToHandleText(id, h);
            handles.push_back(h.GetString());
        }
        host.feed("QSAVE\n");
        host.stop();
    }
    {
        vt::host::Host host;
        start(host);
        host.feed("OPEN " + path + "\n");
        ASSERT_EQ(entities().size(), 3u);
        for (const auto& [key, value] : Named()) {
            SCOPED_TRACE(key);
            CString back;
            EXPECT_EQ(DataGet(db(), key.c_str(), back), 1);
            EXPECT_TRUE(std::string(back.GetString()) == value) << back.GetLength() << " bytes";
        }
        AcDbObjectId ids[3];
        for (int i = 0; i < 3; ++i) ASSERT_EQ(ArxDbgUtils::handleTextToObjectId(db(), handles[i].c_str(), ids[i]), Acad::eOk);
        ArxDbgAppXdata xd(kXdataAppName, db());
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenObject(obj, ids[0], AcDb::kForRead), Acad::eOk);
        // `xd` keeps the values it has read, so the line can be closed before they are compared.
        xd.readFromObject(obj);
        obj->close();
        for (const Tagged& t : kTags) {
            SCOPED_TRACE(t.tag);
            if (t.text) {
                CString s;
                EXPECT_TRUE(xd.getStringByTag(t.tag, s));
                EXPECT_STREQ(s, t.text);
            } else {
                int v = 0;
                EXPECT_TRUE(xd.getShortByTag(t.tag, v));
                EXPECT_EQ(v, t.value);
            }
        }
        CString s;
        EXPECT_EQ(ReadEntityString(ids[1], s), 1);
        EXPECT_STREQ(s, "Größe 寸法 ^ text");
        EXPECT_EQ(ReadEntityString(ids[2], s), 1);
        EXPECT_STREQ(s, "second");
        // The first line has extended data but was given no string object, so the read must find
        // none.
        EXPECT_EQ(ReadEntityString(ids[0], s), 0);
        host.stop();
    }

    // The comparisons above have already run, so without ezdxf only the independent reading is
    // left out.
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-ezdxf is not installed";
    const char* data = std::getenv("VT_TEST_DATA");
    // Without VT_TEST_DATA the script path is relative to the working directory. Error output is
    // merged in, so a script that fails shows its reason in the messages below.
    std::string cmd = std::string("/usr/bin/python3 '") + (data ? data : "cad/tests/data") + "/drawing_check.py' '" + path + "' 2>&1";
    const std::string out = vt::testing::ShellOutput(cmd);
    // The line end belongs to the pattern, so "OBJECT XQRVCADPLUGIN 2" does not match a count of
    // 20.
    auto has = [&](const std::string& line) { return out.find(line + "\n") != std::string::npos; };
    EXPECT_TRUE(has("ERRORS 0")) << out;
    EXPECT_TRUE(has("CLASS ASDKMYCLASS QRVNonEntDataObject SAMP2")) << out;
    EXPECT_TRUE(has("CLASS XQRVCADPLUGIN XqrvAcDbStringObject xqrvCADPlugin String Object")) << out;
    EXPECT_TRUE(has("OBJECT XQRVCADPLUGIN 2")) << out;
    EXPECT_TRUE(has("ENTRY QRV_DICTIONARY QrvDwgDBID")) << out;
    // 102420 bytes are more than three full parts of 32767 (98301), so there is a fourth part,
    // numbered 3.
    EXPECT_TRUE(has("ENTRY QRV_DICTIONARY Sched_Doors_3")) << out;
    // The 70000 bytes first stored under "lines" took the parts lines_0 to lines_2; the short
    // value written over them must have removed them from the file as well.
    EXPECT_FALSE(has("ENTRY QRV_DICTIONARY lines_0")) << out;
    EXPECT_TRUE(has("XDATA " + handles[0] + " 1000 K-17")) << out;
    EXPECT_TRUE(has("XDATA " + handles[0] + " 1000 hexagon")) << out;
    EXPECT_TRUE(has("XDATA " + handles[0] + " 1070 101")) << out;
    EXPECT_TRUE(has("XDICT " + handles[1] + " XQRV_STRING_SERVICE")) << out;
}

} // namespace
