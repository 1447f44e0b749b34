// DxfFile_test.cpp: saving and reading drawings: a round trip of every kind of content, stable
// handles, proxies of unknown classes, refused and damaged files, atomic saves, and an
// independent reader and writer (ezdxf) as the peer.
#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/AcDbProxyObject.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/tests/SavedRecords.h"
#include "platform/arx/tests/ScheduleTable.h"
#include "testing/ForeignDrawings.h"
#include "testing/HeapInUse.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A custom object with a text, filed through both filers.
class DxfNote : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(DxfNote)
    std::string value;
    // The base class fields go first and the text after them. A DWG filer stream carries no group
    // codes, so dwgInFields has to read in exactly this order, or the text would be taken from the
    // wrong place.
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* f) const override
    {
        AcDbObject::dwgOutFields(f);
        return f->writeString(value.c_str());
    }
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* f) override
    {
        AcDbObject::dwgInFields(f);
        CString s;
        f->readString(s);
        value = s.str();
        // Neither read is checked on its own. The filer remembers a failure, so its status after
        // the last read answers for both.
        return f->filerStatus();
    }
    // Writes the base groups, then the marker 100 "DxfNote", then the text as group 300.
    // dxfInFields looks for exactly this sequence, and the tests that spell out DXFNOTE records by
    // hand use the same body, so a change here has to be made in those strings as well.
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* f) const override
    {
        AcDbObject::dxfOutFields(f);
        f->writeString(100, "DxfNote");
        return f->writeString(300, value.c_str());
    }
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* f) override
    {
        // The base class has to take its own groups first, as the subclass marker is looked for at
        // the place where the base stops reading. Where the marker is not found, the text keeps
        // its old value and the filer's status is the answer.
        Acad::ErrorStatus es = AcDbObject::dxfInFields(f);
        if (es != Acad::eOk) return es;
        if (!f->atSubclassData("DxfNote")) return f->filerStatus();
        resbuf rb;
        if (f->readItem(&rb) != Acad::eOk || rb.restype != 300) {
            // A group that is not the expected 300 is handed back to the filer, so that whoever
            // reads next still sees it, and the record is answered as invalid.
            f->pushBackItem();
            return Acad::eInvalidDxfCode;
        }
        value = rb.resval.rstring;
        return Acad::eOk;
    }
};
// DXFNOTE is the record name under which the class is written and recognised. The drawings built
// as strings further down use it, so it cannot be changed here alone.
ACRX_DXF_DEFINE_MEMBERS(DxfNote, AcDbObject, 25, 76, 0, DXFNOTE, NoteApp)

// A second custom class, registered and removed again by the proxy test.
class GoneObject : public DxfNote {
public:
    // The descriptor is a plain static pointer and not one made by the class macros, so that a
    // test can create it with newAcRxClass and delete it again. Outside that span isA answers
    // null. Filing is inherited from DxfNote, so a record of this class carries the DxfNote marker
    // and group 300.
    static AcRxClass* desc() { return s_desc; }
    AcRxClass* isA() const override { return s_desc; }
    static AcRxClass* s_desc;
    static AcRxObject* make() { return new GoneObject(); }
};
AcRxClass* GoneObject::s_desc = nullptr;

// The comma expression runs rxInit while static objects are initialised and then yields true. The
// variable exists for that effect: by the time a test reads a drawing, DXFNOTE records have a
// class that can take them.
const bool registered = (DxfNote::rxInit(), true);

// A default drawing that is the working database for as long as the object lives. The destructor
// sets the working database to null and does not restore an earlier one, so the lives of two
// Drawings must not overlap where the outer one is still needed as the working database.
struct Drawing {
    AcDbDatabase db;
    Drawing() { acdbHostApplicationServices()->setWorkingDatabase(&db); }
    ~Drawing() { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }

    // Puts a new entity into a space (model space when none is given) and closes both the entity
    // and the space. The database owns the entity afterwards, so a caller who wants to change it
    // again has to reopen it by the id. The checks are EXPECT and not ASSERT because ASSERT can
    // only be used in functions that return void.
    AcDbObjectId append(AcDbEntity* e, AcDbObjectId space = AcDbObjectId::kNull)
    {
        if (space.isNull()) space = db.modelSpaceId();
        AcDbBlockTableRecord* btr = nullptr;
        EXPECT_EQ(Acad::eOk, acdbOpenObject(btr, space, AcDb::kForWrite));
        AcDbObjectId id;
        EXPECT_EQ(Acad::eOk, btr->appendAcDbEntity(id, e));
        e->close();
        btr->close();
        return id;
    }
    // Attaches extended data under the name Tessaplan: the integer 1, the text, and a braced group
    // holding the integer 3. The name has to be registered in the drawing first; the tests do so
    // with acdbRegApp before they call this.
    void xdata(AcDbObjectId id, const char* text)
    {
        AcDbObject* o = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(o, id, AcDb::kForWrite));
        resbuf* rb = acutNewRb(1001);
        rb->resval.rstring = acutNewString("Tessaplan");
        // Each step links a new buffer behind t and moves t onto it, while rb stays at the head.
        // The head is what setXData and acutRelRb need. The order is fixed by the format: the 1001
        // name comes first and the 1002 braces have to balance.
        resbuf* t = rb->rbnext = acutNewRb(1070);
        t->resval.rint = 1;
        t = t->rbnext = acutNewRb(1000);
        t->resval.rstring = acutNewString(text);
        t = t->rbnext = acutNewRb(1002);
        t->resval.rstring = acutNewString("{");
        t = t->rbnext = acutNewRb(1070);
        t->resval.rint = 3;
        t = t->rbnext = acutNewRb(1002);
        t->resval.rstring = acutNewString("}");
        EXPECT_EQ(Acad::eOk, o->setXData(rb));
        // The chain still belongs to this function after setXData, whatever that answered. One
        // call releases all its buffers together with the strings made by acutNewString.
        acutRelRb(rb);
        o->close();
    }
};

// Equal files; otherwise the place where they part, with some context.
::testing::AssertionResult sameBytes(const std::string& a, const std::string& b)
{
    if (a == b) return ::testing::AssertionSuccess();
    // Where one file is the beginning of the other, the loop stops at the shorter length, so i is
    // never past the end of either string and both substr calls below stay in range.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // The excerpt begins at most 120 bytes before the difference and is 240 bytes long, so the
    // difference lies near its middle. For i = 500 it shows bytes 380 to 619; for i = 50 it begins
    // at byte 0.
    size_t from = i > 120 ? i - 120 : 0;
    return ::testing::AssertionFailure() << "files part at byte " << i << ":\n<<<" << a.substr(from, 240) << "\n>>>"
                                         << b.substr(from, 240);
}

// The handle as hexadecimal text, the form in which the file and the peer's output spell it. A
// 64-bit handle has at most 16 digits, so 32 bytes hold it with its terminator.
std::string hex(AcDbObjectId id)
{
    char b[32];
    id.handle().getIntoAsciiBuffer(b, sizeof b);
    return b;
}

// Finds an object by its handle, because object ids belong to one open database while handles are
// saved with the drawing. An unknown handle and an object of another class both give null. What is
// returned is open for read, and the caller has to close it.
template <class T>
T* openAt(AcDbDatabase& db, const std::string& handle)
{
    AcDbObjectId id;
    if (db.getAcDbObjectId(id, false, AcDbHandle(handle.c_str())) != Acad::eOk) return nullptr;
    T* obj = nullptr;
    if (acdbOpenObject(obj, id, AcDb::kForRead) != Acad::eOk) return nullptr;
    return obj;
}

// Flattens the extended data into its values, each followed by a semicolon, with the application
// name first. What Drawing::xdata attaches for the text "A" reads "Tessaplan;1;A;{;3;};". Groups
// that are not strings are printed from the 16-bit integer field, which suits the 1070 groups used
// here but not reals or points.
std::string xdataText(AcDbObject* o)
{
    resbuf* x = o->xData("Tessaplan");
    std::string out;
    for (resbuf* p = x; p; p = p->rbnext) {
        if (acdbGroupCodeToType(p->restype) == RTSTR) out += std::string(p->resval.rstring) + ";";
        else out += std::to_string(p->resval.rint) + ";";
    }
    acutRelRb(x);
    return out;
}

} // namespace

