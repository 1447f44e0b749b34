// CRStrmTxtIn.h: the object stream reader over a text file (project export files and
// entity-map exports), read line by line in text mode: CR LF and LF end a line; a CR
// anywhere else stays in the line (and is an illegal character there). Lines of any length
// are read whole. Error positions read "Name, Line N" (or "Line N" on an object item).
#pragma once

#include <cstddef>
#include <memory>

#include "foundation/CRStrmIn.h"
#include "platform/win32/textmode.h"

class CRStrmTxtIn : public CRStrmChrIn {
public:
    CRStrmTxtIn();
    CRStrmTxtIn(const CRStrmTxtIn&) = delete;
    CRStrmTxtIn& operator=(const CRStrmTxtIn&) = delete;
    ~CRStrmTxtIn() override;

    // Opens a Windows-form or POSIX path for reading. 0 when it cannot be opened (nothing is
    // recorded); 1 after resetting the line count and the tokenizer.
    int Open(const char* path);
    // Closes the file if open.
    virtual void Close();
    void GetContext(CString& out) override;

    int GetLineNo() const { return lineNo; }
    bool IsOpen() const { return file != nullptr; }

protected:
    CRTxtTok* GetToken() override;
    const char* DirectLine() override;
    void RefuseDirectLine() override;
    // Reads the next whole line without its line break; 0 at the end of the file. The line
    // stays in the file's read buffer (nothing is copied) until the next line is read.
    int ReadLine();
    // Reads the next line and counts it; 0 at the end of the file, after reporting an open
    // token or object.
    int NextLine();

    std::unique_ptr<vt::win32::TextFile> file;
    const char* line = "";  // the current line, zero-terminated
    size_t lineLength = 0;
    int lineNo = 0;
    bool atEnd = false;
    bool unscanned = false; // the current line was read by DirectLine and is left to GetToken
};
