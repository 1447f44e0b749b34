// CFolderFileList.cpp: the folder scan over the file search.
#include "specserver/CFolderFileList.h"

#include "platform/win32/files.h"

// Collects file entries from the added folders. AddFolder only notes a folder; Scan searches them
// all and appends to files, so a second Scan adds to the first one's entries, and the destructor
// frees them.
CFolderFileList::~CFolderFileList()
{
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        delete files[i];
}

int CFolderFileList::AddFolder(const char* folder)
{
    folders.Add(folder ? folder : "");
    return static_cast<int>(folders.GetSize());
}

void CFolderFileList::Scan(const char* pattern, BOOL allowDuplicates)
{
    for (INT_PTR f = 0; f < folders.GetSize(); ++f) {
        CString folder = folders[f];
        CString base = folder;
        // An empty folder gets no separator, so the pattern is searched for as it stands.
        if (!base.IsEmpty() && base.Right(1) != "\\" && base.Right(1) != "/")
            base += "\\";
        WIN32_FIND_DATA data;
        HANDLE find = ::FindFirstFile(base + (pattern ? pattern : "*"), &data);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            // In a do-while, continue goes to the FindNextFile condition, so a skipped entry still
            // moves the search on.
            if (data.dwFileAttributes &
                (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
                continue;
            CString name = data.cFileName;
            // The comparison covers entries from earlier folders and earlier scans too.
            if (!allowDuplicates) {
                bool seen = false;
                for (INT_PTR i = 0; i < files.GetSize() && !seen; ++i)
                    seen = files[i]->name.CompareNoCase(name) == 0;
                if (seen)
                    continue;
            }
            // The last dot counts: "a.b.rtf" gives "rtf", and a name without a dot gives an empty
            // extension.
            int dot = name.ReverseFind('.');
            CString ext = dot >= 0 ? name.Mid(dot + 1) : CString();
            if (!extension.IsEmpty() && ext.CompareNoCase(extension) != 0)
                continue;
            auto* entry = new CFolderFile;
            entry->folder = folder;
            entry->path = base + name;
            entry->name = name;
            entry->extension = ext;
            entry->size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            entry->time = data.ftLastWriteTime;
            files.Add(entry);
        } while (::FindNextFile(find, &data));
        ::FindClose(find);
    }
}
