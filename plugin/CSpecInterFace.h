// CSpecInterFace.h: the specification client of the plug-in and of Tessacom: for a worksheet
// it lists the specification files linked to it, runs the specification server's association
// dialog ("Clausewell.ComDialogFactory") by automation and, when the dialog names a file,
// opens that file in the outside specification-document editor.
//
// Every request ends with an empty text. Nothing runs when the specification database cannot
// be opened (a missing one is made only when the user agrees); a server or editor that cannot
// be created ends its exchange quietly, and so does a failed interface request or call after
// creation (with a line in the trace log), as if the user had cancelled.
#pragma once

#include "coordination/CSpecInterfaceBase.h"
#include "datastore/CQrvSpecRule.h"

class CQrvProject;

// The folder of the specification database and of the associated files when SSELOCATION is
// not set.
#define SPEC_CLIENT_DEFAULT_FOLDER "C:\\Program Files\\Qorvane\\TESSAPLAN\\SpecDb\\"

class CSpecInterFace : public CSpecInterfaceBase {
public:
    // `currentProject` answers the project whose worksheet gives the schedule text sent to the
    // dialog (the current drawing's in the plug-in, the open project in Tessacom); null: none.
    explicit CSpecInterFace(CQrvProject* (*currentProject)() = nullptr);

    CString EditWorksheetSpecs(const char* menuText, const char* sheetID, const char* projDBID, const char* projName,
                               const char* projType, const char* extra) override;
    bool IsEnabled() const { return true; }
    // The dialog exchange: the file the dialog names (empty in every other case).
    CString RunAssociationDialog(const char* specFolder, const char* sheetID, const char* docFolder,
                                 const CQrvSpecFileArray& files);
    // The editor exchange; empty.
    CString OpenInDocumentEditor(const char* path, const char* projDBID);

    CString m_menuText, m_sheetID, m_projName, m_projDBID, m_projType;
    CString m_unused; // the sixth text: kept empty

private:
    CQrvProject* (*m_currentProject)();
};
