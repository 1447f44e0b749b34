// CCadFactory.cpp: the named-data key shared by the CAD layers and the data manager.
#include "coordination/CCadFactory.h"

const char kQrvDwgDBIDKey[] = "QrvDwgDBID";
