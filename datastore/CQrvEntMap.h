// CQrvEntMap.h: the entity-mapping records: how a kind of drawing entity (CQrvEntMap, by map
// id) feeds worksheets (CQrvEntMapWks), property by property (CQrvEntMapProp) with an optional
// translation between worksheet and CAD values (CQrvEntMapPVal); their object text.
#pragma once

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

// How the page is found when an entity of the mapping is assigned.
enum { QRV_PAGEASN_SELECT = 0, QRV_PAGEASN_SINGLE = 1, QRV_PAGEASN_NEW = 2 };
// Where a property mapping's value comes from (CQrvEntMapProp::SourceGet).
enum { QRV_MAPSRC_NONE = 0, QRV_MAPSRC_CAD = 1, QRV_MAPSRC_FIXED = 2 };

class CQrvEntMapPVal {
public:
    CQrvEntMapPVal() = default;
    CQrvEntMapPVal(const char* qrvValue, const char* cadValue);

    int Read(CRStrmIn& in);
    void Write(CRStrmOut& out) const;

    CString QrvValue; // the worksheet value
    CString CadValue; // the CAD value
};

typedef CTypedPtrArray<CPtrArray, CQrvEntMapPVal*> CQrvEntMapPValArray;

class CQrvEntMapProp {
public:
    CQrvEntMapProp() = default;
    CQrvEntMapProp(const CQrvEntMapProp& other);
    CQrvEntMapProp& operator=(const CQrvEntMapProp& other);
    ~CQrvEntMapProp();

    int Read(CRStrmIn& in);
    // Every field whatever its value, then one ValMap object per pair.
    void Write(CRStrmOut& out) const;
    // 1 (CAD property) when CadID is set, else 2 (fixed) when QrvValue is set, else 0.
    int SourceGet() const;
    // Sets QrvValue; a non-empty value empties CadID and the pairs.
    void QrvValueSet(const char* text);
    // Sets CadID when it changes: a non-empty id empties QrvValue; the pairs are deleted.
    void CadIDSet(const char* text);
    void ValMapClear();
    CQrvEntMapPVal* ValMapFindQrv(const char* qrvValue, INT_PTR* index = nullptr) const;
    CQrvEntMapPVal* ValMapFindCad(const char* cadValue, INT_PTR* index = nullptr) const;
    // A non-empty CAD value sets (or adds) the pair of the worksheet value; an empty one
    // removes it.
    void ValMapSet(const char* qrvValue, const char* cadValue);
    // The other side of the first matching pair, else the input unchanged; always TRUE.
    BOOL CadValueGet(const char* qrvValue, CString& out) const;
    BOOL QrvValueGet(const char* cadValue, CString& out) const;
    // The paired CAD value, or an empty text.
    CString CadValueOf(const char* qrvValue) const;

    BOOL RdOnly = FALSE;
    CString QrvID;    // the worksheet property, by definition Name
    CString QrvValue; // fixed worksheet value
    CString CadID;    // the CAD property that supplies the value
    CQrvEntMapPValArray ValMap; // owned
};

typedef CTypedPtrArray<CPtrArray, CQrvEntMapProp*> CQrvEntMapPropArray;

class CQrvEntMapWks {
public:
    CQrvEntMapWks() = default;
    // Copies everything but the selected page.
    CQrvEntMapWks(const CQrvEntMapWks& other);
    CQrvEntMapWks& operator=(const CQrvEntMapWks& other);
    ~CQrvEntMapWks();

    int Read(CRStrmIn& in);
    void Write(CRStrmOut& out) const;
    void PropsClear();
    // The first property mapping whose QrvID (resp. CadID) equals the text, or null.
    CQrvEntMapProp* PropFind(const char* qrvId, INT_PTR* index = nullptr) const;
    CQrvEntMapProp* PropFindByCad(const char* cadId, INT_PTR* index = nullptr) const;
    // Stores a copy of the mapping under its QrvID; one without a source removes the entry.
    void PropSet(const CQrvEntMapProp& prop);

    int PageAsn = QRV_PAGEASN_SELECT;
    int SelectedPage = 0; // not stored: 0 none, -1 a new page, else the page number
    BOOL PropMch = FALSE;
    CString Desc, ProdType, WksID;
    CQrvEntMapPropArray Props; // owned
};

typedef CTypedPtrArray<CPtrArray, CQrvEntMapWks*> CQrvEntMapWksArray;

class CQrvEntMap {
public:
    CQrvEntMap() = default;
    CQrvEntMap(const CQrvEntMap&) = delete;
    CQrvEntMap& operator=(const CQrvEntMap&) = delete;
    ~CQrvEntMap();

    // Deletes the worksheet mappings held, then reads.
    int Read(CRStrmIn& in);
    void Write(CRStrmOut& out) const;
    void WksClear();
    void WksAdd(CQrvEntMapWks* wks); // ownership passes
    void WksDelete(INT_PTR index);
    // Removes without deleting (ownership passes to the caller); null for a bad index.
    CQrvEntMapWks* WksRemove(INT_PTR index);
    CQrvEntMapWks* WksFind(const char* wksId, INT_PTR* index = nullptr) const;
    CQrvEntMapWks* WksFindByProdType(const char* prodType, INT_PTR* index = nullptr) const;

    CString MapID, CadInfo;
    CQrvEntMapWksArray Wks; // owned
};

// Deletes every worksheet mapping and empties the array.
void EntMapWksArrayFree(CQrvEntMapWksArray& array);
