// CQrvSpecData.h: the datasets uploaded to the portal, from which it makes specifications:
// a new project's description (CQrvSpecDataProj) and the changed worksheets with all their
// pages and values (CQrvSpecDataWks), as XML documents of the portal's aecdatamodel
// vocabulary.
//
// A dataset is written piece by piece into a text-mode temporary file (each "\n" becomes
// CR LF), every piece echoed to the trace log. The header declares ISO-8859-1: every text
// taken from the project is escaped first (record values, names and users: & < > "; values:
// blank & < > and, in issue notes, "), characters beyond Latin-1 become numeric character
// references ('?' in comments, where "--" is also broken up), and the piece is then written
// in Latin-1. Encode turns the file into the transfer form: gzip, Base64, form-encoded.
#pragma once

#include <cstdint>

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class CRCodec;
class CQrvPortalProject;

namespace vt::win32 {
class TextFile;
}

// The clock datasets take "now" from (seconds since 1970); null restores the system clock.
typedef long long (*QrvSpecClock)();
void QrvSpecClockSet(QrvSpecClock clock);

class CQrvSpecData {
public:
    explicit CQrvSpecData(CQrvPortalProject* project) : m_project(project) {}
    virtual ~CQrvSpecData() = default;
    CQrvSpecData(const CQrvSpecData&) = delete;
    CQrvSpecData& operator=(const CQrvSpecData&) = delete;

    // Writes the whole document; FALSE when a write failed.
    virtual BOOL WriteXml(vt::win32::TextFile* file) = 0;

    // Writes the dataset and leaves its transfer form in the buffer. FALSE (and the buffer
    // empty) when no temporary file could be made or a step failed; the temporary file is
    // removed on every path.
    BOOL Encode(CRCodec& codec);
    // Writes one piece unchanged (UTF-8 text written as Latin-1), no line break added, and
    // traces it as "  %s\n". FALSE when the write failed.
    BOOL WriteLine(vt::win32::TextFile* file, const char* text);

    // The escapes of the pieces (UTF-8 in, UTF-8 out; characters beyond Latin-1 as
    // references or '?').
    static CString Attr(const char* text);             // & < > "
    static CString Value(const char* text);            // blank & < >
    static CString Note(const char* text);             // blank & < > "
    static CString Comment(const char* text);          // "--" broken up
    // The Latin-1 bytes of UTF-8 text (every character is at most U+00FF by then; a byte that
    // is not UTF-8 is kept as it is).
    static std::string ToLatin1(const char* text);
    // FormatIsoDateTime of a time.
    static CString Date(int64_t time);

protected:
    // The header pieces 1 to 5 (through "<project>").
    BOOL WriteHeader(vt::win32::TextFile* file);
    // Writes a piece made by Format.
    BOOL Put(vt::win32::TextFile* file, const CString& piece) { return WriteLine(file, piece); }

    CQrvPortalProject* m_project; // not owned
    long long m_now;              // taken at Encode
};

class CQrvSpecDataProj : public CQrvSpecData {
public:
    using CQrvSpecData::CQrvSpecData;
    BOOL WriteXml(vt::win32::TextFile* file) override;
};

class CQrvSpecDataWks : public CQrvSpecData {
public:
    CQrvSpecDataWks(CQrvPortalProject* project, const CStringArray* sheetIds)
        : CQrvSpecData(project), m_sheetIds(sheetIds)
    {
    }
    BOOL WriteXml(vt::win32::TextFile* file) override;
    // The page instances of the listed worksheets.
    BOOL WritePages(vt::win32::TextFile* file);

    const CStringArray* m_sheetIds; // not owned
};
