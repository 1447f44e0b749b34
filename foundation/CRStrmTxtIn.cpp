// CRStrmTxtIn.cpp: the object stream reader over a text-mode file.
#include "foundation/CRStrmTxtIn.h"

CRStrmTxtIn::CRStrmTxtIn()
{
    buffer.reserve(4096);
}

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
    return file->ReadLine(buffer) ? 1 : 0;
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
        if (CRTxtTok* tok = lexer.NextToken())
            return tok;
        if (lexer.GetError()) {
            ReportLexerError();
            return nullptr;
        }
        if (!ReadLine()) {
            atEnd = true;
            if (lexer.Finish() != 0)
                ReportLexerError();
            else if (depth != 0)
                ReportError(CRStrmErrOpen, "open bracket has no closing bracket", 1);
            return nullptr;
        }
        ++lineNo;
        if (lexer.Scan(buffer.c_str()) == 2) {
            ReportLexerError();
            return nullptr;
        }
    }
}
