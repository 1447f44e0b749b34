// CAutocadCadFactory.h: the data manager's view of one drawing in the CAD host. A drawing open
// in the host (its path compared without case) is worked on in its document's database; any
// other drawing is read from its file into a database of the factory's own.
//
// A database read from a file is written back when the factory goes, and only when it was
// changed: it is saved as a temporary drawing created exclusively in the drawing's folder and
// renamed over the drawing in one step, so the drawing is never half-written. A save that
// fails leaves the drawing as it was and names the temporary file; a drawing whose file
// changed on disk since it was read (size or modification time) is not overwritten and the
// changes stay in the temporary file. A drawing that cannot be read leaves the factory without
// a database: every operation then answers 0 or null.
#pragma once

#include <cstdint>

#include "coordination/CCadFactory.h"
#include "platform/win32/time.h"

class AcDbDatabase;
class CCadEntity;

class CAutocadCadFactory : public CCadFactory {
public:
    // A null path stands for the current drawing.
    explicit CAutocadCadFactory(const char* path);
    ~CAutocadCadFactory() override;

    BOOL GetName(CString& out) override;
    BOOL FromAutomaticSave() override;
    void MarkChanged() override;
    void SetName(const char* name) override;
    CCadEntity* EntityFromHandle(const char* handle) override;
    CCadEntity* SelectEntity(const char* purpose) override;
    int SetEntityValues(const CStringArray& handles, CCadPropUpdArray& updates, const char* dwgName) override;
    BOOL ShowEntities(const CStringArray& handles, const char* dwgName) override;
    CCadIterData* NewIterData() override;
    CCadIterEntAll* NewIterEntAll() override;
    CCadIterEntSel* NewIterEntSel(const char* prompt) override;
    int DataDelete(const char* key) override;
    int DataGet(const char* key, CString& value) override;
    int DataSet(const char* key, const char* value) override;
    // A drawing read from its file: writes its changes back now (as the factory's deletion
    // would), TRUE when they are in the file or there were none; FALSE when the write-back
    // failed (said on the command line, the drawing's file as it was) or the drawing could not
    // be read. The deletion writes back only what changes after.
    BOOL Store() override;
    void SetButtonState(int paneId, BOOL state, BOOL enabled) override;
    void Printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    HWND GetMainWnd() override;
    virtual int RemoveEntityString(CCadEntity* entity);
    // The text of the entity's string object and 1; 0 when nothing was read (without a string
    // object the out text is emptied, a null text leaves it as it was), as ReadEntityString.
    virtual int GetEntityString(CCadEntity* entity, CString& out);
    virtual int SetEntityString(CCadEntity* entity, const char* text);

    // Writes the values into the listed entities of this factory's database (the working one
    // when it has none): 0 when at least one was written, else 4.
    int ApplyEntityValues(const CStringArray& handles, CCadPropUpdArray& updates);

    AcDbDatabase* Database() const { return m_database; }
    bool ReadByMe() const { return m_readByMe != 0; }

private:
    // Whether the changes since the read (or the last write-back) are in the file.
    bool WriteBack();

    CString m_path;
    AcDbDatabase* m_database = nullptr;
    unsigned char m_readByMe = 0;
    // Of a database read from a file: its change count after reading, and the file's size and
    // modification time then.
    uint64_t m_changesAtRead = 0;
    uint64_t m_fileSize = 0;
    FILETIME m_fileTime{};
};
