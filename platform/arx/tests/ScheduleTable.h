// ScheduleTable.h: the table the tests of tables start from, as the schedule writer makes it:
// a table style "QRVTableStyle" in the drawing's table-style dictionary that centres every
// row type, and a new table of 3 rows and 2 columns of that style, not yet in the drawing.
#pragma once

#include <gtest/gtest.h>

#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbTable.h"

inline AcDbTable* NewScheduleTable(AcDbDatabase& db)
{
    AcDbDictionary* styles = nullptr;
    EXPECT_EQ(Acad::eOk, db.getTableStyleDictionary(styles, AcDb::kForWrite));
    if (!styles) return nullptr;
    AcDbTableStyle* style = new AcDbTableStyle();
    AcDbObjectId styleId;
    EXPECT_EQ(Acad::eOk, styles->setAt("QRVTableStyle", style, styleId));
    EXPECT_EQ(Acad::eOk, style->setAlignment(AcDb::kMiddleCenter, AcDb::kAllRows));
    style->close();
    styles->close();
    AcDbTable* table = new AcDbTable();
    table->setTableStyle(styleId);
    table->setNumColumns(2);
    table->setNumRows(3);
    return table;
}
