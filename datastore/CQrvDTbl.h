// CQrvDTbl.h: one table of a database file: records of key1, an optional key2 and a payload
// text; exact and ordered searches, first/next reads, write (rewrite or add), delete and
// record locks.
//
// Index 0 is key1, index 1 is key2. A key text longer than its field length - 1 bytes is
// stored cut; the full key1 text is then kept after the payload, so that a record is known by
// its full key: Write refuses to overwrite a record whose cut key matches but whose full key
// differs, and Read and Delete with a text longer than the field find only the record of that
// full text. Searches and reads answer found or not found; Delete answers TRUE whether a
// record was found or not, and FALSE only when the search or the delete failed (the record
// may then still be there).
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

namespace vt::isam {
struct MemberDef;
}

class CQrvDBase;

// Grows a buffer to at least size bytes (new bytes are zero); a buffer never shrinks.
void QrvDBufGrow(std::vector<char>& buffer, int size);

class CQrvDTbl : public CObject {
public:
    CQrvDTbl(const char* name, BOOL header, int key1Length, BOOL key1Dup, int key2Length, BOOL key2Dup);
    ~CQrvDTbl() override;
    CQrvDTbl(const CQrvDTbl&) = delete;
    CQrvDTbl& operator=(const CQrvDTbl&) = delete;

    // FALSE when the record is not there or the search failed; *failed (when given) tells the
    // two apart: TRUE only when the engine could not search the table.
    BOOL Read(const char* key, CString* payload, int index, BOOL lock, BOOL* failed = nullptr);
    BOOL Write(const char* key1, const char* key2, const char* payload);
    BOOL Delete(const char* key, int index);
    BOOL Unlock();
    BOOL First(CString* payload, int index, BOOL lock);
    BOOL Next(CString* payload, int index, BOOL lock);
    BOOL FindEqual(const char* key, CString* payload, int index, BOOL lock);
    BOOL FindGTE(const char* key, CString* payload, int index, BOOL lock);
    BOOL FindGT(const char* key, CString* payload, int index, BOOL lock);
    void KeyTrim(CString& key, int index) const;
    void KeyFieldGet(int index, CString& out) const;
    // The full key1 text of the current record (the field text when it was not cut).
    void KeyFullGet(CString& out) const;
    // Hands the payload of every record whose key on the index begins with prefix (a prefix
    // longer than KeyTrim leaves matches nothing) to visit(payload, context), in key order, all of them read by one query as
    // the table stands at the call; visit answers FALSE to stop, and must not use the database
    // while it runs (the payload text lives only until it returns). No lock is taken, and the
    // table's current record stays as it was. FALSE when the table could not be read.
    typedef BOOL (*PayloadVisit)(const char* payload, void* context);
    BOOL PayloadsRead(int index, const char* prefix, PayloadVisit visit, void* context);
    // The same with any callable taking the payload and answering BOOL.
    template <class F>
    BOOL PayloadsEach(int index, const char* prefix, F&& visit)
    {
        using Fn = std::remove_reference_t<F>;
        return PayloadsRead(
            index, prefix, [](const char* payload, void* context) -> BOOL { return (*static_cast<Fn*>(context))(payload); },
            const_cast<void*>(static_cast<const void*>(&visit)));
    }
    // The same operations with a UTF-16 key, converted to the 8-bit text first.
    BOOL ReadW(const char16_t* key, CString* payload, int index, BOOL lock);
    BOOL DeleteW(const char16_t* key, int index);

    // Internal operations of the layer (the database, cursors and the converter use them).
    BOOL OpenCreate(BOOL create, CString& error);
    void Close();
    void IfilBuild(CQrvDBase* owner, int tableIndex);
    // mode 0 =, 1 >=, 2 >; the key of the record found goes to foundKey (key length bytes; may be
    // key itself) unless it is null.
    int Find(int mode, const char* key, int index, BOOL lock, char* foundKey = nullptr);
    int Scan(int mode, int index, BOOL lock);                   // mode 0 first, 1 last, 2 next, 3 previous
    BOOL PayloadGet(int result, CString* payload) const;
    static int ResultMap(int engineResult);
    void RecRead();
    void RecTake(const char* bytes, int length);  // the record's bytes into the buffer
    void KeyPad(char* buffer, const char* text, int index) const;
    void KeyFieldPut(char* record, const char* text, int index) const;
    void KeyCopy(char* buffer, const char* key, int index) const;
    void KeyCurrentGet(char* buffer, int index) const;
    std::vector<char> KeyBufAlloc(int index) const;

    // The engine's result code of the last search or read of this table that failed (not one
    // that found nothing); 0 when none failed.
    int LastFailureGet() const { return m_lastFailure; }

    const CString& NameGet() const { return m_name; }
    CQrvDBase* OwnerGet() const { return m_owner; }
    int KeyLenGet(int index) const { return index > 0 ? m_key2KeyLen : m_key1KeyLen; }
    int FieldLenGet(int index) const { return index > 0 ? m_key2FieldLen : m_key1FieldLen; }
    BOOL DupGet(int index) const { return index > 0 ? m_key2Dup : m_key1Dup; }
    BOOL HeaderGet() const { return m_header; }
    int TblIndexGet() const { return m_tblIndex; }

private:
    int IndexNumber(int index) const;
    // True when the current record is the one the key text names (see the banner).
    BOOL KeyIdentity(const char* text, int index, BOOL strict) const;

    int m_recLen = 0;
    int m_lastFailure = 0;
    int m_tblIndex = -1;
    int m_fixedLen;
    int m_key1FieldLen;
    int m_key1KeyLen;
    int m_key2FieldLen;
    int m_key2KeyLen;
    BOOL m_key1Dup;
    BOOL m_key2Dup;
    BOOL m_header;
    CString m_name;
    CString m_memberName;
    std::vector<char> m_recBuf;
    std::vector<char> m_keyBuf;
    CQrvDBase* m_owner = nullptr;
    std::unique_ptr<vt::isam::MemberDef> m_def;
};
