// acdbDbmod.h: setting the change mark (DBMOD) of the open document that holds a database, for a
// change the user did not make (an application registering its name at load) that must not make
// a drawing nobody touched ask to be saved.
#pragma once

class AcDbDatabase;

// Sets the change mark of the document holding the database (0: unchanged, anything else:
// changed) and answers the mark it had, 0 or 1. A database that no open document holds
// answers 0 and nothing changes.
short acdbSetDbmod(AcDbDatabase* db, short newValue);