// Builds one drawing with content of many kinds, saves it, reads it into an empty database and
// compares field by field, then saves again and compares the bytes. The field checks show that
// values are understood when read; the byte comparison catches a loss in anything the checks do
// not name.
TEST(DxfFile, RoundTripKeepsEveryKindOfContent)
{
    vt::testing::TempDir dir;
    std::string path = dir.windows("plan.dwg");
    // 102,400 characters with a line break at positions 0, 1000, 2000 and so on up to 102000, so
    // the text also begins with a break. It is far longer than the 250 characters that one text
    // group of an MTEXT record carries, so the pieces have to be joined again without a loss at
    // the seams.
    std::string big(100 * 1024, 'x');
    for (size_t i = 0; i < big.size(); i += 1000) big[i] = '\n';
    // A line break is written to the file as ^J, so a caret in the text, and above all a caret
    // followed by J, has to be written in another way, or it would come back as a break. The
    // accented letters, the euro sign and the tab check that UTF-8 and control characters survive.
    const std::string tricky = "line one\nline two ^ caret ^J not a break \xC3\xA9t\xC3\xA9 \xE2\x82\xAC\ttab";

    // The handles are kept as text because they are what still identifies the objects after the
    // writing drawing is destroyed at the end of the block. Nothing read later can come from its
    // memory.
    std::string hMText, hBig, hText, hLine, hCircle, hEllipse, hPline, hLeader, hInsert, hTable, hNote, hFrame;
    {
        Drawing d;
        // acdbRegApp takes no database and registers the name in the working one, so the Drawing
        // has to exist before this call. The call in turn has to come before any extended data
        // under that name.
        ASSERT_EQ(RTNORM, acdbRegApp("Tessaplan"));
        d.db.setTilemode(false);
        d.db.setDimtxt(0.25);
        d.db.setDimscale(48);
        d.db.setOsmode(0);
        // Origin, then X axis, then Y axis. The axes are turned a quarter: X points along the
        // world's Y and Y along its negative X, so that X cross Y is still the world's Z.
        d.db.setUcs({1, 2, 0}, AcGeVector3d::kYAxis, -AcGeVector3d::kXAxis);

        AcDbMText* mt = new AcDbMText();
        mt->setLocation({1, 2, 0});
        mt->setAttachment(AcDbMText::kMiddleLeft);
        mt->setTextHeight(2.5);
        mt->setContents(tricky.c_str());
        AcDbObjectId mtId = d.append(mt);
        hMText = hex(mtId);
        d.xdata(mtId, "K-1 ^ caret");
        AcDbMText* bigText = new AcDbMText();
        bigText->setContents(big.c_str());
        hBig = hex(d.append(bigText));
        hText = hex(d.append(new AcDbText({5, 5, 0}, "plain text", AcDbObjectId::kNull, 1.5, 0.5)));
        hLine = hex(d.append(new AcDbLine({0, 0, 0}, {10, 5, 0})));
        hCircle = hex(d.append(new AcDbCircle({3, 3, 0}, AcGeVector3d::kZAxis, 2)));
        hEllipse = hex(d.append(new AcDbEllipse({0, 0, 0}, AcGeVector3d::kZAxis, {4, 0, 0}, 0.5)));
        AcDbPolyline* pl = new AcDbPolyline();
        pl->addVertexAt(0, {0, 0}, 0.5, 0.1, 0.2);
        pl->addVertexAt(1, {4, 0});
        // A bulge of -1 is a half circle drawn clockwise. It stands on the last vertex, so it
        // shapes the segment that closes the polyline back to the first one and would have no
        // segment to act on if the closed flag were lost.
        pl->addVertexAt(2, {4, 3}, -1);
        pl->setClosed(true);
        hPline = hex(d.append(pl));
        AcDbLeader* leader = new AcDbLeader();
        leader->appendVertex({0, 0, 0});
        leader->appendVertex({5, 5, 0});
        AcDbObjectId leaderId = d.append(leader);
        hLeader = hex(leaderId);
        {
            // append has closed the leader, so it is opened again here. The attachment is made by
            // object id, which the text has only since it was put into the drawing; that is why
            // the text is appended before the leader.
            AcDbLeader* l = nullptr;
            ASSERT_EQ(Acad::eOk, acdbOpenObject(l, leaderId, AcDb::kForWrite));
            l->attachAnnotation(mtId);
            l->evaluateLeader();
            l->close();
        }
        // A named block with an attribute definition, a reference with its attribute.
        AcDbBlockTable* bt = nullptr;
        ASSERT_EQ(Acad::eOk, d.db.getBlockTable(bt, AcDb::kForWrite));
        // The record joins the block table before anything is put into it. That gives it the id
        // which the block reference below needs, and puts it in the database when its contents
        // arrive.
        AcDbBlockTableRecord* blk = new AcDbBlockTableRecord();
        blk->setName("DOORTAG");
        AcDbObjectId blkId;
        ASSERT_EQ(Acad::eOk, bt->add(blkId, blk));
        blk->appendAcDbEntity(new AcDbCircle({0, 0, 0}, AcGeVector3d::kZAxis, 1));
        AcDbAttributeDefinition* def = new AcDbAttributeDefinition({0, 0, 0}, "D000", "MARK", "Mark");
        blk->appendAcDbEntity(def);
        def->close();
        blk->close();
        AcDbBlockTableRecord* xref = new AcDbBlockTableRecord();
        // The path is what makes this record an external reference; no block contents are given.
        // The test puts no drawing at that path, so the reader has to keep the name and the path
        // and carry on without the referenced drawing.
        xref->setName("XPLAN");
        xref->setPathName("C:\\Projects\\other.dwg");
        bt->add(xref);
        xref->close();
        bt->close();
        AcDbBlockReference* ref = new AcDbBlockReference({20, 20, 0}, blkId);
        AcDbObjectId refId = d.append(ref);
        hInsert = hex(refId);
        {
            // The reference is already in the drawing when it gets its attribute, so that the
            // attribute receives an id and has the reference as its owner. The check of ownerId
            // after reading depends on that link.
            AcDbBlockReference* r = nullptr;
            ASSERT_EQ(Acad::eOk, acdbOpenObject(r, refId, AcDb::kForWrite));
            AcDbAttribute* a = new AcDbAttribute();
            a->setTag("MARK");
            a->setTextString("D101");
            a->setPosition({20, 20, 0});
            ASSERT_EQ(Acad::eOk, r->appendAttribute(a));
            a->close();
            r->close();
        }
        // A table style and a table.
        AcDbDictionary* styles = nullptr;
        ASSERT_EQ(Acad::eOk, d.db.getTableStyleDictionary(styles, AcDb::kForWrite));
        AcDbTableStyle* ts = new AcDbTableStyle();
        AcDbObjectId tsId;
        // The style is placed in the dictionary first, which yields the id that the table is given
        // below. A table refers to its style by this id, so the style has to be in the drawing
        // before setTableStyle.
        ASSERT_EQ(Acad::eOk, styles->setAt("QRVTableStyle", ts, tsId));
        ts->setName("QRVTableStyle");
        AcCmColor red, yellow;
        red.setColorIndex(1);
        yellow.setColorIndex(2);
        ts->setColor(red, AcDb::kTitleRow);
        ts->setColor(yellow, AcDb::kHeaderRow);
        // One call for all row types, while the two colours above are set for one row type each.
        // After reading, the alignment is asked of the data rows alone, which shows that the
        // combined value was spread over the separate types.
        ts->setAlignment(AcDb::kMiddleCenter, AcDb::kAllRows);
        ts->close();
        styles->close();
        AcDbTable* table = new AcDbTable();
        table->setTableStyle(tsId);
        // The columns and rows come before any text, since setTextString, mergeCells and the size
        // calls below address cells that have to exist.
        table->setNumColumns(2);
        table->setNumRows(3);
        table->setTextString(0, 0, "Door Schedule");
        table->setTextString(1, 0, "Mark");
        table->setTextString(1, 1, "Width");
        table->setTextString(2, 0, "D101");
        table->setTextString(2, 1, "3'-0\"");
        // The arguments are first row, last row, first column, last column, so this joins the two
        // cells of the title row. The checks after reading ask cell (0, 1), the covered one, for
        // its range and expect (1, 1) to be free.
        table->mergeCells(0, 0, 0, 1);
        table->setColumnWidth(0, 12.5);
        table->setRowHeight(2, 7.5);
        table->setContentColor(1, 1, red);
        table->setPosition({30, 30, 0});
        hTable = hex(d.append(table));
        // Named data: a custom object in a sub-dictionary of the named-object dictionary.
        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(Acad::eOk, d.db.getNamedObjectsDictionary(nod, AcDb::kForWrite));
        AcDbDictionary* qrv = new AcDbDictionary();
        AcDbObjectId qrvId;
        // The inner dictionary is added to the outer one before it is filled. Only then is it part
        // of the drawing, so that the note put into it gets a handle that can be noted for later.
        nod->setAt("QRV_DICTIONARY", qrv, qrvId);
        nod->close();
        DxfNote* note = new DxfNote();
        note->value = tricky;
        AcDbObjectId noteId;
        qrv->setAt("QrvDwgDBID", note, noteId);
        hNote = hex(noteId);
        note->close();
        qrv->close();
        // An extension dictionary and a persistent reactor on the circle.
        AcDbObjectId circleId;
        // The circle was closed when it was appended, and only its handle was kept. The lookup
        // turns that text back into an id in the same database.
        d.db.getAcDbObjectId(circleId, false, AcDbHandle(hCircle.c_str()));
        AcDbCircle* c = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(c, circleId, AcDb::kForWrite));
        c->createExtensionDictionary();
        AcDbDictionary* xd = nullptr;
        acdbOpenObject(xd, c->extensionDictionary(), AcDb::kForWrite);
        DxfNote* s = new DxfNote();
        s->value = "PLACER";
        AcDbObjectId sid;
        xd->setAt("XQRV_STRING_SERVICE", s, sid);
        s->close();
        xd->close();
        // A persistent reactor is held as an object id and saved as a handle. The note serves as
        // the target here because it is saved as well, so the link can be compared by handle after
        // reading.
        c->addPersistentReactor(noteId);
        c->close();
        hFrame = hCircle;
        ASSERT_EQ(Acad::eOk, d.db.saveAs(path.c_str())) << d.db.vtLastFileError();
    }

    // The first argument, false, leaves out the default drawing. Whatever the checks below find
    // therefore came from the file and was not already there.
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(path.c_str())) << db.vtLastFileError();
    EXPECT_STREQ(path.c_str(), db.originalFileName());
    EXPECT_FALSE(db.tilemode());
    EXPECT_DOUBLE_EQ(0.25, db.dimtxt());
    EXPECT_DOUBLE_EQ(48, db.dimscale());
    EXPECT_EQ(0, db.osmode());
    EXPECT_TRUE(db.ucsxdir().isEqualTo(AcGeVector3d::kYAxis));
    EXPECT_TRUE(db.ucsorg().isEqualTo({1, 2, 0}));

    AcDbMText* mt = openAt<AcDbMText>(db, hMText);
    ASSERT_NE(nullptr, mt);
    EXPECT_EQ(tricky, mt->contentsConst());
    EXPECT_EQ(AcDbMText::kMiddleLeft, mt->attachment());
    EXPECT_DOUBLE_EQ(2.5, mt->textHeight());
    // The application name is cut from the front so that the expected text shows just what the
    // helper attached: the integer, the text with its caret, and the braced 3, in the order they
    // were set.
    EXPECT_EQ("1;K-1 ^ caret;{;3;};", xdataText(mt).substr(std::string("Tessaplan;").size()));
    mt->close();
    AcDbMText* bigText = openAt<AcDbMText>(db, hBig);
    ASSERT_NE(nullptr, bigText);
    EXPECT_EQ(big, bigText->contentsConst());
    bigText->close();
    AcDbText* text = openAt<AcDbText>(db, hText);
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("plain text", text->textStringConst());
    EXPECT_DOUBLE_EQ(1.5, text->height());
    // The file states the rotation in degrees while the class holds radians. 0.5 is written as
    // about 28.65 and converted back, which may move the last digit, so this value is compared
    // with a tolerance and the height is not.
    EXPECT_NEAR(0.5, text->rotation(), 1e-12);
    text->close();
    AcDbLine* line = openAt<AcDbLine>(db, hLine);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(AcGePoint3d(10, 5, 0), line->endPoint());
    line->close();
    AcDbEllipse* el = openAt<AcDbEllipse>(db, hEllipse);
    ASSERT_NE(nullptr, el);
    EXPECT_DOUBLE_EQ(0.5, el->radiusRatio());
    EXPECT_EQ(AcGeVector3d(4, 0, 0), el->majorAxis());
    el->close();
    AcDbPolyline* pl = openAt<AcDbPolyline>(db, hPline);
    ASSERT_NE(nullptr, pl);
    ASSERT_EQ(3u, pl->numVerts());
    double bulge = 0, sw = 0, ew = 0;
    pl->getBulgeAt(0, bulge);
    pl->getWidthsAt(0, sw, ew);
    EXPECT_DOUBLE_EQ(0.5, bulge);
    EXPECT_DOUBLE_EQ(0.1, sw);
    EXPECT_DOUBLE_EQ(0.2, ew);
    pl->getBulgeAt(2, bulge);
    EXPECT_DOUBLE_EQ(-1, bulge);
    EXPECT_TRUE(pl->isClosed());
    pl->close();
    AcDbLeader* leader = openAt<AcDbLeader>(db, hLeader);
    ASSERT_NE(nullptr, leader);
    EXPECT_EQ(2, leader->numVertices());
    // The id held by the leader belongs to the database just read, so it cannot be compared with
    // mtId of the first drawing. The handles are equal if the link was kept.
    EXPECT_EQ(hMText, hex(leader->annotationObjId()));
    leader->close();
    AcDbBlockReference* ref = openAt<AcDbBlockReference>(db, hInsert);
    ASSERT_NE(nullptr, ref);
    AcDbBlockTableRecord* blk = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(blk, ref->blockTableRecord(), AcDb::kForRead));
    EXPECT_EQ("DOORTAG", blk->vtName());
    EXPECT_TRUE(blk->hasAttributeDefinitions());
    blk->close();
    // attributeIterator hands over a new iterator that the caller has to delete. It steps through
    // ids, so the attribute is opened and closed on its own.
    AcDbObjectIterator* it = ref->attributeIterator();
    ASSERT_FALSE(it->done());
    AcDbAttribute* attr = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(attr, it->objectId(), AcDb::kForRead));
    EXPECT_STREQ("MARK", attr->tagConst());
    EXPECT_STREQ("D101", attr->textStringConst());
    EXPECT_EQ(ref->objectId(), attr->ownerId());
    attr->close();
    delete it;
    ref->close();
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(Acad::eOk, db.getBlockTable(bt, AcDb::kForRead));
    AcDbBlockTableRecord* xref = nullptr;
    ASSERT_EQ(Acad::eOk, bt->getAt("xplan", xref, AcDb::kForRead)); // names without case
    EXPECT_TRUE(xref->isFromExternalReference());
    const ACHAR* xpath = nullptr;
    xref->pathName(xpath);
    EXPECT_STREQ("C:\\Projects\\other.dwg", xpath);
    xref->close();
    bt->close();
    AcDbTable* table = openAt<AcDbTable>(db, hTable);
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(3u, table->numRows());
    EXPECT_EQ(2u, table->numColumns());
    EXPECT_STREQ("Door Schedule", table->textStringConst(0, 0));
    EXPECT_STREQ("3'-0\"", table->textStringConst(2, 1));
    int r0 = -1, r1 = -1, c0 = -1, c1 = -1;
    EXPECT_TRUE(table->isMergedCell(0, 1, &r0, &r1, &c0, &c1));
    EXPECT_EQ(0, c0);
    EXPECT_EQ(1, c1);
    EXPECT_FALSE(table->isMergedCell(1, 1));
    EXPECT_DOUBLE_EQ(12.5, table->columnWidth(0));
    EXPECT_DOUBLE_EQ(7.5, table->rowHeight(2));
    EXPECT_EQ(1, table->contentColor(1, 1).colorIndex());
    EXPECT_EQ(2, table->contentColor(AcDb::kHeaderRow).colorIndex()); // from the style
    AcDbTableStyle* ts = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(ts, table->tableStyle(), AcDb::kForRead));
    const ACHAR* tsName = nullptr;
    ts->getName(tsName);
    EXPECT_STREQ("QRVTableStyle", tsName);
    EXPECT_EQ(AcDb::kMiddleCenter, ts->alignment(AcDb::kDataRow));
    ts->close();
    table->close();
    DxfNote* note = openAt<DxfNote>(db, hNote);
    ASSERT_NE(nullptr, note);
    EXPECT_EQ(tricky, note->value);
    note->close();
    AcDbDictionary* nod = nullptr;
    ASSERT_EQ(Acad::eOk, db.getNamedObjectsDictionary(nod, AcDb::kForRead));
    AcDbObjectId qrvId;
    EXPECT_EQ(Acad::eOk, nod->getAt("QRV_DICTIONARY", qrvId));
    nod->close();
    AcDbCircle* c = openAt<AcDbCircle>(db, hFrame);
    ASSERT_NE(nullptr, c);
    // A circle that lost its reactor gives an empty list. The null id used in that case makes the
    // comparison fail with a readable text, where taking element 0 would read past the end.
    EXPECT_EQ(hNote, hex(c->persistentReactorIds().empty() ? AcDbObjectId() : c->persistentReactorIds()[0]));
    AcDbDictionary* xd = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(xd, c->extensionDictionary(), AcDb::kForRead));
    EXPECT_TRUE(xd->has("XQRV_STRING_SERVICE"));
    xd->close();
    c->close();

    // Saved again, the file is the same: nothing is lost or renumbered on the way.
    std::string again = dir.windows("again.dwg");
    ASSERT_EQ(Acad::eOk, db.saveAs(again.c_str()));
    EXPECT_TRUE(sameBytes(vt::testing::ReadFileBytes(dir.file("plan.dwg")), vt::testing::ReadFileBytes(dir.file("again.dwg"))));
}

