// CQrvSpecRule.h: the records of the specification-edit database: specification files,
// worksheet-to-file links, editing rules (delete or insert a text) and the text a rule
// applies to; their one-line object text and keys.
#pragma once

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

// The file-name key of a path: its last component cut or padded to 40 characters, "-", in
// upper case.
void SpecFileNamePad(const char* path, CString& out);
// "%s-": the key2 prefix of every rule of a file.
void SpecKeyPrefixMake(const char* fileDBID, CString& out);

class CQrvSpecFile {
public:
    CQrvSpecFile() = default;
    CQrvSpecFile(const CQrvSpecFile&) = default;
    CQrvSpecFile& operator=(const CQrvSpecFile&) = default;
    virtual ~CQrvSpecFile() = default;
    // FileDBID and Pathname; other keywords are passed over.
    virtual int Read(CRStrmIn& in);
    virtual void Write(CRStrmOut& out) const;

    // The file-name key of Pathname followed by FileDBID.
    void Key2Get(CString& out) const;
    // The file-name key of Pathname.
    void Key2PrefixGet(CString& out) const;

    CString FileDBID, Pathname;
};

typedef CTypedPtrArray<CPtrArray, CQrvSpecFile*> CQrvSpecFileArray;
void SpecFileArrayFree(CQrvSpecFileArray& array);

class CQrvSpecSheet {
public:
    CQrvSpecSheet() = default;
    CQrvSpecSheet(const CQrvSpecSheet& other) { *this = other; }
    CQrvSpecSheet& operator=(const CQrvSpecSheet& other);
    virtual ~CQrvSpecSheet() = default;
    // SheetID; every File item appends a file id.
    virtual int Read(CRStrmIn& in);
    // SheetID, then one File per file id in order.
    virtual void Write(CRStrmOut& out) const;

    // Adds the file id unless listed (exact comparison); TRUE when added.
    BOOL FileAdd(const char* fileDBID);
    // The index of the file id, -1 when not listed.
    INT_PTR FileFind(const char* fileDBID) const;
    BOOL FileRemove(const char* fileDBID);
    void FileRemoveAt(INT_PTR index);

    CString SheetID;
    CStringArray Files;
};

// A text of a specification file that rules apply to. Its operations have no effect here: a
// document editor that consumes the rules gives them one.
class CQrvSpecText {
public:
    CQrvSpecText() = default;
    CQrvSpecText(const char* fileDBID, const char* textID);
    virtual ~CQrvSpecText() = default;
    void Delete(BOOL) {}
    void Insert(BOOL) {}
    void TextSet(const char*) {}

    CString FileDBID, TextID;
};

// Scopes of a rule, in collection order.
enum { SPEC_SCOPE_PROJECT = 0, SPEC_SCOPE_TYPE = 1, SPEC_SCOPE_GENERAL = 2 };

class CQrvSpecRule;
typedef CTypedPtrArray<CPtrArray, CQrvSpecRule*> CQrvSpecRuleArray;

class CQrvSpecRule {
public:
    explicit CQrvSpecRule(const char* classId) : ClassID(classId) {}
    CQrvSpecRule(const CQrvSpecRule&) = delete;
    CQrvSpecRule& operator=(const CQrvSpecRule&) = delete;
    virtual ~CQrvSpecRule() = default;

    // Copies the ids and the project type (not the class), then sets the scope.
    virtual void Assign(const CQrvSpecRule& other);
    // The rule keywords (ClassID too, when present); other keywords are passed over. Sets the
    // scope.
    virtual int Read(CRStrmIn& in);
    // Every rule keyword in table order.
    virtual void Write(CRStrmOut& out) const;
    // Applies the rule to a text; 1.
    virtual int Apply(CQrvSpecText& target, BOOL flag) = 0;

    // FileDBID and TextID of the text.
    void IdsSet(const CQrvSpecText& text);
    // "ProjDBID-RuleDBID".
    void Key1Get(CString& out) const;
    // "FileDBID-TextID-ProjDBID-RuleDBID".
    void Key2Get(CString& out) const;
    // 0 with a project id, else 1 with a project type, else 2.
    void ScopeSet();
    // Inserts this rule into the array before the first rule of a larger scope (the array
    // takes ownership).
    void InsertSorted(CQrvSpecRuleArray& array);
    void ReadText(const char* payload);
    void WriteText(CString& out) const;

    int scope = SPEC_SCOPE_GENERAL;
    CString ClassID, FileDBID, ProjDBID, ProjType, RuleDBID, TextID;

protected:
    // Reads one item of the rule; FALSE when it is not a rule keyword.
    BOOL ReadItem(CRStrmIn& in);
};

class CQrvSpecRuleDelete : public CQrvSpecRule {
public:
    CQrvSpecRuleDelete() : CQrvSpecRule("Delete") {}
    // With the flag the text is deleted, else it becomes empty.
    int Apply(CQrvSpecText& target, BOOL flag) override;
};

class CQrvSpecRuleInsert : public CQrvSpecRule {
public:
    CQrvSpecRuleInsert() : CQrvSpecRule("Insert") {}
    // Copies Text too when the other rule is an insert rule.
    void Assign(const CQrvSpecRule& other) override;
    int Read(CRStrmIn& in) override;
    void Write(CRStrmOut& out) const override;
    // The text becomes the rule's Text, and with the flag is inserted.
    int Apply(CQrvSpecText& target, BOOL flag) override;

    CString Text;
};

void SpecRuleArrayFree(CQrvSpecRuleArray& array);
// A new rule of the class the payload's first item names ("Delete" or "Insert", either case),
// read from the payload; null when the first item is not such a ClassID.
CQrvSpecRule* SpecRuleFromText(const char* payload);
// "FileDBID-TextID-": the key2 prefix of every rule of a text.
void SpecRuleKeyPrefix2(const CQrvSpecText& text, CString& out);
// "FileDBID-TextID-ProjDBID-": the rules of a text for one project (an empty id: the text's
// rules without a project).
void SpecRuleKeyPrefix3(const CQrvSpecText& text, const char* projDBID, CString& out);
