// SpecFixture.h: a project for the dataset and upload tests: a complete record and one
// worksheet whose pages cover versions, missing definitions, blanks, escapes, a deleted page
// and characters beyond Latin-1; a fixed clock and time zone; and the decoding of an upload
// body back to the dataset's bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheetPage.h"
#include "foundation/CRCodec.h"
#include "platform/win32/files.h"
#include "portal/CQrvSpecData.h"
#include "testing/PortalSeams.h"
#include "testing/TempDir.h"

namespace vt::testing {

// 2026-01-01 00:00:00 UTC.
inline long long FixedNow()
{
    return 1767225600LL;
}

// Fills the project: its record and the worksheet N-DOORS (dirty).
inline void FillSpecProject(ScriptedProject& p)
{
    CQrvProjInfo& r = p.info;
    r.ProjNum = "1001";
    r.ProjName = "Harbour & Quay <offices>";
    r.ProjType = "T-OFFICE";
    r.ActvSys = "ARCH";
    r.Client = "Harbour \"HQ\" Ltd";
    r.Budget = "250000";
    r.Size = "1200";
    r.Contact = "Ann Archer";
    r.Addr = "1 Quay Street";
    r.Addr2 = "";
    r.City = "Bergen";
    r.State = "Vestland";
    r.Zip = "5003";
    r.ChgTime = 1767000000LL;
    r.ChgUser = "ann";
    r.CreateTime = 1766000000LL;
    r.CreateUser = "bob";

    CQrvSheet* sheet = p.AddSheet("N-DOORS");
    sheet->SpecDirty = TRUE;
    struct Def {
        const char* id;
        const char* name;
        int order;
        int mutability;
    };
    const Def defs[] = {
        {"P-MARK", "Mark", 1, QRV_MU_REQD},
        {"P-WIDTH", "Width", 2, QRV_MU_EDIT},
        {"P-MAT", "Material -- main", 3, QRV_MU_EDIT},
        {"P-FIN", "Finish", 4, QRV_MU_EDIT},
        {"P-NOTE", "Note", 5, QRV_MU_EDIT},
        {"P-EURO", "Price \xE2\x82\xAC", 6, QRV_MU_EDIT},
    };
    for (const Def& d : defs) {
        auto* defn = new CQrvPropDefn;
        defn->DefID = d.id;
        defn->Name = d.name;
        defn->Order = d.order;
        defn->Mutability = d.mutability;
        sheet->PropDefnAdd(defn);
    }
    auto value = [](CQrvSheetPage* page, const char* id, const char* text, long long t, const char* user) {
        auto* v = new CQrvPropVal;
        v->DefID = id;
        v->Value = text;
        v->ChgTime = t;
        v->ChgUser = user;
        page->Values.SetAt(id, v);
    };

    // Page 1 "D01": two versions of one value each, then three further values.
    auto* d01 = new CQrvSheetPage;
    d01->Page = 1;
    d01->PageGUID = "GUID-D01";
    d01->ChgTime = 1767100000LL;
    d01->ChgUser = "carl";
    d01->CreateTime = 1766500000LL;
    d01->CreateUser = "dora";
    auto* newer = new CQrvSheetPgVers;
    newer->ChgTime = 1767100000LL;
    newer->ChgUser = "carl";
    newer->PropValVersSet("P-WIDTH", "900 mm", FALSE, "");
    auto* older = new CQrvSheetPgVers;
    older->ChgTime = 1766600000LL;
    older->ChgUser = "dora";
    older->PropValVersSet("P-GONE", "x<y", TRUE, "say \"hi\" & <go>");
    d01->Versions.Add(newer);
    d01->Versions.Add(older);
    value(d01, "P-MARK", "D01", 1766500000LL, "dora");
    value(d01, "P-WIDTH", "900 mm", 1767100000LL, "carl");
    value(d01, "P-MAT", "Oak & ash", 0, "");
    value(d01, "P-FIN", "Satin \xC3\x98 \xE2\x82\xAC", 1766700000LL, "eve");
    value(d01, "P-NOTE", "", 1766700000LL, "eve");
    sheet->PageAdd(d01);

    // Page 2, deleted for good, named with quote, ampersand, less-than and a double dash.
    auto* odd = new CQrvSheetPage;
    odd->Page = 2;
    odd->PageGUID = "GUID-2";
    odd->DltState = QRV_PAGE_GONE;
    odd->ChgTime = 1767200000LL;
    odd->ChgUser = "fay";
    odd->CreateTime = 1767200000LL;
    odd->CreateUser = "fay";
    value(odd, "P-MARK", "A\"&<--1", 1767200000LL, "fay");
    sheet->PageAdd(odd);
}

inline int HexValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The bytes of an upload field: form-decoded, Base64-decoded, gunzipped.
inline std::string DecodeUploadField(const std::string& field, const TempDir& dir)
{
    std::string base64;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '+') {
            base64 += ' ';
        } else if (field[i] == '%' && i + 2 < field.size() + 0 && HexValue(field[i + 1]) >= 0 && HexValue(field[i + 2]) >= 0) {
            base64 += static_cast<char>(HexValue(field[i + 1]) * 16 + HexValue(field[i + 2]));
            i += 2;
        } else {
            base64 += field[i];
        }
    }
    const std::string b64path = dir.file("body.b64");
    WriteFileBytes(b64path, base64);
    CRCodec codec;
    if (codec.ReadBase64File(b64path.c_str()) < 0)
        return "(not base64)";
    const std::string gzpath = dir.file("body.gz");
    if (codec.WriteFile(gzpath.c_str(), FALSE) < 0)
        return "(not written)";
    CRCodec plain;
    if (plain.ReadGzipFile(gzpath.c_str()) < 0)
        return "(not gzip)";
    int n = 0;
    char* data = plain.GetData(&n);
    std::string out(data, static_cast<size_t>(n));
    delete[] data;
    return out;
}

} // namespace vt::testing