// The second line has the higher handle and is erased before the save, so no saved object shows
// that the handle was ever used. The seed in the file has to account for it. If the reader worked
// the next handle out from the objects it found, the new line could receive the erased one's.
TEST(DxfFile, HandlesOfErasedObjectsAreNotGivenAgainAfterReopening)
{
    vt::testing::TempDir dir;
    std::string path = dir.file("h.dwg");
    std::string erased, kept;
    {
        Drawing d;
        AcDbObjectId a = d.append(new AcDbLine({0, 0, 0}, {1, 1, 0}));
        AcDbObjectId b = d.append(new AcDbLine({0, 0, 0}, {2, 2, 0}));
        erased = hex(b);
        kept = hex(a);
        AcDbObject* o = nullptr;
        acdbOpenObject(o, b, AcDb::kForWrite);
        o->erase();
        o->close();
        ASSERT_EQ(Acad::eOk, d.db.saveAs(path.c_str()));
    }
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(path.c_str()));
    AcDbObjectId id;
    EXPECT_EQ(Acad::eOk, db.getAcDbObjectId(id, false, AcDbHandle(kept.c_str())));
    EXPECT_NE(Acad::eOk, db.getAcDbObjectId(id, false, AcDbHandle(erased.c_str()))); // not saved
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
    AcDbObjectId fresh;
    ms->appendAcDbEntity(fresh, new AcDbLine());
    // The new line was passed straight into the call and no pointer to it was kept, so it is
    // reached through its id to be closed.
    fresh.stub()->obj->close();
    ms->close();
    // The handles are compared as numbers. As text, "9" would count as greater than "10".
    EXPECT_LT(AcDbHandle(erased.c_str()), fresh.handle());
}

// A handle at the top of the range, above which no seed can be, refuses the drawing by its line;
// a handle just below it, or a $HANDSEED at the top, never gives a new object the handle 0 or
// one the drawing holds: new lines get handles of their own, the drawing saves and its save
// reads back with them.
TEST(DxfFile, HandleNearTheTopIsRefusedByItsLineOrLeavesRoomForNewObjects)
{
    auto drawing = [](const std::string& seed, const std::string& handle) {
        std::string s;
        if (!seed.empty()) s += "  0\nSECTION\n  2\nHEADER\n  9\n$HANDSEED\n  5\n" + seed + "\n  0\nENDSEC\n";
        return s + "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n" + handle +
               "\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n  0\nENDSEC\n  0\nEOF\n";
    };
    auto handleOfLine = [](const std::string& bytes) {
        // The text searched for is 9 bytes long, so adding 9 gives the start of the handle, which
        // runs to the end of its line. It is taken as spelled, in small letters in one case, and
        // parsed as a handle when it is looked up.
        const size_t at = bytes.find("LINE\n  5\n") + 9;
        return bytes.substr(at, bytes.find('\n', at) - at);
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* refusal; // nullptr: the drawing reads
    } cases[] = {
        {"the top handle", drawing("", "FFFFFFFFFFFFFFFF"), "line 8: the handle FFFFFFFFFFFFFFFF leaves no handle above it"},
        {"the one below it", drawing("", "fffffffffffffffe"), nullptr},
        {"a handle near the top", drawing("", "FFFFFFFFFFFFFFF0"), nullptr},
        {"the top seed", drawing("FFFFFFFFFFFFFFFF", "2A"), nullptr},
        {"the top seed and the handle below it", drawing("FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFE"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vt::testing::TempDir dir;
        ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("top.dwg"), c.bytes));
        AcDbDatabase db(false, true);
        const Acad::ErrorStatus es = db.readDwgFile(dir.file("top.dwg").c_str());
        if (c.refusal) {
            EXPECT_EQ(Acad::eDwgNeedsRecovery, es);
            EXPECT_NE(std::string::npos, std::string(db.vtLastFileError()).find(c.refusal)) << db.vtLastFileError();
            continue;
        }
        ASSERT_EQ(Acad::eOk, es) << db.vtLastFileError();
        AcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
        std::set<uint64_t> handles;
        // Three lines, because one would not be enough to show the edge. With FFFFFFFFFFFFFFFE in
        // use at most one number is left above it, so the others have to come from lower free
        // handles and not from a counter that runs over to 0.
        for (int k = 0; k < 3; ++k) {
            AcDbObjectId id;
            ASSERT_EQ(Acad::eOk, ms->appendAcDbEntity(id, new AcDbLine({0, 0, 0}, {1.0 + k, 1, 0})));
            id.stub()->obj->close();
            EXPECT_NE(0u, id.handle().value());
            // insert answers false in its second part for a value already in the set, so two new
            // lines sharing a handle are caught. The line that came with the file is not in the
            // set; it is looked up separately after the drawing is saved and read back.
            EXPECT_TRUE(handles.insert(id.handle().value()).second);
        }
        ms->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("saved.dwg").c_str())) << db.vtLastFileError();
        AcDbDatabase back(false, true);
        ASSERT_EQ(Acad::eOk, back.readDwgFile(dir.file("saved.dwg").c_str())) << back.vtLastFileError();
        for (uint64_t h : handles) {
            AcDbObjectId id;
            EXPECT_EQ(Acad::eOk, back.getAcDbObjectId(id, false, AcDbHandle(h)));
        }
        AcDbObjectId line;
        EXPECT_EQ(Acad::eOk, back.getAcDbObjectId(line, false, AcDbHandle(handleOfLine(c.bytes).c_str())));
    }
}

// The class exists while the first drawing is written and is removed before that drawing is read.
// The reader then meets a record whose class it does not know and has to keep it as a proxy, and
// the second save has to give back the record and its CLASS entry as they were.
TEST(DxfFile, UnknownCustomObjectIsKeptAndWrittenBackUnchanged)
{
    vt::testing::TempDir dir;
    // The class is made at run time with DxfNote as its parent and GONEOBJECT as its record name.
    // It has to be there before the object is saved, because isA answers with this pointer.
    GoneObject::s_desc = newAcRxClass("GoneObject", "DxfNote", 25, 76, 0, &GoneObject::make, "GONEOBJECT", "GoneApp");
    std::string hGone;
    {
        Drawing d;
        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(Acad::eOk, d.db.getNamedObjectsDictionary(nod, AcDb::kForWrite));
        GoneObject* g = new GoneObject();
        g->value = "kept \n as it was";
        AcDbObjectId id;
        nod->setAt("GONE", g, id);
        hGone = hex(id);
        g->close();
        nod->close();
        ASSERT_EQ(Acad::eOk, d.db.saveAs(dir.file("a.dwg").c_str()));
    }
    // The Drawing above has to be destroyed by now. Its GoneObject answers isA with this
    // descriptor, so the class must not be deleted while such an object is alive.
    deleteAcRxClass(GoneObject::s_desc); // the application that knew the class is gone
    GoneObject::s_desc = nullptr;
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("a.dwg").c_str())) << db.vtLastFileError();
    AcDbObjectId id;
    ASSERT_EQ(Acad::eOk, db.getAcDbObjectId(id, false, AcDbHandle(hGone.c_str())));
    AcDbObject* o = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(o, id, AcDb::kForRead));
    AcDbProxyObject* proxy = AcDbProxyObject::cast(o);
    ASSERT_NE(nullptr, proxy);
    EXPECT_EQ("GONEOBJECT", proxy->originalDxfName());
    o->close();
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("b.dwg").c_str()));
    std::string a = vt::testing::ReadFileBytes(dir.file("a.dwg"));
    std::string b = vt::testing::ReadFileBytes(dir.file("b.dwg"));
    // Cuts the text from the given start up to the next line pair that opens a record, a group 0
    // between CRLF line ends, or to the end of the file if no record follows. It gives an empty
    // string when the start is not found.
    auto chunk = [](const std::string& s, const std::string& from) {
        size_t p = s.find(from);
        return p == std::string::npos ? std::string() : s.substr(p, s.find("\r\n  0\r\n", p + from.size()) - p);
    };
    // The record name followed at once by group 5, its handle, picks out the object itself. The
    // name also stands in the CLASSES section, but there it follows a group 1 and is not followed
    // by a handle.
    std::string objA = chunk(a, "GONEOBJECT\r\n  5\r\n");
    // Two empty strings would be equal, so without this check the comparison below would also pass
    // if neither file held the record.
    ASSERT_FALSE(objA.empty());
    EXPECT_EQ(objA, chunk(b, "GONEOBJECT\r\n  5\r\n"));
    // The value was set with a real line break, which must not stand in the file as such, since a
    // line end there ends the group. It is looked for in its written form.
    EXPECT_NE(std::string::npos, objA.find("kept ^J as it was"));
    EXPECT_EQ(chunk(a, "CLASS\r\n  1\r\nGONEOBJECT"), chunk(b, "CLASS\r\n  1\r\nGONEOBJECT"));
    EXPECT_TRUE(sameBytes(a, b));
}

// Starts from a good drawing and derives each damaged one from it, so that a refusal is due to the
// one change made. Each case checks the status, a piece of the message, and that the database
// stays empty.
TEST(DxfFile, RefusesBinaryAndDamagedFiles)
{
    vt::testing::TempDir dir;
    {
        Drawing d;
        d.append(new AcDbLine({0, 0, 0}, {1, 1, 0}));
        ASSERT_EQ(Acad::eOk, d.db.saveAs(dir.file("good.dwg").c_str()));
    }
    std::string good = vt::testing::ReadFileBytes(dir.file("good.dwg"));
    // Counts the line ends before the text it looks for and adds one, which gives the number of
    // the line the text is on, counted from 1 as the messages do.
    auto lineOf = [&](const std::string& needle) {
        size_t p = good.find(needle);
        return static_cast<int>(std::count(good.begin(), good.begin() + static_cast<long>(p), '\n')) + 1;
    };
    std::string badNumber = good;
    // The search begins at the LINE record and finds the group 10 of its start point. The piece is
    // 10 bytes long, five for the code with its line end and five for the value, which is the
    // length replaced below.
    size_t at = badNumber.find(" 10\r\n0.0\r\n", badNumber.find("LINE\r\n"));
    ASSERT_NE(std::string::npos, at);
    // The line ends before the group code plus one would be the line of the code. The value stands
    // on the line after it, hence plus two.
    int badLine = static_cast<int>(std::count(badNumber.begin(), badNumber.begin() + static_cast<long>(at), '\n')) + 2;
    badNumber.replace(at, 10, " 10\r\nzero\r\n");
    std::string badCode = good;
    size_t lineAt = good.find("LINE\r\n");
    // The five bytes before LINE are its group code line: two blanks, a 0, CR and LF. Replacing
    // the first three turns the code into letters and leaves the line count as it was, so the
    // expected line is the one just before LINE.
    badCode.replace(lineAt - 5, 3, "abc");
    // The binary samples hold zero bytes, so they are built with an explicit length: 6 letters and
    // 4 zeros make 10, and the head of a binary DXF with its line end, 0x1A and a zero makes 22. A
    // string made from the bare literal would stop at the first zero. The binary DXF sample is
    // refused for having no EOF, not for being binary.
    struct Case {
        const char* name;
        std::string bytes;
        Acad::ErrorStatus status;
        std::string message;
    } cases[] = {
        {"binary DWG", std::string("AC1018\0\0\0\0", 10) + "garbage", Acad::eDwgNotSupported, "binary DWG"},
        {"binary DXF of no groups", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), Acad::eDwgNeedsRecovery, "EOF is missing"},
        {"not a number", badNumber, Acad::eDwgNeedsRecovery, "line " + std::to_string(badLine) + ":"},
        {"not a group code", badCode, Acad::eDwgNeedsRecovery, "line " + std::to_string(lineOf("LINE\r\n") - 1) + ":"},
        {"cut short", good.substr(0, good.size() / 2), Acad::eDwgNeedsRecovery, "missing"},
        {"empty", "", Acad::eDwgNeedsRecovery, "EOF is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("bad.dwg"), c.bytes));
        AcDbDatabase db(false, true);
        EXPECT_EQ(c.status, db.readDwgFile(dir.file("bad.dwg").c_str()));
        EXPECT_NE(std::string::npos, std::string(db.vtLastFileError()).find(c.message)) << db.vtLastFileError();
        EXPECT_TRUE(db.modelSpaceId().isNull()); // nothing of a refused file is kept
    }
    AcDbDatabase missing(false, true);
    EXPECT_EQ(Acad::eFileNotFound, missing.readDwgFile(dir.file("none.dwg").c_str()));
}

