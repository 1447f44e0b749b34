// RecItems_fuzz.cpp: every record of the project database reads any payload text without a
// fault, and writes what it read; the first byte picks the record.
#include <cstdint>
#include <functional>
#include <string>

#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvList.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvProjUser.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropRef.h"
#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/CQrvSheetPgVers.h"
#include "datastore/CQrvUom.h"
#include "datastore/RecItems.h"

namespace {

// Reads the payload into a fresh record, writes it, and reads that text once more.
template <class Rec>
void ReadWrite(const char* payload)
{
    Rec rec;
    RecReadText(rec, payload);
    const CString written = RecWriteText(rec);
    Rec again;
    RecReadText(again, written.GetString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const std::function<void(const char*)> records[] = {
        ReadWrite<CQrvDwgInfo>,   ReadWrite<CQrvEntityAsn>,   ReadWrite<CQrvList>,     ReadWrite<CQrvMenuNode>,
        ReadWrite<CQrvProjInfo>,  ReadWrite<CQrvProjUser>,    ReadWrite<CQrvPropDefn>, ReadWrite<CQrvPropRef>,
        ReadWrite<CQrvPropVal>,   ReadWrite<CQrvPropValVers>, ReadWrite<CQrvSheet>,    ReadWrite<CQrvSheetPage>,
        ReadWrite<CQrvSheetPgVers>, ReadWrite<CQrvUom>,       ReadWrite<CQrvUomConv>,  ReadWrite<CQrvListItem>,
    };
    const std::string payload(reinterpret_cast<const char*>(data + 1), size - 1);
    records[data[0] % std::size(records)](payload.c_str());
    return 0;
}
