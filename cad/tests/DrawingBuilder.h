// DrawingBuilder.h: entities made in a drawing database for the tests of the entity wrappers,
// the iterators and the factory: lines, multi-line texts, blocks with attribute references,
// and the plug-in's tagged extended data on them. Each call holds the document lock of an
// open document's database itself.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "cad/AcadUtils/ArxDbgAppXdata.h"
#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CEntityBaseClass.h"
#include "cad/DocLock.h"
#include "cad/XdataTags.h"
#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbText.h"

using TagList = std::initializer_list<std::pair<int, const char*>>;

class DrawingBuilder {
public:
    explicit DrawingBuilder(AcDbDatabase* database) : db(database) {}

    AcDbObjectId Line() { return Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0))); }
    AcDbObjectId MText(const char* contents, TagList tags = {})
    {
        AcDbMText* text = new AcDbMText();
        text->setContents(contents);
        AcDbObjectId id = Append(text);
        if (tags.size())
            SetTags(id, tags);
        return id;
    }
    // A keynote label: an MText with the keynote id and text, no frame.
    AcDbObjectId Label(const char* keynoteId, const char* contents)
    {
        return MText(contents, {{XdataTag::kKeynoteId, keynoteId}, {XdataTag::kKeynoteText, contents},
                                {XdataTag::kFrameHandle, "0000"}, {XdataTag::kFrameShape, "none"}});
    }
    // Replaces the entity's data of the plug-in by the tags given.
    void SetTags(AcDbObjectId id, TagList tags)
    {
        DocLock lock(db);
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOk);
        ArxDbgAppXdata xdata(kXdataAppName, db);
        for (const auto& t : tags)
            xdata.setStringByTag(t.first, t.second);
        EXPECT_EQ(xdata.writeToObject(e), Acad::eOk);
        e->close();
    }
    AcDbObjectId Block(const char* name)
    {
        DocLock lock(db);
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        AcDbBlockTableRecord* rec = new AcDbBlockTableRecord();
        rec->setName(name);
        AcDbObjectId id;
        EXPECT_EQ(table->add(id, rec), Acad::eOk);
        rec->close();
        table->close();
        return id;
    }
    // A reference of the block with attributes (tag, text) in order; their ids in `attrs`.
    AcDbObjectId Insert(AcDbObjectId block, std::initializer_list<std::pair<const char*, const char*>> attributes = {},
                        AcDbObjectIdArray* attrs = nullptr)
    {
        DocLock lock(db);
        AcDbBlockReference* ref = new AcDbBlockReference(AcGePoint3d(0, 0, 0), block);
        AcDbObjectId id;
        EXPECT_EQ(ArxDbgUtils::appendToCurrentSpaceWithId(ref, id, db), Acad::eOk);
        for (const auto& a : attributes) {
            AcDbAttribute* attr = new AcDbAttribute();
            attr->setTag(a.first);
            attr->setTextString(a.second);
            AcDbObjectId attrId;
            EXPECT_EQ(ref->appendAttribute(attrId, attr), Acad::eOk);
            attr->close();
            if (attrs)
                attrs->append(attrId);
        }
        ref->close();
        return id;
    }
    AcDbObjectId Append(AcDbEntity* e)
    {
        DocLock lock(db);
        AcDbObjectId id;
        EXPECT_EQ(ArxDbgUtils::appendToCurrentSpaceWithId(e, id, db), Acad::eOk);
        e->close();
        return id;
    }
    // The text under the tag in the object's data of the plug-in (erased objects too),
    // "(missing)" when there is none.
    std::string Tag(AcDbObjectId id, int tag)
    {
        AcDbObject* o = nullptr;
        EXPECT_EQ(acdbOpenObject(o, id, AcDb::kForRead, true), Acad::eOk);
        if (!o)
            return "(missing)";
        std::unique_ptr<ArxDbgAppXdata> xdata = ReadAppXdata(o, db);
        CString text("(missing)");
        if (xdata)
            xdata->getStringByTag(tag, text, false);
        o->close();
        return text.GetString();
    }
    // The object a handle text names in the drawing (null when none).
    AcDbObjectId Id(const std::string& handle)
    {
        AcDbObjectId id;
        ArxDbgUtils::handleTextToObjectId(db, handle.c_str(), id, false);
        return id;
    }
    static std::string Handle(AcDbObjectId id)
    {
        CString text;
        ArxDbgUtils::objectIdToHandleText(id, text);
        return text.GetString();
    }

    AcDbDatabase* db;
};