// A save must either put a whole drawing in place or change nothing. A folder under the target's
// name is an obstacle that also stops a user with full rights, to whom a write-protected file
// would be no hindrance.
TEST(DxfFile, FailedSaveLeavesNoHalfWrittenFile)
{
    vt::testing::TempDir dir;
    Drawing d;
    d.append(new AcDbLine({0, 0, 0}, {1, 1, 0}));
    // The target is a folder: the rename fails, the folder and its content stay as they were.
    std::filesystem::create_directory(dir.file("plan.dwg"));
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("plan.dwg/inside.txt"), "x"));
    EXPECT_EQ(Acad::eFileAccessErr, d.db.saveAs(dir.file("plan.dwg").c_str()));
    EXPECT_NE(std::string(), d.db.vtLastFileError());
    std::vector<std::string> names;
    // The listing covers the top folder alone, so inside.txt does not appear in it. A temporary
    // file written next to the target and not removed would be a second name in the list.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ((std::vector<std::string>{"plan.dwg"}), names); // no temporary file left behind
    EXPECT_EQ(Acad::eFileAccessErr, d.db.saveAs(dir.file("no/such/folder/plan.dwg").c_str()));
    // A good save replaces an older drawing whole.
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("old.dwg"), "old contents"));
    ASSERT_EQ(Acad::eOk, d.db.saveAs(dir.file("old.dwg").c_str()));
    AcDbDatabase back(false, true);
    EXPECT_EQ(Acad::eOk, back.readDwgFile(dir.file("old.dwg").c_str()));
}

// ---- the peer: ezdxf -------------------------------------------------------------------------

namespace {

std::string script()
{
    return vt::testing::SourceFile("platform/arx/tests/ezdxf_check.py");
}

// Runs the checking script in one of its modes and returns what it printed. The error stream is
// joined to the output so that a Python traceback ends up in the failure text. The paths stand in
// single quotes, which lets them hold blanks but not a single quote.
std::string run(const std::string& mode, const std::string& file)
{
    std::string cmd = "/usr/bin/python3 '" + script() + "' " + mode + " '" + file + "' 2>&1";
    return vt::testing::ShellOutput(cmd);
}

bool hasLine(const std::string& out, const std::string& line)
{
    std::istringstream in(out);
    std::string l;
    while (std::getline(in, l))
        if (l == line) return true;
    return false;
}

} // namespace

// Writes a drawing with this library and lets ezdxf read and audit it. A round trip through the
// same code cannot show a mistake that the writer and the reader share; a second implementation
// can. The noted handles tie the peer's output lines to the objects made here.
TEST(DxfFile, PeerReadsOurDrawingWithoutAuditErrors)
{
    // Where ezdxf is not installed the test is reported as skipped, not as passed, so a run
    // without the peer can be told from one that used it.
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    std::string hLine, hText, hInsert;
    {
        Drawing d;
        acdbRegApp("Tessaplan");
        AcDbObjectId line = d.append(new AcDbLine({0, 0, 0}, {10, 5, 0}));
        hLine = hex(line);
        d.xdata(line, "K-17");
        AcDbMText* mt = new AcDbMText();
        // The \P is the paragraph code of multiline text and part of the contents, not a line
        // break made by C++. The peer is expected to report it unchanged, as the two characters
        // backslash and P.
        mt->setContents("Door note\\Psecond line");
        hText = hex(d.append(mt));
        d.append(new AcDbCircle({3, 3, 0}, AcGeVector3d::kZAxis, 2));
        d.append(new AcDbEllipse({0, 0, 0}, AcGeVector3d::kZAxis, {4, 0, 0}, 0.5));
        AcDbPolyline* pl = new AcDbPolyline();
        pl->addVertexAt(0, {0, 0}, 0.5);
        pl->addVertexAt(1, {4, 0});
        pl->setClosed(true);
        d.append(pl);
        AcDbLeader* leader = new AcDbLeader();
        leader->appendVertex({0, 0, 0});
        leader->appendVertex({5, 5, 0});
        d.append(leader);
        d.append(new AcDbText({5, 5, 0}, "plain", AcDbObjectId::kNull, 1.5));
        AcDbBlockTable* bt = nullptr;
        d.db.getBlockTable(bt, AcDb::kForWrite);
        AcDbBlockTableRecord* blk = new AcDbBlockTableRecord();
        blk->setName("DOORTAG");
        AcDbObjectId blkId;
        bt->add(blkId, blk);
        blk->appendAcDbEntity(new AcDbCircle({0, 0, 0}, AcGeVector3d::kZAxis, 1));
        AcDbAttributeDefinition* def = new AcDbAttributeDefinition({0, 0, 0}, "D000", "MARK", "Mark");
        blk->appendAcDbEntity(def);
        def->close();
        blk->close();
        bt->close();
        AcDbObjectId refId = d.append(new AcDbBlockReference({20, 20, 0}, blkId));
        hInsert = hex(refId);
        AcDbBlockReference* r = nullptr;
        acdbOpenObject(r, refId, AcDb::kForWrite);
        AcDbAttribute* a = new AcDbAttribute();
        a->setTag("MARK");
        a->setTextString("D101");
        r->appendAttribute(a);
        a->close();
        r->close();
        AcDbTable* table = new AcDbTable();
        table->setTableStyle(d.db.tableStyleDictionaryId().isNull() ? AcDbObjectId::kNull : AcDbObjectId::kNull);
        table->setNumColumns(2);
        table->setNumRows(2);
        table->setTextString(0, 0, "Title");
        d.append(table);
        AcDbDictionary* nod = nullptr;
        d.db.getNamedObjectsDictionary(nod, AcDb::kForWrite);
        AcDbDictionary* qrv = new AcDbDictionary();
        AcDbObjectId qrvId;
        nod->setAt("QRV_DICTIONARY", qrv, qrvId);
        nod->close();
        DxfNote* note = new DxfNote();
        note->value = "DB-42";
        AcDbObjectId noteId;
        qrv->setAt("QrvDwgDBID", note, noteId);
        note->close();
        qrv->close();
        AcDbEntity* e = nullptr;
        acdbOpenObject(e, line, AcDb::kForWrite);
        // The extension dictionary is made and left empty, so the audit also sees a dictionary
        // without entries that is held by an entity.
        e->createExtensionDictionary();
        e->close();
        ASSERT_EQ(Acad::eOk, d.db.saveAs(dir.file("ours.dwg").c_str()));
    }
    std::string out = run("read", dir.file("ours.dwg"));
    // Adds the whole output of the script to every failure that follows in this scope, as a
    // missing line by itself would not tell what the peer printed instead.
    SCOPED_TRACE(out);
    // The audit mends some faults by itself and counts them as fixes and not as errors, so both
    // counts have to be zero for the drawing to be sound as written.
    EXPECT_TRUE(hasLine(out, "ERRORS 0"));
    EXPECT_TRUE(hasLine(out, "FIXES 0"));
    EXPECT_TRUE(hasLine(out, "ENTITY Model LINE " + hLine));
    EXPECT_TRUE(hasLine(out, "ENTITY Model MTEXT " + hText));
    EXPECT_TRUE(hasLine(out, "ENTITY Model INSERT " + hInsert));
    EXPECT_TRUE(hasLine(out, "XDATA " + hLine + " 1000 K-17"));
    EXPECT_TRUE(hasLine(out, "XDATA " + hLine + " 1070 1"));
    EXPECT_TRUE(hasLine(out, "MTEXT " + hText + " Door note\\Psecond line"));
    EXPECT_TRUE(hasLine(out, "ATTRIB DOORTAG MARK=D101"));
    EXPECT_TRUE(hasLine(out, "BLOCK DOORTAG MARK"));
    EXPECT_TRUE(hasLine(out, "DICT QRV_DICTIONARY"));
    EXPECT_TRUE(hasLine(out, "ENTRY QRV_DICTIONARY QrvDwgDBID"));
}

// A table whose style centres every row type, with the row values the schedule writer sets
// for every row type and its own alignment for the data rows: the peer reads the table's
// alignment of each row type.
TEST(DxfFile, PeerReadsTheAlignmentOfEachRowTypeOfATable)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    std::string handle;
    {
        Drawing d;
        AcDbTable* table = NewScheduleTable(d.db);
        ASSERT_NE(nullptr, table);
        table->setTextHeight(0.25, AcDb::kAllRows);
        // The test sets an alignment for the data rows alone. The peer should see 4 for them and
        // still 5 for the title and the header, which shows that the value of one row type does
        // not spill over to the others.
        table->setAlignment(AcDb::kMiddleLeft, AcDb::kDataRow);
        handle = hex(d.append(table));
        ASSERT_EQ(Acad::eOk, d.db.saveAs(dir.file("table.dwg").c_str()));
    }
    const std::string out = run("read", dir.file("table.dwg"));
    SCOPED_TRACE(out);
    EXPECT_TRUE(hasLine(out, "ERRORS 0"));
    EXPECT_TRUE(hasLine(out, "TABLEALIGN " + handle + " 1 5")); // title: middle centre
    EXPECT_TRUE(hasLine(out, "TABLEALIGN " + handle + " 2 5")); // header: middle centre
    EXPECT_TRUE(hasLine(out, "TABLEALIGN " + handle + " 4 4")); // data: middle left
}

// The other direction: ezdxf writes the drawing and this library reads it. The entities are walked
// in the order of the drawing, and the text, the extended data and the attribute are gathered for
// the comparison at the end.
TEST(DxfFile, PeerDrawingOpensWithItsContents)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    std::string out = run("make", dir.file("peer.dwg"));
    // The script prints nothing when it succeeds. As its error stream is part of the output, any
    // text at all means that the drawing was not made, and it is shown as the reason.
    ASSERT_TRUE(out.empty()) << out;
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("peer.dwg").c_str())) << db.vtLastFileError();
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead));
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    std::vector<std::string> kinds;
    std::string xdata, text, attrib;
    for (; !it->done(); it->step()) {
        AcDbEntity* e = nullptr;
        ASSERT_EQ(Acad::eOk, it->getEntity(e, AcDb::kForRead));
        kinds.push_back(e->isA()->dxfName());
        // xdata and text are overwritten by each entity of their kind. The comparison of kinds
        // below shows that there is one line, one text and one insert, so what is left in them is
        // from that single entity.
        if (AcDbLine::cast(e)) xdata = xdataText(e);
        if (AcDbText* t = AcDbText::cast(e)) text = t->textStringConst();
        if (AcDbBlockReference* r = AcDbBlockReference::cast(e)) {
            AcDbObjectIterator* ai = r->attributeIterator();
            for (; !ai->done(); ai->step()) {
                AcDbAttribute* a = nullptr;
                acdbOpenObject(a, ai->objectId(), AcDb::kForRead);
                attrib += std::string(a->tagConst()) + "=" + a->textStringConst();
                a->close();
            }
            delete ai;
            AcDbBlockTableRecord* b = nullptr;
            ASSERT_EQ(Acad::eOk, acdbOpenObject(b, r->blockTableRecord(), AcDb::kForRead));
            EXPECT_EQ("DOORTAG", b->vtName());
            EXPECT_TRUE(b->hasAttributeDefinitions());
            b->close();
        }
        e->close();
    }
    delete it;
    ms->close();
    EXPECT_EQ((std::vector<std::string>{"LINE", "TEXT", "INSERT"}), kinds);
    EXPECT_EQ("Tessaplan;1;K-17;2;Door note;", xdata);
    EXPECT_EQ("Hello peer", text);
    EXPECT_EQ("MARK=D101", attrib);
    // And it saves again in a form the peer still reads without errors.
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("peer2.dwg").c_str()));
    std::string check = run("read", dir.file("peer2.dwg"));
    EXPECT_TRUE(hasLine(check, "ERRORS 0")) << check;
}

