// CRGuiVisitorQrvMenuReload.h: the project's menu tree was downloaded again; division tree rows
// bind to the project's new nodes. It has no source.
#pragma once

#include "ui/CRGuiVisitorQrv.h"

class CQrvProject;

class CRGuiVisitorQrvMenuReload : public CRGuiVisitorQrv {
public:
    explicit CRGuiVisitorQrvMenuReload(CQrvProject* project) : CRGuiVisitorQrv(nullptr), m_project(project) {}
    void VisitLRowDivTree(CRGuiCont* w) override;
    CQrvProject* m_project; // not owned
};
