// CUserBlock.h: the wrapper of a block reference: its block's name is its map id, its
// attributes are its properties (tag -> text), and a value written under a tag (in any letter
// case) goes into the first attribute of that tag. A picked attribute stands for its block
// reference. IsUserBlock answers whether a handle names a block reference or an attribute.
#pragma once

#include "cad/CDesignEntity.h"

class CUserBlock : public CDesignEntity {
public:
    explicit CUserBlock(AcDbDatabase* db) : CDesignEntity(db) {}

    BOOL GetMapId(CString& out) override;
    BOOL SetPropValue(const char* name, const char* value) override;
    void LoadProperties() override;
};

// The block reference of a handle (or of the attribute the handle names), open for read.
class CUserBlockFromHandleStr : public CUserBlock {
public:
    CUserBlockFromHandleStr(AcDbDatabase* db, const char* handle);
};

bool IsUserBlock(AcDbDatabase* db, const char* handle);