// A host drawing names three external references: by a relative path, by an absolute one, and by a
// path where nothing is. After reading, each record must still be an external reference, and those
// that resolve must give access to the text of the other drawing.
TEST(DxfFile, ExternalReferenceIsReadFromItsPath)
{
    vt::testing::TempDir dir;
    std::string hLabel;
    {
        // This drawing lives in a block of its own so that it is gone before the host is made. If
        // it were destroyed later, its destructor would take the working database away from the
        // host.
        Drawing other;
        AcDbMText* mt = new AcDbMText();
        mt->setContents("inside the reference");
        hLabel = hex(other.append(mt));
        ASSERT_EQ(Acad::eOk, other.db.saveAs(dir.file("other.dwg").c_str()));
    }
    Drawing host;
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(Acad::eOk, host.db.getBlockTable(bt, AcDb::kForWrite));
    struct Case {
        const char* name;
        // A null path stands for the absolute one, which depends on the temporary folder and so is
        // known only at run time. "other.dwg" has no folder, so it has to be looked for beside the
        // host drawing.
        const char* path;
        bool resolves;
    } cases[] = {
        {"RELATIVE", "other.dwg", true},
        {"ABSOLUTE", nullptr, true},
        {"MISSING", "missing.dwg", false},
    };
    std::string absolute = dir.windows("other.dwg");
    for (const Case& c : cases) {
        AcDbBlockTableRecord* x = new AcDbBlockTableRecord();
        x->setName(c.name);
        x->setPathName(c.path ? c.path : absolute.c_str());
        ASSERT_EQ(Acad::eOk, bt->add(x));
        x->close();
    }
    bt->close();
    ASSERT_EQ(Acad::eOk, host.db.saveAs(dir.windows("host.dwg").c_str()));
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.windows("host.dwg").c_str()));
    ASSERT_EQ(Acad::eOk, db.getBlockTable(bt, AcDb::kForRead));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcDbBlockTableRecord* x = nullptr;
        ASSERT_EQ(Acad::eOk, bt->getAt(c.name, x, AcDb::kForRead));
        EXPECT_TRUE(x->isFromExternalReference());
        AcDbDatabase* xdb = x->xrefDatabase();
        EXPECT_EQ(c.resolves, xdb != nullptr);
        if (xdb) {
            // The handle was noted in the other drawing and is valid in that drawing's database
            // alone. In the host the same number may belong to something else, so the lookup goes
            // through xdb.
            AcDbMText* label = openAt<AcDbMText>(*xdb, hLabel);
            ASSERT_NE(nullptr, label);
            EXPECT_STREQ("inside the reference", label->contentsConst());
            label->close();
        }
        x->close();
    }
    bt->close();
}

// Checks two things that are kept apart from the entities: the extents, which stand in the header,
// and the view, which is a record of the viewport table. Both are set in one drawing and read in
// another.
TEST(DxfFile, ActiveViewportAndExtentsSurviveReopening)
{
    vt::testing::TempDir dir;
    {
        Drawing d;
        d.append(new AcDbLine({-2, -1, 0}, {10, 5, 0}));
        d.append(new AcDbCircle({20, 0, 0}, AcGeVector3d::kZAxis, 3));
        // The line covers x from -2 to 10 and y from -1 to 5. The circle of radius 3 around (20,
        // 0) covers x from 17 to 23 and y from -3 to 3. Together that is (-2, -3) to (23, 5), an
        // area of 25 by 8 with its centre at (10.5, 1), which are the numbers given to the
        // viewport below.
        ASSERT_EQ(Acad::eOk, d.db.updateExt());
        EXPECT_TRUE(d.db.extmin().isEqualTo({-2, -3, 0}));
        EXPECT_TRUE(d.db.extmax().isEqualTo({23, 5, 0}));
        AcDbViewportTable* vt = nullptr;
        ASSERT_EQ(Acad::eOk, d.db.getViewportTable(vt, AcDb::kForRead));
        AcDbViewportTableRecord* active = nullptr;
        ASSERT_EQ(Acad::eOk, vt->getAt("*Active", active, AcDb::kForWrite));
        vt->close();
        // Width first, then height: neither undoes the other.
        active->setWidth(25 * 1.005);
        active->setHeight(8 * 1.005);
        active->setCenterPoint({10.5, 1});
        active->close();
        ASSERT_EQ(Acad::eOk, d.db.saveAs(dir.file("v.dwg").c_str()));
    }
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("v.dwg").c_str()));
    EXPECT_TRUE(db.extmin().isEqualTo({-2, -3, 0}));
    EXPECT_TRUE(db.extmax().isEqualTo({23, 5, 0}));
    AcDbViewportTable* vt = nullptr;
    ASSERT_EQ(Acad::eOk, db.getViewportTable(vt, AcDb::kForRead));
    AcDbViewportTableRecord* active = nullptr;
    // The name is asked for in capitals here and as *Active when writing. Names are compared
    // without regard to case, so both find the same record.
    ASSERT_EQ(Acad::eOk, vt->getAt("*ACTIVE", active, AcDb::kForRead));
    vt->close();
    // The file holds a height and the ratio of width to height, here 3.125, and no width. The
    // width read is a product of the two, so it is compared with a tolerance.
    EXPECT_NEAR(25 * 1.005, active->width(), 1e-9);
    EXPECT_NEAR(8 * 1.005, active->height(), 1e-9);
    EXPECT_EQ(AcGePoint2d(10.5, 1), active->centerPoint());
    active->close();
}

namespace {
// The log is shared by all WatchNote objects, because the one that reports after reading is made
// by the reader and the test has no pointer to it. A test has to clear the log before it counts on
// its contents.
std::vector<std::string> g_watchLog;
// A persistent reactor class as a plug-in keeps one in a drawing.
class WatchNote : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(WatchNote)
    void objectClosed(const AcDbObjectId id) override { g_watchLog.push_back("closed " + hex(id)); }
    void erased(const AcDbObject* o, bool e) override { g_watchLog.push_back((e ? "erased " : "unerased ") + hex(o->objectId())); }
    // A record of this class is just the marker, as it has no data of its own. What it watches is
    // not stored here: the link is in the reactor list of the watched object, which names this one
    // by handle.
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* f) const override
    {
        AcDbObject::dxfOutFields(f);
        return f->writeString(100, "WatchNote");
    }
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* f) override
    {
        AcDbObject::dxfInFields(f);
        f->atSubclassData("WatchNote");
        return f->filerStatus();
    }
};
ACRX_DXF_DEFINE_MEMBERS(WatchNote, AcDbObject, 25, 76, 0, WATCHNOTE, WatchApp)
const bool watchRegistered = (WatchNote::rxInit(), true);
} // namespace

// The line is linked to a reactor that lives in the drawing, and the drawing is saved and read. A
// change to the line must then reach the reactor made by the reader, though nobody attached it
// again.
TEST(DxfFile, PersistentReactorKeepsWatchingAfterReopening)
{
    vt::testing::TempDir dir;
    std::string hLine;
    {
        Drawing d;
        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(Acad::eOk, d.db.getNamedObjectsDictionary(nod, AcDb::kForWrite));
        AcDbDictionary* reactors = new AcDbDictionary();
        AcDbObjectId rdId, rid;
        nod->setAt("ARXDBG_PERSISTENT_REACTORS", reactors, rdId);
        nod->close();
        WatchNote* w = new WatchNote();
        // The reactor is put into a dictionary so that it is saved and has an id. The line below
        // is given that id and not the object.
        reactors->setAt("ARXDBG_PERSISTENT_OBJ_REACTOR", w, rid);
        w->close();
        reactors->close();
        AcDbObjectId line = d.append(new AcDbLine({0, 0, 0}, {1, 0, 0}));
        hLine = hex(line);
        AcDbObject* o = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(o, line, AcDb::kForWrite));
        o->addPersistentReactor(rid);
        o->close();
        ASSERT_EQ(Acad::eOk, d.db.saveAs(dir.file("w.dwg").c_str()));
    }
    // Closing the line in the first drawing may already have reported to its reactor. Clearing
    // comes after that and before the read, so the check that follows is about the reading alone.
    g_watchLog.clear();
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("w.dwg").c_str()));
    EXPECT_TRUE(g_watchLog.empty()); // reading tells nobody
    AcDbObjectId line;
    ASSERT_EQ(Acad::eOk, db.getAcDbObjectId(line, false, AcDbHandle(hLine.c_str())));
    AcDbObject* o = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(o, line, AcDb::kForWrite));
    o->erase();
    o->close();
    // The order matters: the erasing is reported at once by erase, and the closing when the object
    // is closed after it. One change gives one report of each kind.
    EXPECT_EQ((std::vector<std::string>{"erased " + hLine, "closed " + hLine}), g_watchLog);
}

namespace {

// The blocks of a drawing as "name: TYPE TYPE>inserted ..." lines, model space included.
std::string WalkBlocks(AcDbDatabase& db)
{
    std::string out;
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(Acad::eOk, db.getBlockTable(bt, AcDb::kForRead));
    AcDbSymbolTableIterator* it = nullptr;
    // The blocks come out in the order of the block table, and within a block the entities in
    // their own order. The expected strings in the tests rely on both.
    bt->newIterator(it);
    for (; !it->done(); it->step()) {
        AcDbBlockTableRecord* b = nullptr;
        EXPECT_EQ(Acad::eOk, it->getRecord(b, AcDb::kForRead));
        const ACHAR* name = "";
        b->getName(name);
        out += std::string(name) + ":";
        AcDbBlockTableRecordIterator* e = nullptr;
        b->newIterator(e);
        for (; !e->done(); e->step()) {
            AcDbEntity* ent = nullptr;
            EXPECT_EQ(Acad::eOk, e->getEntity(ent, AcDb::kForRead));
            out += std::string(" ") + ent->isA()->dxfName();
            if (AcDbBlockReference* r = AcDbBlockReference::cast(ent)) {
                AcDbBlockTableRecord* target = nullptr;
                const ACHAR* targetName = "?";
                // Only the name of the inserted block is taken and the walk does not go into it,
                // so blocks that insert each other cannot make it run without end. For a block
                // that inserts itself, the record is opened for read a second time while b is
                // still open for read, which readers may do.
                if (acdbOpenObject(target, r->blockTableRecord(), AcDb::kForRead) == Acad::eOk) {
                    target->getName(targetName);
                    out += std::string(">") + targetName;
                    target->close();
                } else {
                    out += ">?";
                }
            }
            ent->close();
        }
        delete e;
        b->close();
        out += "\n";
    }
    delete it;
    bt->close();
    return out;
}

} // namespace

