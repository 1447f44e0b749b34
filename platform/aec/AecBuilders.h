// AecBuilders.h: builders of the add-on's objects for tests and samples. Records are kept in
// the named-objects dictionary "AEC_VT_RECORDS" under their names; entities go to model space.
// The database must be writable (its document write-locked by the caller when it has one).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/aec/AecServices.h"

namespace vt::aec {

AcDbObjectId MakeStyle(AcDbDatabase* db, const std::string& name, const std::string& keynoteKey = "",
                       const std::string& keynoteText = "");
AcDbObjectId MakeDefinition(AcDbDatabase* db, const std::string& name);
// A design object of the class (AecDbDesignObject, AecDbOpening, AecDbRefObject or
// AecDbExcludedObject) with its own text, governing record and values; a reference object also
// takes the definition.
AcDbObjectId MakeDesignObject(AcDbDatabase* db, AcRxClass* cls, const std::string& description, AcDbObjectId style,
                              const std::vector<NamedValue>& values = {},
                              AcDbObjectId definition = AcDbObjectId::kNull);
AcDbObjectId MakePropertySetDef(AcDbDatabase* db, const std::string& name, const std::vector<PropertyDef>& props);
// A property set of the definition with stored values by property id, attached to the style.
AcDbObjectId MakePropertySet(AcDbDatabase* db, AcDbObjectId style, const std::string& definition,
                             const std::map<int32_t, std::string>& values);
struct DetailComponentSpec {
    ComponentId id;
    bool withIdRecord = true; // false: drawn without its component-id record
    std::string key1, key2;
    std::vector<NamedValue> mainValues;
    std::vector<std::pair<std::string, std::vector<NamedValue>>> subs; // id text, values
};
AcDbObjectId MakeDetailComponent(AcDbDatabase* db, const DetailComponentSpec& spec);
AcDbObjectId MakeAnnotation(AcDbDatabase* db, const std::string& text, const AcGePoint3d& at);

} // namespace vt::aec
