// PathUtils.h: Windows-form path texts: the path-component record CRPathPart with its
// forward and backward readers, and the path functions built on it (file name, extension,
// parent folder, joining, relative paths, folder creation, file-name validity).
//
// Input separators may be "\" or "/"; every function that builds a path writes "\".
// Failures are returned as FALSE, null or an empty text.
#pragma once

#include "platform/mfc/CString.h"

// The separator every built path uses.
extern const char kPathSeparator;

// One component of a path.
class CRPathPart {
public:
    enum Type {
        End = 0,          // the terminating zero
        Drive = 1,        // a letter and ":"; text is the letter
        DoubleSep = 2,    // two separators (the UNC prefix)
        Separator = 3,    // one separator
        CurrentDir = 4,   // "." and a separator
        ParentDir = 5,    // ".." and a separator
        Name = 6,         // any other run up to a separator or the end ("." or ".." at the end too)
    };

    CString text;
    int type = End;

    // Reads the component at the cursor and moves the cursor behind it; at the end the type
    // is End and the cursor stays.
    void Next(const char*& cursor);
    // Reads the component that ends just before pos (pos < 0: the end of the path) and sets
    // pos to its first character; pos 0 gives End. A drive is reported but pos stays.
    // Backwards, a name also stops at ":".
    void Prev(const char* path, int& pos);
    // Appends the component's text form: "X:", "\\", "\", ".\", "..\", the name, nothing.
    void AppendTo(CString& out) const;
    void Set(int type, const char* text);
    const char* GetName() const;      // the text of a name, else null
    const char* GetExtension() const; // after the name's last ".", else null
    // Equal types and, for a drive or a name, texts equal without regard to case.
    BOOL IsEqual(const CRPathPart& other) const;
    BOOL IsDifferent(const CRPathPart& other) const { return !IsEqual(other); }
};

// The extension's dot, scanning back from the end to ":", "\" or "/"; null when none.
const char* FindPathExtension(const char* path);
// Cuts at that dot; returns the new length.
int RemovePathExtension(CString& path);
// TRUE when the platform reports attributes for the path (a file or a folder).
BOOL FileExists(const char* path);
// Appends "\" (when the path has two characters or more and does not end in a separator),
// then the name.
void AppendPath(CString& path, const char* name);
// The last component when it is a name (a pointer into path), else "".
const char* GetPathFileName(const char* path);
// Cuts a trailing name, then the separator before it: C:\dir\file.txt gives C:\dir.
void RemovePathFileName(CString& path);
// Cuts one trailing separator when the path is longer than one character.
void RemoveTrailingSeparator(CString& path);
// Rewrites every single separator as "\" (TRUE) or "/" (FALSE); double separators stay.
void SetPathSeparators(CString& path, BOOL backslash);
// Component by component with CRPathPart::IsEqual.
BOOL PathsEqual(const char* a, const char* b);
// The leading characters the texts share, moved back to the start of the component in which
// they part unless that is a separator.
int CommonPathPrefixLength(const char* a, const char* b);
// Only names and single separators, not beginning with a separator ("" is TRUE).
BOOL IsPlainRelativePath(const char* path);
// Cuts the path back to its longest leading part that is an existing folder; TRUE when one
// was found.
BOOL FindExistingFolder(CString& path);
// base folder + relative path ("..\" steps up over a name); FALSE when rel climbs above it.
BOOL ResolveRelativePath(const char* base, const char* rel, CString& out);
// The relative path from folder `from` to path `to` (both absolute, same drive or server).
BOOL MakeRelativePath(const char* from, const char* to, CString& out);
// Creates every missing folder along the path; FALSE with "Unable to create \"%s\"" or
// "\"%s\"exists but isn't a folder" in error.
BOOL CreateFolderPath(const char* path, CString& error);
// FALSE for " * / : < > ? \ and |.
BOOL IsValidFileNameChar(char c);
// TRUE when every character is valid; otherwise FALSE and *badIndex the first invalid one.
BOOL IsValidFileName(const char* name, int* badIndex);