// Blocks may insert others that come later in the table, or themselves, or each other in a ring.
// Each case is built, saved, read, described by WalkBlocks and saved again. The reader has to link
// an insert to a block it has not come to yet and must not follow a ring for ever.
TEST(DxfFile, NestedAndSelfInsertingBlocksReadWalkAndSaveBackUnchanged)
{
    struct Case {
        const char* id;
        std::vector<std::pair<std::string, std::vector<std::string>>> blocks; // name, blocks it inserts
        std::string walk;
    };
    const Case cases[] = {
        {"nested", {{"OUTER", {"INNER"}}, {"INNER", {}}},
         "*Model_Space: INSERT>OUTER\n*Paper_Space:\nOUTER: LINE INSERT>INNER\nINNER: LINE\n"},
        {"self", {{"SELF", {"SELF"}}}, "*Model_Space: INSERT>SELF\n*Paper_Space:\nSELF: LINE INSERT>SELF\n"},
        {"cycle", {{"PING", {"PONG"}}, {"PONG", {"PING"}}},
         "*Model_Space: INSERT>PING\n*Paper_Space:\nPING: LINE INSERT>PONG\nPONG: LINE INSERT>PING\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        vt::testing::TempDir dir;
        {
            Drawing d;
            std::map<std::string, AcDbObjectId> ids;
            AcDbBlockTable* bt = nullptr;
            ASSERT_EQ(Acad::eOk, d.db.getBlockTable(bt, AcDb::kForWrite));
            // A first pass makes all the block records while they are empty, and the pass below
            // fills them. In one pass the insert in OUTER would need the id of INNER before INNER
            // exists; in the cycle no order would do.
            for (const auto& [name, inserts] : c.blocks) {
                AcDbBlockTableRecord* b = new AcDbBlockTableRecord();
                b->setName(name.c_str());
                // ids[name] makes the map entry and passes it to add, which fills in the new id.
                // The second pass finds every name that a block inserts through this map.
                ASSERT_EQ(Acad::eOk, bt->add(ids[name], b));
                b->close();
            }
            bt->close();
            for (const auto& [name, inserts] : c.blocks) {
                d.append(new AcDbLine({0, 0, 0}, {1, 1, 0}), ids[name]);
                for (const std::string& inner : inserts) d.append(new AcDbBlockReference({5, 0, 0}, ids[inner]), ids[name]);
            }
            // Only the first block of the case is inserted in model space. The others are reached
            // through it, or not at all.
            d.append(new AcDbBlockReference({0, 0, 0}, ids[c.blocks[0].first]));
            ASSERT_EQ(Acad::eOk, d.db.saveAs(dir.file("first.dwg").c_str()));
        }
        Drawing d;
        ::testing::internal::CaptureStderr();
        const Acad::ErrorStatus es = d.db.readDwgFile(dir.file("first.dwg").c_str());
        const std::string printed = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(Acad::eOk, es) << d.db.vtLastFileError();
        EXPECT_EQ("", printed); // reading prints nothing
        EXPECT_EQ(c.walk, WalkBlocks(d.db));
        ASSERT_EQ(Acad::eOk, d.db.saveAs(dir.file("second.dwg").c_str()));
        EXPECT_TRUE(sameBytes(vt::testing::ReadFileBytes(dir.file("first.dwg")),
                              vt::testing::ReadFileBytes(dir.file("second.dwg"))));
    }
}

// A dictionary entry naming an object that a save leaves out (its owner, erased, is not
// written) is left out with it, so that the file names no handle it does not hold and save ->
// read -> save gives the same bytes. (An object the file held without an owner is written
// back as read: read again, it is the same.)
TEST(DxfFile, DictionaryEntriesOfObjectsLeftOutAreLeftOutToo)
{
    vt::testing::TempDir dir;
    // Dictionary C has no owner group and is the root. It names 20, which C owns, and 21, whose
    // owner is 22. Erasing 22 leaves 21 without a written owner, so 21 is not saved, and its entry
    // ORPHANED in C would name a handle missing from the file.
    const char* const drawing =
        "  0\nSECTION\n  2\nOBJECTS\n"
        "  0\nDICTIONARY\n  5\nC\n100\nAcDbDictionary\n  3\nHELD\n350\n20\n  3\nORPHANED\n350\n21\n"
        "  0\nDICTIONARY\n  5\n20\n330\nC\n100\nAcDbDictionary\n"
        "  0\nDICTIONARY\n  5\n21\n330\n22\n100\nAcDbDictionary\n" // held by 22, which is erased
        "  0\nDICTIONARY\n  5\n22\n330\nC\n100\nAcDbDictionary\n"
        "  0\nENDSEC\n  0\nEOF\n";
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("in.dwg"), drawing));
    std::string saved[2];
    // The first round reads the drawing above, erases the holder and saves. The second reads that
    // result and saves it without a change, so the comparison shows whether the first save had
    // already settled everything.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Drawing d;
        ASSERT_EQ(Acad::eOk, d.db.readDwgFile(dir.file(round == 0 ? "in.dwg" : "first.dwg").c_str())) << d.db.vtLastFileError();
        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(Acad::eOk, d.db.getNamedObjectsDictionary(nod, AcDb::kForRead));
        EXPECT_TRUE(nod->has("HELD"));
        nod->close();
        if (round == 0) {
            AcDbObjectId holder;
            ASSERT_EQ(Acad::eOk, d.db.getAcDbObjectId(holder, false, AcDbHandle("22")));
            AcDbObject* o = nullptr;
            ASSERT_EQ(Acad::eOk, acdbOpenObject(o, holder, AcDb::kForWrite));
            EXPECT_EQ(Acad::eOk, o->erase());
            o->close();
        }
        const std::string file = dir.file(round == 0 ? "first.dwg" : "second.dwg");
        ASSERT_EQ(Acad::eOk, d.db.saveAs(file.c_str()));
        saved[round] = vt::testing::ReadFileBytes(file);
    }
    EXPECT_NE(saved[0].find("HELD"), std::string::npos);
    EXPECT_EQ(saved[0].find("ORPHANED"), std::string::npos) << "the entry of an object not written";
    EXPECT_TRUE(sameBytes(saved[0], saved[1]));
}

// A block OUTER holding an INSERT of INNER, written before INNER although the block table lists
// INNER first, and an ATTRIB standing alone in model space. A save writes the blocks in table
// order, so OUTER's INSERT comes last before the ATTRIB: the ATTRIB must not become that
// INSERT's attribute when the file is read back (model space would lose it, and the header's
// extents change from 0.0 to 1e+20).
TEST(DxfFile, AnAttributeAfterABlockIsNotTakenByTheBlocksLastInsert)
{
    vt::testing::TempDir dir;
    // The seed of the drawing fuzz target that holds this reproducer.
    const char* src = std::getenv("VT_SOURCE_DIR");
    // Without VT_SOURCE_DIR the path counts from the working directory, so the test then has to
    // run at the root of the sources. The check that the contents are not empty reports a drawing
    // that was not found.
    const std::string drawing = vt::testing::ReadFileBytes(
        std::string(src ? src : ".") + "/platform/arx/fuzz/corpus/DxfFile/attribute-after-a-block-ending-with-an-insert");
    ASSERT_FALSE(drawing.empty());
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("in.dwg"), drawing));
    std::string saved[2];
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Drawing d;
        ASSERT_EQ(Acad::eOk, d.db.readDwgFile(dir.file(round == 0 ? "in.dwg" : "first.dwg").c_str())) << d.db.vtLastFileError();
        // Both rounds must give the same walk. In the second the file has INNER before OUTER, so
        // OUTER's insert is the last one the reader met before the attribute. If the attribute
        // were joined to it, the line for model space would be empty.
        EXPECT_EQ("*Model_Space: ATTRIB\n*Paper_Space:\nINNER: LINE\nOUTER: LINE INSERT>INNER\n", WalkBlocks(d.db));
        EXPECT_EQ(0.0, d.db.extmin().x);
        const std::string file = dir.file(round == 0 ? "first.dwg" : "second.dwg");
        ASSERT_EQ(Acad::eOk, d.db.saveAs(file.c_str()));
        saved[round] = vt::testing::ReadFileBytes(file);
    }
    EXPECT_TRUE(sameBytes(saved[0], saved[1]));
}

namespace {

// Reads the drawing, saves it, reads that file and saves it again; `look` sees each drawing as
// read. Answers the two saved files (empty where a step failed, with a failure reported).
std::vector<std::string> SavedTwice(const std::string& drawing, const std::function<void(AcDbDatabase&)>& look)
{
    // The folder is removed when this function returns, so the contents of the saved files are
    // handed back and not their paths.
    vt::testing::TempDir dir;
    std::vector<std::string> saved;
    std::string in = dir.file("in.dwg");
    if (!vt::testing::WriteFileBytes(in, drawing)) ADD_FAILURE() << "cannot write " << in;
    // The name in `in` is the file to read at the top of a round and the file just saved at its
    // end, so the second round reads what the first one wrote.
    for (const char* out : {"first.dwg", "second.dwg"}) {
        SCOPED_TRACE(out);
        Drawing d;
        if (d.db.readDwgFile(in.c_str()) != Acad::eOk) {
            ADD_FAILURE() << d.db.vtLastFileError();
            // Two empty strings are returned so that a caller may take elements 0 and 1 without
            // checking the size. They compare as equal, but the test has failed already through
            // the failure added above.
            return {"", ""};
        }
        look(d.db);
        in = dir.file(out);
        EXPECT_EQ(Acad::eOk, d.db.saveAs(in.c_str()));
        saved.push_back(vt::testing::ReadFileBytes(in));
    }
    return saved;
}

// What the named-object dictionary and the extension dictionaries of model space's entities
// hold, one "path=value" line for each note, dictionaries walked by entry name.
std::string HeldNotes(AcDbDatabase& db)
{
    std::string out;
    // A std::function, because the lambda has to call itself by name. Each object stays open for
    // read while its entries are walked. There is no guard against a ring, so this suits drawings
    // whose dictionaries form a tree.
    std::function<void(AcDbObjectId, const std::string&)> walk = [&](AcDbObjectId id, const std::string& path) {
        AcDbObject* o = nullptr;
        if (acdbOpenObject(o, id, AcDb::kForRead) != Acad::eOk) return;
        if (const DxfNote* note = DxfNote::cast(o)) out += path + "=" + note->value + "\n";
        if (const AcDbDictionary* dict = AcDbDictionary::cast(o)) {
            AcDbDictionaryIterator* it = dict->newIterator();
            for (; !it->done(); it->next()) walk(it->objectId(), path + "/" + it->name());
            delete it;
        }
        o->close();
    };
    walk(db.namedObjectsDictionaryId(), "");
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk) return out;
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    for (; !it->done(); it->step()) {
        AcDbEntity* e = nullptr;
        if (it->getEntity(e, AcDb::kForRead) != Acad::eOk) continue;
        // The id and the kind are copied out and the entity is closed before the walk begins. The
        // kind becomes the head of the path, so a note STRING in a line's extension dictionary
        // comes out as "LINE/STRING=" and its value.
        const AcDbObjectId xdict = e->extensionDictionary();
        const std::string kind = e->isA()->dxfName();
        e->close();
        if (!xdict.isNull()) walk(xdict, kind);
    }
    delete it;
    ms->close();
    return out;
}

} // namespace

