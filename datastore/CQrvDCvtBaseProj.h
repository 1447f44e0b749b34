// CQrvDCvtBaseProj.h: the project database's table set, by version ("0001" lacks SitePref).
#pragma once

#include "datastore/CQrvDCvtBase.h"

class CQrvDCvtBaseProj : public CQrvDCvtBase {
public:
    CQrvDBase* DBaseMake(const char* version) override;
};
