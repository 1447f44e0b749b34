// CRStrmTxtOut.cpp: the object stream writer to a text-mode file.
#include "foundation/CRStrmTxtOut.h"

#include "foundation/CRStrmIn.h"

namespace {

// Appending a null pointer to a std::string is undefined, so null texts become empty ones here.
inline const char* Safe(const char* s) { return s ? s : ""; }

} // namespace

CRStrmTxtOut::CRStrmTxtOut() = default;

CRStrmTxtOut::~CRStrmTxtOut()
{
    // In a destructor this virtual call runs this class's own CloseFile, not an override in a
    // derived class.
    CloseFile();
}

int CRStrmTxtOut::Open(const char* path)
{
    // The old file goes first, so a failed Open leaves the writer without a file.
    CloseFile();
    if (!path)
        return 0;
    file = vt::win32::TextFile::Open(path, vt::win32::TextFile::Mode::Write);
    if (!file)
        return 0;
    writeFailed = false;
    notOpenReported = false;
    return 1;
}

void CRStrmTxtOut::ReportWriteFailure()
{
    if (!writeFailed) {
        writeFailed = true;
        ReportError(CRStrmErrWrite, "file write failed");
    }
}

void CRStrmTxtOut::Put(const std::string& text)
{
    if (!file) {
        // Reported once until the next successful Open, however many writes follow.
        if (!notOpenReported) {
            notOpenReported = true;
            ReportError(CRStrmErrNoSource, "file is not opened");
        }
        return;
    }
    if (!file->Write(text))
        ReportWriteFailure();
}

void CRStrmTxtOut::WriteProperty(const char* keyword, const char* valueText)
{
    // "%s%s(%s)\n"
    line.assign(indent.str());
    line += Safe(keyword);
    line += '(';
    line += Safe(valueText);
    line += ")\n";
    Put(line);
}

void CRStrmTxtOut::WriteTerminated(const char* keyword, const char* valueText)
{
    // "%s%s=%s;\n", or "%s%s;\n" without a keyword
    line.assign(indent.str());
    line += Safe(keyword);
    // Keyword "A" with value "5" gives "A=5;", while a null or empty keyword gives "5;".
    if (keyword && *keyword)
        line += '=';
    line += Safe(valueText);
    line += ";\n";
    Put(line);
}

void CRStrmTxtOut::WriteLabel(const char* label)
{
    // "%s:\n", at the start of the line whatever the indent
    line.assign(Safe(label));
    line += ":\n";
    Put(line);
}

void CRStrmTxtOut::BeginObject(const char* keyword, const char* type)
{
    line.assign(indent.str());
    line += Safe(keyword);
    if (type) {
        line += '.';
        line += type;
    }
    line += " {\n";
    Put(line);
    // The indent grows only after the header is written, so the header stays at its parent's
    // level.
    ++openObjects;
    indent += ' ';
}

void CRStrmTxtOut::EndObject()
{
    if (openObjects <= 0) {
        ReportError(CRStrmErrClosing, "closing bracket has no opening bracket");
        return;
    }
    --openObjects;
    // Shortened before the line is built, so the brace lines up with its header.
    indent.Truncate(indent.GetLength() - 1);
    line.assign(indent.str());
    line += "}\n";
    Put(line);
}

int CRStrmTxtOut::Close()
{
    // Flushed first, so that a failure is already recorded when the base class checks.
    if (file && !file->Flush())
        ReportWriteFailure();
    return CRStrmOut::Close();
}

int CRStrmTxtOut::CloseFile()
{
    if (!file)
        return 0;
    if (!file->Close())
        ReportWriteFailure();
    // Dropped even when closing failed; a second call then returns 0.
    file.reset();
    return writeFailed ? 0 : 1;
}