// Objects whose records carry no owner group (330), as other writers leave it out, are held by
// the dictionary whose entry names them, or by the entity whose extension dictionary they are:
// a save writes them, with that owner, and the drawing reads back the same.
TEST(DxfFile, ObjectsWithoutOwnerGroupAreKeptByWhatNamesThem)
{
    // The opening shared by three of the cases: the root dictionary C with one entry that names
    // dictionary 20. The cases add 20 and its notes, and differ in which owner groups they state.
    const std::string nod = "  0\nSECTION\n  2\nOBJECTS\n"
                            "  0\nDICTIONARY\n  5\nC\n100\nAcDbDictionary\n  3\nQRV_DICTIONARY\n350\n20\n";
    const std::string end = "  0\nENDSEC\n  0\nEOF\n";
    // Builds a note record. A null owner leaves group 330 out altogether, which is not the same as
    // naming an owner the drawing lacks, as another case does with FFF.
    auto note = [](const char* handle, const char* owner, const char* value) {
        return std::string("  0\nDXFNOTE\n  5\n") + handle + "\n" + (owner ? std::string("330\n") + owner + "\n" : "") +
               "100\nDxfNote\n300\n" + value + "\n";
    };
    struct Case {
        const char* id;
        std::string drawing;
        // The expected lines are compared character by character, so the blank at the end of
        // "first half " has to survive as well. A reader that trimmed text values would fail
        // there.
        const char* held;
    };
    const Case cases[] = {
        {"drawing id without its owner group",
         nod + "  0\nDICTIONARY\n  5\n20\n330\nC\n100\nAcDbDictionary\n  3\nQrvDwgDBID\n350\n21\n" +
             note("21", nullptr, "DB-42") + end,
         "/QRV_DICTIONARY/QrvDwgDBID=DB-42\n"},
        {"split named data and its dictionary without owner groups",
         nod + "  0\nDICTIONARY\n  5\n20\n100\nAcDbDictionary\n  3\nSched_A\n350\n21\n  3\nSched_A_0\n350\n22\n"
               "  3\nSched_A_1\n350\n23\n" +
             note("21", nullptr, "BROKEN 2") + note("22", nullptr, "first half ") + note("23", nullptr, "second half") +
             end,
         "/QRV_DICTIONARY/Sched_A=BROKEN 2\n/QRV_DICTIONARY/Sched_A_0=first half \n/QRV_DICTIONARY/Sched_A_1=second half\n"},
        {"owner group naming a handle the drawing does not hold",
         nod + "  0\nDICTIONARY\n  5\n20\n330\nC\n100\nAcDbDictionary\n  3\nQrvDwgDBID\n350\n21\n" +
             note("21", "FFF", "DB-42") + end,
         "/QRV_DICTIONARY/QrvDwgDBID=DB-42\n"},
        {"entity string in an extension dictionary, neither with an owner group",
         "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n30\n102\n{ACAD_XDICTIONARY\n360\n40\n102\n}\n100\nAcDbEntity\n"
         "  8\n0\n100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n100\nAcDbDictionary\n"
         "  0\nDICTIONARY\n  5\n40\n100\nAcDbDictionary\n280\n1\n  3\nSTRING\n360\n41\n" +
             note("41", nullptr, "door 12") + end,
         "LINE/STRING=door 12\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The notes are compared in both rounds. The first shows that the missing owner was worked
        // out when reading, the second that the saved file holds the objects and their links as
        // well.
        const std::vector<std::string> saved = SavedTwice(c.drawing, [&](AcDbDatabase& db) { EXPECT_EQ(c.held, HeldNotes(db)); });
        EXPECT_TRUE(sameBytes(saved[0], saved[1]));
    }
}

// Drawings that a save used to change again at every save: a viewport of height 0 (its ratio
// written as "inf", then as "-nan"), a block record inside another table (given new handles at
// every save, so that the handle seed grew) and UCS axes of unit length (normalised again at
// every read, so that their last digits moved). Read, saved, read and saved again, each gives
// the same file twice.
TEST(DxfFile, DrawingReadAndSavedTwiceGivesTheSameFileTwice)
{
    auto drawing = [](const std::string& header, const std::string& tables) {
        return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n" + header + "  0\nENDSEC\n" +
               "  0\nSECTION\n  2\nTABLES\n" + tables + "  0\nENDSEC\n  0\nEOF\n";
    };
    auto table = [](const std::string& name, const std::string& handle, const std::string& records) {
        return "  0\nTABLE\n  2\n" + name + "\n  5\n" + handle + "\n 70\n0\n" + records + "  0\nENDTAB\n";
    };
    // The size groups are appended last so that a case can give height and ratio in either order.
    // With a height of 0 the width is 0 times 1.5, again 0, and the ratio cannot be worked back
    // from the two. It has to be kept as it was read, whichever of the groups came first.
    auto activeViewport = [](const std::string& size) {
        return "  0\nVPORT\n  5\n60\n100\nAcDbSymbolTableRecord\n100\nAcDbViewportTableRecord\n  2\n*Active\n"
               " 70\n0\n 12\n1.0\n 22\n2.0\n" + size;
    };
    const std::string ucs = "  9\n$UCSORG\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                            "  9\n$UCSXDIR\n 10\n0.24532767882651765\n 20\n-0.5248728908658906\n 30\n-0.8150599845629009\n"
                            "  9\n$UCSYDIR\n 10\n0.0\n 20\n1.0\n 30\n0.0\n";
    struct Case {
        const char* id;
        std::string drawing;
    };
    const Case cases[] = {
        {"viewport of height 0", drawing("", table("VPORT", "8", activeViewport(" 40\n0.0\n 41\n1.5\n")))},
        {"viewport of height 0 after its ratio", drawing("", table("VPORT", "8", activeViewport(" 41\n1.5\n 40\n0.0\n")))},
        {"block record inside the layer table",
         drawing("", table("LAYER", "2",
                           "  0\nLAYER\n  5\n10\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\n0\n 70\n0\n"
                           "  0\nBLOCK_RECORD\n  5\n50\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\nSTRAY\n"))},
        {"UCS axes of unit length that normalise to other last digits", drawing(ucs, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Nothing is looked at in the drawings themselves here. The comparison of the two saved
        // files is the whole check.
        const std::vector<std::string> saved = SavedTwice(c.drawing, [](AcDbDatabase&) {});
        EXPECT_TRUE(sameBytes(saved[0], saved[1]));
    }
}

// ---- table records through a save, read by the peer ------------------------------------------

namespace {

std::string runTables(const std::string& mode, const std::string& file)
{
    const std::string cmd = "/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_tables.py") +
                            "' " + mode + " '" + file + "' 2>&1";
    return vt::testing::ShellOutput(cmd);
}

// The lines of a that b lacks, one a line.
std::string linesMissing(const std::string& a, const std::string& b)
{
    // The lines of b go into a set, so neither their order nor how often one occurs counts. Two
    // texts hold the same lines if this function gives nothing in both directions, which is how
    // the test below uses it.
    std::set<std::string> have;
    std::istringstream in(b);
    for (std::string l; std::getline(in, l);) have.insert(l);
    std::string out;
    std::istringstream from(a);
    for (std::string l; std::getline(from, l);)
        if (!have.count(l)) out += l + "\n";
    return out;
}

} // namespace

// A drawing of the peer's with a record of every table kind, each with its fields set, read
// and saved: the peer reads every field of every record as it was (line type patterns, layers'
// line weight, true colour and plot flag, dimension style values, views, viewports, UCS,
// block records' units), and the leader keeps its dimension style. Fields the database holds
// are written from it: a colour or name set here replaces the file's.
TEST(DxfFile, TableRecordsKeepEveryFieldThroughASave)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string made = runTables("make", dir.file("office.dwg"));
    ASSERT_TRUE(made.empty()) << made;
    const std::string before = runTables("dump", dir.file("office.dwg"));
    // This check and the next make sure that the dump really shows a line type pattern and the
    // leader's style. Without them a script that printed too little would give two equal dumps and
    // the comparisons would prove nothing.
    ASSERT_NE(std::string::npos, before.find("linetypes DASHED_OFFICE pattern=72:65;73:2;40:0.75;49:0.5;")) << before;
    ASSERT_NE(std::string::npos, before.find(" dimstyle=OFFICE_DIM\n")) << before;
    {
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("office.dwg").c_str())) << db.vtLastFileError();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("saved.dwg").c_str()));
    }
    const std::string after = runTables("dump", dir.file("saved.dwg"));
    EXPECT_EQ("", linesMissing(before, after)) << "fields lost in the save";
    EXPECT_EQ("", linesMissing(after, before)) << "fields changed or added by the save";

    // Values the database holds replace the file's: a layer's colour (its true colour goes with
    // it), a record's name, a text style's size.
    {
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("saved.dwg").c_str())) << db.vtLastFileError();
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(Acad::eOk, db.getLayerTable(layers, AcDb::kForRead));
        AcDbLayerTableRecord* wall = nullptr;
        ASSERT_EQ(Acad::eOk, layers->getAt("A-WALL", wall, AcDb::kForWrite));
        // The layer had an index of 3 and a true colour. Setting an index drops the true colour,
        // so the comparison below expects two lines gone from the dump and one line added.
        wall->setColorIndex(1);
        wall->close();
        layers->close();
        AcDbUCSTable* ucs = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(ucs, db.UCSTableId(), AcDb::kForRead));
        AcDbUCSTableRecord* office = nullptr;
        ASSERT_EQ(Acad::eOk, ucs->getAt("OFFICE_UCS", office, AcDb::kForWrite));
        // Each line of the dump begins with the name of its record, so a new name changes all five
        // lines of this UCS. Its origin and axes are expected again under the new name, which
        // shows that nothing but the name was touched.
        ASSERT_EQ(Acad::eOk, office->setName("SITE_UCS"));
        office->close();
        ucs->close();
        AcDbTextStyleTable* styles = nullptr;
        ASSERT_EQ(Acad::eOk, db.getTextStyleTable(styles, AcDb::kForRead));
        AcDbTextStyleTableRecord* text = nullptr;
        ASSERT_EQ(Acad::eOk, styles->getAt("OFFICE_TEXT", text, AcDb::kForWrite));
        ASSERT_EQ(Acad::eOk, text->setTextSize(0.5));
        text->close();
        styles->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("changed.dwg").c_str()));
    }
    const std::string changed = runTables("dump", dir.file("changed.dwg"));
    EXPECT_EQ("layers A-WALL color=3\nlayers A-WALL true_color=686280\nstyles OFFICE_TEXT height=0.25\n"
              "ucs OFFICE_UCS flags=0\nucs OFFICE_UCS name=OFFICE_UCS\nucs OFFICE_UCS origin=(10.0, 20.0, 0.0)\n"
              "ucs OFFICE_UCS xaxis=(0.0, 1.0, 0.0)\nucs OFFICE_UCS yaxis=(-1.0, 0.0, 0.0)\n",
              linesMissing(before, changed));
    // Both directions are listed in full. A field that changed without being set above would add a
    // line to one of them.
    EXPECT_EQ("layers A-WALL color=1\nstyles OFFICE_TEXT height=0.5\nucs SITE_UCS flags=0\nucs SITE_UCS name=SITE_UCS\n"
              "ucs SITE_UCS origin=(10.0, 20.0, 0.0)\nucs SITE_UCS xaxis=(0.0, 1.0, 0.0)\n"
              "ucs SITE_UCS yaxis=(-1.0, 0.0, 0.0)\n",
              linesMissing(changed, before));
}

// Records as other programs write them, read and saved: every group comes back in its place;
// the database's values take the places of the groups they stand for; a group of a code the
// database writes once comes back as read after that one (a dimension style's second 70).
TEST(DxfFile, TableRecordsWriteTheirGroupsInTheFilesOrder)
{
    // These record bodies serve twice: they are put into the drawing that is read and are the
    // expected text after the save. They leave out the handle and the owner, which the drawing
    // below adds.
    const std::string layer = "100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\nA-WALL\n 70\n0\n 62\n3\n"
                              "420\n686280\n  6\nContinuous\n290\n0\n370\n35\n";
    // A pattern of a dash of 0.5 and a gap of 0.25, together the 0.75 in group 40. Groups 49 and
    // 74 occur once for each element and belong together in pairs, so a writer that gathered
    // groups of one code would break the pattern.
    const std::string linetype = "100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n  2\nDASH\n 70\n0\n"
                                 " 72\n65\n 73\n2\n 40\n0.75\n 49\n0.5\n 74\n0\n 49\n-0.25\n 74\n0\n";
    const std::string dimstyle = "100\nAcDbSymbolTableRecord\n100\nAcDbDimStyleTableRecord\n  2\nOFFICE\n 70\n0\n"
                                 " 41\n0.09375\n 70\n5\n140\n0.125\n";
    // A dimension style gives its handle in group 105 and not in 5, unlike the line type and the
    // layer beside it. The reader has to know this to find the record under handle 27.
    const std::string drawing =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n"
        "  0\nTABLE\n  2\nLTYPE\n  5\n5\n 70\n1\n  0\nLTYPE\n  5\n14\n330\n5\n" + linetype + "  0\nENDTAB\n"
        "  0\nTABLE\n  2\nLAYER\n  5\n2\n 70\n1\n  0\nLAYER\n  5\n10\n330\n2\n" + layer + "  0\nENDTAB\n"
        "  0\nTABLE\n  2\nDIMSTYLE\n  5\nA\n 70\n1\n  0\nDIMSTYLE\n105\n27\n330\nA\n" + dimstyle + "  0\nENDTAB\n"
        "  0\nENDSEC\n  0\nEOF\n";
    using vt::arx::testing::GroupsBody;
    const std::vector<std::string> saved = SavedTwice(drawing, [](AcDbDatabase&) {});
    ASSERT_EQ(2u, saved.size());
    EXPECT_TRUE(sameBytes(saved[0], saved[1]));
    EXPECT_EQ(GroupsBody(layer), vt::arx::testing::RecordBody(saved[0], "LAYER", "10"));
    // The description the file left out is not added.
    EXPECT_EQ(GroupsBody(linetype), vt::arx::testing::RecordBody(saved[0], "LTYPE", "14"));
    EXPECT_EQ(GroupsBody(dimstyle), vt::arx::testing::RecordBody(saved[0], "DIMSTYLE", "27"));

    // A colour set here replaces the file's, true colour and all; a new name replaces the old.
    vt::testing::TempDir dir;
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("in.dwg"), drawing));
    Drawing d;
    ASSERT_EQ(Acad::eOk, d.db.readDwgFile(dir.file("in.dwg").c_str())) << d.db.vtLastFileError();
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(Acad::eOk, d.db.getLayerTable(layers, AcDb::kForRead));
    AcDbLayerTableRecord* wall = nullptr;
    ASSERT_EQ(Acad::eOk, layers->getAt("A-WALL", wall, AcDb::kForWrite));
    wall->setColorIndex(1);
    ASSERT_EQ(Acad::eOk, wall->setName("A-WALL-NEW"));
    wall->close();
    layers->close();
    ASSERT_EQ(Acad::eOk, d.db.saveAs(dir.file("out.dwg").c_str()));
    // The new name and colour stand where the old ones stood, group 420 is gone with the old
    // colour, and the groups after it (6, 290 and 370) have kept their order.
    EXPECT_EQ("100=AcDbSymbolTableRecord 100=AcDbLayerTableRecord 2=A-WALL-NEW 70=0 62=1 6=Continuous 290=0 370=35 ",
              vt::arx::testing::RecordBody(vt::testing::ReadFileBytes(dir.file("out.dwg")), "LAYER", "10"));
}

