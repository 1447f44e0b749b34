// CRStrmTxtOut.h: the object stream writer to a text file (project export files and
// entity-map exports): one item per line, one blank of indent per open object, lines ended
// with CR LF through the platform's text mode.
//
// Write failures are reported: the first failed write (for example a full disk) records the
// fatal error 14 "file write failed", so Close and CloseFile answer 0 and the caller can tell
// that the file is incomplete. Writing without an open file records 11 "file is not opened".
#pragma once

#include <memory>
#include <string>

#include "foundation/CRStrmOut.h"
#include "platform/win32/textmode.h"

class CRStrmTxtOut : public CRStrmChrOut {
public:
    CRStrmTxtOut();
    CRStrmTxtOut(const CRStrmTxtOut&) = delete;
    CRStrmTxtOut& operator=(const CRStrmTxtOut&) = delete;
    // Closes a file the owner left open, so that nothing written is lost.
    ~CRStrmTxtOut() override;

    // Opens (creates or replaces) a Windows-form or POSIX path for writing. 1 on success, 0
    // otherwise (nothing recorded).
    int Open(const char* path);

    void WriteLabel(const char* label) override;
    void BeginObject(const char* keyword, const char* type = nullptr) override;
    void EndObject() override;
    // Pushes the written text to the file, then checks as CRStrmOut::Close does.
    int Close() override;
    // Closes the file if open; 1 when every byte written reached the file.
    virtual int CloseFile();

    const CString& GetIndent() const { return indent; }

protected:
    void WriteProperty(const char* keyword, const char* valueText) override;
    void WriteTerminated(const char* keyword, const char* valueText) override;
    void Put(const std::string& text);
    void ReportWriteFailure();

    std::unique_ptr<vt::win32::TextFile> file;
    CString indent;
    std::string line;          // the line being written, reused
    bool writeFailed = false;  // a write failure was reported
    bool notOpenReported = false;
};
