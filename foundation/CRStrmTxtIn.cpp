// CRStrmTxtIn.cpp: the object stream reader over a text-mode file.
#include "foundation/CRStrmTxtIn.h"

CRStrmTxtIn::CRStrmTxtIn() = default;

CRStrmTxtIn::~CRStrmTxtIn()
{
    Close();
}

int CRStrmTxtIn::Open(const char* path)
{
    Close();
    if (!path)
        return 0;
    file = vt::win32::TextFile::Open(path, vt::win32::TextFile::Mode::Read);
    if (!file)
        return 0;
    lineNo = 0;
    atEnd = false;
    unscanned = false;
    direct = nullptr;
    lexer.Reset();
    return 1;
}

void CRStrmTxtIn::Close()
{
    if (namePending)
        KeepName(); // the current item's name may view the line being left
    if (file) {
        file->Close();
        file.reset();
    }
    line = ""; // it was in the file's buffer
    lineLength = 0;
    unscanned = false;
    direct = nullptr;
    lexer.Reset(); // no token of the closed file is handed out
}

void CRStrmTxtIn::GetContext(CString& out)
{
    if (isObject)
        out.Format("Line %d", lineNo);
    else
        out.Format("%s, Line %d", GetName().GetString(), lineNo);
}

int CRStrmTxtIn::ReadLine()
{
    const char* next = file->ReadLineInPlace(lineLength);
    if (!next)
        return 0;
    line = next;
    return 1;
}

int CRStrmTxtIn::NextLine()
{
    if (!ReadLine()) {
        atEnd = true;
        if (lexer.Finish() != 0)
            ReportLexerError();
        else if (depth != 0)
            ReportError(CRStrmErrOpen, "open bracket has no closing bracket", 1);
        return 0;
    }
    ++lineNo;
    return 1;
}

const char* CRStrmTxtIn::DirectLine()
{
    if (!file || atEnd || unscanned || lexer.IsPending() || lexer.GetError())
        return nullptr;
    // NextLine, without the calls.
    const char* next = file->ReadLineInPlace(lineLength);
    if (!next) {
        NextLine(); // the end of the file, reported as there
        return nullptr;
    }
    line = next;
    ++lineNo;
    directEnd = line + lineLength;
    directChecked = false;
    return line;
}

void CRStrmTxtIn::RefuseDirectLine()
{
    unscanned = true; // GetToken scans it, and reports its illegal character
}

CRTxtTok* CRStrmTxtIn::GetToken()
{
    if (!file) {
        ReportError(CRStrmErrNoSource, "file is not opened", 1);
        return nullptr;
    }
    if (atEnd)
        return nullptr;
    for (;;) {
        if (unscanned) {
            unscanned = false;
        } else {
            if (CRTxtTok* tok = lexer.NextToken())
                return tok;
            if (lexer.GetError()) {
                ReportLexerError();
                return nullptr;
            }
            if (!NextLine())
                return nullptr;
        }
        if (lexer.Scan(line) == 2) {
            ReportLexerError();
            return nullptr;
        }
    }
}