// Dictionaries that own each other, as owner groups state it or as reading objects without
// owner groups would make them: a deep copy visits each object once. Reading never makes an
// object its own owner's owner: the one that would close the ring stays with the root
// dictionary, and the ring is saved with it.
TEST(DxfFile, DeepCloneOfDictionariesThatOwnEachOtherCopiesEachOnce)
{
    // Builds a dictionary record. Without an owner no group 330 is written, and the reader has to
    // find the owner from the entries that name the dictionary.
    auto dict = [](const char* handle, const char* owner, const std::string& entries) {
        return std::string("  0\nDICTIONARY\n  5\n") + handle + "\n" + (owner ? std::string("330\n") + owner + "\n" : "") +
               "100\nAcDbDictionary\n" + entries;
    };
    auto drawing = [](const std::string& objects) {
        return "  0\nSECTION\n  2\nOBJECTS\n" + objects + "  0\nENDSEC\n  0\nEOF\n";
    };
    const std::string note = "  0\nDXFNOTE\n  5\n22\n330\n21\n100\nDxfNote\n300\ninside the ring\n";
    const std::string loose = "  0\nDXFNOTE\n  5\n22\n100\nDxfNote\n300\ninside the ring\n";
    struct Case {
        const char* id;
        std::string drawing;
        const char* ownerOf20; // as read: the handle of its owner
    };
    // In both cases 20 holds 21, and 21 holds 20 and the note 22. In the first the owner groups
    // say so, and 20 is read with owner 21. In the second the entries suggest the same ring, but
    // once 21 belongs to 20, making 21 the owner of 20 would close it, so 20 goes to the root C.
    const Case cases[] = {
        {"owner groups state the ring",
         drawing(dict("C", nullptr, "  3\nRING\n350\n20\n") + dict("20", "21", "  3\nB\n350\n21\n") +
                 dict("21", "20", "  3\nA\n350\n20\n  3\nN\n350\n22\n") + note),
         "21"},
        {"no owner groups: each names the other",
         drawing(dict("C", nullptr, "") + dict("20", nullptr, "  3\nB\n350\n21\n") +
                 dict("21", nullptr, "  3\nA\n350\n20\n  3\nN\n350\n22\n") + loose),
         "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        vt::testing::TempDir dir;
        ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("ring.dwg"), c.drawing));
        Drawing d;
        ASSERT_EQ(Acad::eOk, d.db.readDwgFile(dir.file("ring.dwg").c_str())) << d.db.vtLastFileError();
        AcDbDictionary* first = openAt<AcDbDictionary>(d.db, "20");
        ASSERT_NE(nullptr, first);
        const AcDbObjectId firstId = first->objectId();
        EXPECT_EQ(c.ownerOf20, hex(first->ownerId()));
        first->close();
        AcDbDictionary* second = openAt<AcDbDictionary>(d.db, "21");
        ASSERT_NE(nullptr, second);
        EXPECT_EQ("20", hex(second->ownerId()));
        second->close();

        AcDbIdMapping map;
        AcDbObjectIdArray ids;
        ids.append(firstId);
        AcDbObjectId root = d.db.namedObjectsDictionaryId();
        // Cloning starts from 20 alone and follows what each object owns: 20 leads to 21, and 21
        // to 22 and back to 20. The copy ends because an object already in the map is not copied a
        // second time.
        ASSERT_EQ(Acad::eOk, d.db.deepCloneObjects(ids, root, map));
        std::vector<std::string> copied;
        for (const AcDbIdPair& p : map.pairs())
            if (p.isCloned()) copied.push_back(hex(p.key()));
        // The map does not promise its pairs in the order of the handles, so the keys are sorted
        // before they are compared. An object copied twice would appear twice in the list.
        std::sort(copied.begin(), copied.end());
        EXPECT_EQ((std::vector<std::string>{"20", "21", "22"}), copied);
    }
    // The ring read without owner groups is saved with the root dictionary, its note and all.
    const std::vector<std::string> saved = SavedTwice(cases[1].drawing, [](AcDbDatabase&) {});
    ASSERT_EQ(2u, saved.size());
    EXPECT_NE(std::string::npos, saved[0].find("inside the ring"));
    EXPECT_TRUE(sameBytes(saved[0], saved[1]));
}

// Every entity of a drawing of 100,000 lines opened for write and moved costs no more memory
// than its model (what it read stays packed, and what its model wrote when read is kept packed
// too), and the saved drawing holds every line moved.
TEST(DxfFile, EntitiesOpenedForWriteCostNoMoreThanTheirModel)
{
    constexpr int kLines = 100000;
    vt::testing::TempDir dir;
    const std::string path = dir.file("lines.dwg");
    {
        AcDbDatabase db;
        AcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
        for (int i = 0; i < kLines; ++i) {
            // The offsets 1.5 and 2.25 have an exact binary form, as does the move by 10 below.
            // The end point of the last line can therefore be compared for equality: x is 99999 +
            // 1.5 and y is 2.25 + 10.
            AcDbLine* line = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i + 1.5, 2.25, 0));
            ms->appendAcDbEntity(line);
            line->close();
        }
        ms->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(path.c_str()));
    }
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(path.c_str())) << db.vtLastFileError();
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead));
    const std::vector<AcDbObjectId> ids = ms->vtEntities();
    // Model space is closed before the measuring starts. The ids were copied into a vector of
    // their own, so the loop does not need the record.
    ms->close();
    ASSERT_EQ(static_cast<size_t>(kLines), ids.size());
    // The first reading is taken after the vector of ids is built, so that its memory is not
    // counted as a cost of opening the entities.
    const size_t read = vt::testing::HeapInUse();
    for (const AcDbObjectId& id : ids) {
        AcDbEntity* e = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(e, id, AcDb::kForWrite));
        e->transformBy(AcGeMatrix3d::translation(AcGeVector3d(0, 10, 0)));
        e->close();
    }
    const size_t moved = vt::testing::HeapInUse();
    // The sizes are unsigned. If the heap had shrunk, the difference would wrap round to a huge
    // number, so that case counts as 0.
    const double perEntity = moved > read ? static_cast<double>(moved - read) / kLines : 0;
    EXPECT_LE(perEntity, static_cast<double>(sizeof(AcDbLine))) << perEntity << " bytes an entity";
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("moved.dwg").c_str())) << db.vtLastFileError();
    AcDbDatabase back(false, true);
    ASSERT_EQ(Acad::eOk, back.readDwgFile(dir.file("moved.dwg").c_str())) << back.vtLastFileError();
    AcDbObjectId lastId;
    // The handle comes from the first database, which is still open, and is looked up in the one
    // just read. The last line stands for the rest, being the one a save cut short would lose
    // first.
    ASSERT_EQ(Acad::eOk, back.getAcDbObjectId(lastId, false, ids.back().handle()));
    AcDbLine* last = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(last, lastId, AcDb::kForRead));
    EXPECT_EQ(AcGePoint3d(kLines - 1 + 1.5, 12.25, 0), last->endPoint());
    last->close();
}

namespace {

// The value of a header variable of a saved drawing ("" where it has none).
std::string headerValue(const std::string& saved, const std::string& name)
{
    // Looks only at the part before the first ENDSEC, which is the header when that section comes
    // first. Lines are split at the line feed and compared whole, so this works on a drawing with
    // bare line feeds; with CRLF every line would keep its CR and no name would match.
    std::istringstream in(saved.substr(0, saved.find("ENDSEC")));
    for (std::string l; std::getline(in, l);)
        if (l == name) {
            // After the name comes the group code and then the value, so one line is passed over.
            // For $ACADVER the lines are "$ACADVER", "  1" and "AC1018", and the last is returned.
            std::string code, value;
            std::getline(in, code);
            std::getline(in, value);
            return value;
        }
    return "";
}

// The CLASS entries of a saved drawing, each as "<name> <instance count>" (no count before
// AC1018).
std::vector<std::string> classesOf(const std::string& saved)
{
    std::vector<std::string> out;
    // The match begins at the line feed before CLASSES, so the first pair read below is an empty
    // line and the word CLASSES. From there on the lines fall into pairs of code and value. The
    // drawing has to have this section, as substr throws for a position that was not found.
    const size_t from = saved.find("\nCLASSES\n");
    std::istringstream in(saved.substr(from, saved.find("ENDSEC", from) - from));
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        // Group 1 opens an entry with the class's record name. A count in group 91 is added to the
        // entry opened last, which gives "TABLESTYLE 1"; without the group the name stands alone.
        if (code == "  1") out.push_back(value);
        else if (code == " 91" && !out.empty()) out.back() += " " + value;
    }
    return out;
}

} // namespace

// An R2000 drawing that gains a table or a table style (a schedule drawn into it), which its
// format cannot hold, is saved in the first format that holds them (AC1018) with their classes
// declared, and says why; one that holds none at the save (those made are erased) stays as it
// was read. The peer reads every save without a fault, and this reader reads it back.
TEST(DxfFile, DrawingThatGainsATableIsSavedInTheFirstFormatThatHoldsTables)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string original = dir.file("r2000.dwg");
    ASSERT_EQ("", vt::testing::ShellOutput("/usr/bin/python3 '" + script() + "' make '" + original + "' R2000 2>&1"));
    struct Case {
        const char* what;
        bool table, erase;
        const char* version;
        const char* why;
        std::vector<std::string> classes; // of the two kinds: the file's first (it declares TABLESTYLE)
    };
    const Case cases[] = {
        {"a table drawn", true, false, "AC1018", "a table", {"TABLESTYLE 1", "ACAD_TABLE 1"}},
        {"a table style made", false, false, "AC1018", "a table style", {"TABLESTYLE 1"}},
        {"a table drawn and erased", true, true, "AC1015", "", {"TABLESTYLE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string saved = dir.file("saved.dwg");
        {
            AcDbDatabase db(false, true);
            ASSERT_EQ(Acad::eOk, db.readDwgFile(original.c_str())) << db.vtLastFileError();
            // Making the table also makes its style in the database, though the table itself is
            // not in the drawing yet. That is why the second case, which throws the table away,
            // still leaves a table style behind.
            AcDbTable* table = NewScheduleTable(db);
            ASSERT_NE(nullptr, table);
            const AcDbObjectId style = table->tableStyle();
            AcDbBlockTableRecord* ms = nullptr;
            ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
            AcDbObjectId id;
            // Once appended, the table belongs to the database and is only closed here. In the
            // other case nobody has taken it over, so it has to be deleted.
            if (c.table) {
                ASSERT_EQ(Acad::eOk, ms->appendAcDbEntity(id, table));
                table->close();
            } else {
                delete table;
            }
            ms->close();
            if (c.erase) {
                // Both objects are erased, because a style alone is enough to raise the format, as
                // the second case shows. Only with neither left does the drawing stay at AC1015.
                for (AcDbObjectId erased : {id, style}) {
                    AcDbObject* o = nullptr;
                    ASSERT_EQ(Acad::eOk, acdbOpenObject(o, erased, AcDb::kForWrite));
                    EXPECT_EQ(Acad::eOk, o->erase());
                    o->close();
                }
            }
            // The version and the reason are asked for before the save, so they have to follow
            // from what the drawing holds at this moment. The saved file is then checked for the
            // same version in its header.
            EXPECT_EQ(c.version, db.vtSavedVersion());
            EXPECT_EQ(c.why, db.vtUpgradedFor());
            ASSERT_EQ(Acad::eOk, db.saveAs(saved.c_str())) << db.vtLastFileError();
        }
        const std::string text = vt::testing::ReadFileBytes(saved);
        EXPECT_EQ(c.version, headerValue(text, "$ACADVER"));
        std::vector<std::string> classes;
        // The peer may declare classes of other kinds too. Only the two in question are kept, in
        // the order of the file, so that the comparison also checks that the new entry comes after
        // the one already there.
        for (const std::string& k : classesOf(text))
            if (k.rfind("ACAD_TABLE", 0) == 0 || k.rfind("TABLESTYLE", 0) == 0) classes.push_back(k);
        EXPECT_EQ(c.classes, classes);
        const std::string out = run("read", saved);
        EXPECT_TRUE(hasLine(out, "ERRORS 0")) << out;
        EXPECT_TRUE(hasLine(out, "FIXES 0")) << out;
        // Compares two truth values, so it fails both when a table that was drawn is missing and
        // when one that was erased or never drawn turns up in the file.
        EXPECT_EQ(c.table && !c.erase, out.find("ENTITY Model ACAD_TABLE") != std::string::npos) << out;
        AcDbDatabase back(false, true);
        ASSERT_EQ(Acad::eOk, back.readDwgFile(saved.c_str())) << back.vtLastFileError();
        EXPECT_EQ(c.version, back.vtFileVersion());
        EXPECT_EQ("", back.vtUpgradedFor()); // what it holds now it held when read
    }
}
