// CFilePath.h: a file path split into folder, name and extension, with an existence test.
//
// A plain value record. The folder taken from a path with a separator keeps that separator
// ("C:\Dwg\" for "C:\Dwg\Plan.dwg"), but a path that ends with "\" gives that path without its
// last character as the folder ("C:\Dwg" for "C:\Dwg\"); GetFullPath simply joins folder and
// name. Both "\" and "/" separate.
#pragma once

#include "platform/mfc/CString.h"

class CFilePath {
public:
    explicit CFilePath(const char* path);
    ~CFilePath();

    // Fills the record from `path`; an empty path changes nothing.
    void Parse(const char* path);
    // Fills name and extension, and the folder of a path with a folder part: 1 when a folder
    // was taken, 0 when the path has no separator after its first character or ends with one.
    int SetPath(const char* path);
    // 1 when a file search for folder + name finds a file.
    int Exists();
    void GetFullPath(CString& out);

    CString folder;
    CString name;
    CString extension;
    CString fullPath;
    int hasFolder = 0;
};
