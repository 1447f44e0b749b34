// CQrvMemProj.h: catalogue model nodes of user discovery and projects: the discovery record
// with its privileges and systems, projects with their metadata and users, page instances
// and their values.
#pragma once

#include "portal/CQrvMem.h"

class CQrvMemDiscovery : public CQrvMemCont {
public:
    CString username;
};

class CQrvMemPriv : public CQrvMem {
public:
    CString name;
};

class CQrvMemSys : public CQrvMem {
public:
    CString appURI, desc, expirationDate, features, portalURI, sysID;
};

class CQrvMemUser : public CQrvMem {
public:
    CString name, privilege, userID;
};

class CQrvMemMetadata : public CQrvMemCont {
public:
    CString budget, city, client, contactName, postalCode, size, state, streetAddress,
        streetAddress2; // holds CQrvMemUser nodes
};

class CQrvMemProj : public CQrvMemCont {
public:
    // Creates the empty metadata record (owned, not a child).
    CQrvMemProj();
    // Deletes the metadata, then the children.
    ~CQrvMemProj() override;

    // Registers a template project under its projID; nothing else, and no child.
    void RegisterId() override;
    // Resolves the template project from projTypeREF, then its history (no child).
    BOOL ResolveRefs() override;

    BOOL notTemplate = TRUE; // FALSE when the type is TEMPLATE
    CString activeSystem, change_date, change_user, create_date, create_user, name, projID,
        projTypeREF, projectNumber, status;
    CQrvMemMetadata* metadata = nullptr;
    CQrvMemProj* templateProj = nullptr;
};

class CQrvMemInst : public CQrvMemCont {
public:
    int sequence = 0;
    int deleted = 0; // 0, 1 or 2
    CString action, change_date, change_user, create_date, create_user, entityID, extClass,
        instID, name, write_protect; // holds CQrvMemPVal nodes
};

class CQrvMemPVal : public CQrvMem {
public:
    BOOL issue = FALSE;
    CString change_date, change_user, enc, entityPropID, issue_note, label, pvClass, pvID,
        value; // value: the element's text
};
