// CQrvSpecData.cpp: writing the new-project and worksheet datasets, their escapes and
// character set, and their transfer form.
#include "portal/CQrvSpecData.h"

#include <ctime>
#include <set>
#include <string>

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "foundation/CRCodec.h"
#include "foundation/CRTraceLog.h"
#include "foundation/DateText.h"
#include "foundation/SysText.h"
#include "platform/win32/files.h"
#include "platform/win32/textmode.h"
#include "portal/CQrvPortalSeams.h"

namespace {

long long SystemClock()
{
    return static_cast<long long>(std::time(nullptr));
}

// Never null, because QrvSpecClockSet puts SystemClock in place of null; Encode can therefore call
// it without a check.
QrvSpecClock g_clock = SystemClock;

// The next UTF-8 character at p: its code point and length; a byte that does not start a
// well-formed sequence counts as one character of its own value.
unsigned NextChar(const unsigned char* p, int& len)
{
    const unsigned c = p[0];
    // The lead byte gives the sequence length; 0 marks a stray continuation byte or a value from
    // 0xF8 up, which is then treated as a single character.
    int n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n <= 1) {
        len = 1;
        return c;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for two, three or
    // four bytes. For E2 82 AC it leaves 2, and the two following bytes make that 0x82 and then
    // 0x20AC.
    unsigned cp = c & (0xFF >> (n + 1));
    for (int i = 1; i < n; ++i) {
        // The terminating zero is not a continuation byte either, so a sequence cut off at the end
        // of the text stops here and the loop does not read past the terminator.
        if ((p[i] & 0xC0) != 0x80) {
            len = 1;
            return c;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    static const unsigned kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses code points written in more bytes than they need, surrogates and values beyond
    // Unicode. C0 80, for example, decodes to 0, which is below the two-byte minimum of 0x80, so
    // C0 is returned as a character of its own.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        len = 1;
        return c;
    }
    len = n;
    return cp;
}

enum class Esc { Attr, Value, Note, Comment };

// Escapes in one pass over the source and does not rescan the output, so the references it makes
// are not escaped again. Text that is already escaped would be: "&#38;" becomes "&#38;#38;". Each
// text must therefore go through exactly once. Null gives an empty string.
CString Escape(const char* text, Esc kind)
{
    CString out;
    const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        int len = 1;
        const unsigned cp = NextChar(p, len);
        if (kind == Esc::Comment) {
            // A comment may not hold "--": a blank goes between two dashes.
            if (cp == '-' && out.GetLength() > 0 && out[out.GetLength() - 1] == '-')
                out += ' ';
            // Character references are not recognised inside an XML comment, so a character beyond
            // Latin-1 can only be replaced there.
            if (cp > 0xFF)
                out += '?';
            else
                out.Append(reinterpret_cast<const char*>(p), len);
        } else if (cp == ' ' && kind != Esc::Attr) {
            out += "&#32;";
        } else if (cp == '&') {
            out += "&#38;";
        } else if (cp == '<') {
            out += "&#60;";
        } else if (cp == '>') {
            out += "&#62;";
        } else if (cp == '"' && kind != Esc::Value) {
            out += "&#34;";
        } else if (cp > 0xFF) {
            CString ref;
            ref.Format("&#%u;", cp);
            out += ref;
        } else {
            // Copied with its original bytes, so the result is still UTF-8. An e with acute accent
            // stays C3 A9 here and becomes the single byte E9 only in ToLatin1.
            out.Append(reinterpret_cast<const char*>(p), len);
        }
        p += len;
    }
    return out;
}

const char kXsi[] = "http://www.w3.org/2001/XMLSchema-instance";

} // namespace

void QrvSpecClockSet(QrvSpecClock clock)
{
    g_clock = clock ? clock : SystemClock;
}

CString CQrvSpecData::Attr(const char* text)
{
    return Escape(text, Esc::Attr);
}

CString CQrvSpecData::Value(const char* text)
{
    return Escape(text, Esc::Value);
}

CString CQrvSpecData::Note(const char* text)
{
    return Escape(text, Esc::Note);
}

CString CQrvSpecData::Comment(const char* text)
{
    return Escape(text, Esc::Comment);
}

std::string CQrvSpecData::ToLatin1(const char* text)
{
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        int len = 1;
        const unsigned cp = NextChar(p, len);
        // The '?' is reached only by text that was not escaped before, since Escape leaves no
        // character above 0xFF.
        out += static_cast<char>(cp <= 0xFF ? cp : '?');
        p += len;
    }
    return out;
}

CString CQrvSpecData::Date(int64_t time)
{
    CString out;
    FormatIsoDateTime(time, out);
    return out;
}

BOOL CQrvSpecData::WriteLine(vt::win32::TextFile* file, const char* text)
{
    // The piece is traced before the file is tested, so it shows in the log even when the file is
    // null or the write fails.
    CRTraceLog::Get()->Printf("  %s\n", text ? text : "");
    return file && file->Write(ToLatin1(text)) ? TRUE : FALSE;
}

BOOL CQrvSpecData::Encode(CRCodec& codec)
{
    codec.Clear();
    // Must be set before WriteXml, because the header and the new-project record take their dates
    // from it and the constructor leaves it unset. One reading serves the whole document.
    m_now = g_clock();
    CString path;
    MakeCodecTempFileName(path);
    if (path.IsEmpty()) {
        CRTraceLog::Get()->Printf("CQrvSpecData::Encode: no temporary file\n");
        return FALSE;
    }
    BOOL ok = FALSE;
    if (auto file = vt::win32::TextFile::Open(path.str(), vt::win32::TextFile::Mode::Write)) {
        ok = WriteXml(file.get());
        // Close stands first in the condition so that it runs even after a failed write; its own
        // failure also makes the result FALSE.
        ok = file->Close() && ok;
    }
    // The file was made for us alone: it is rewritten in place, never recreated by name.
    ok = ok && codec.ReadFile(path) >= 0 && codec.WriteGzipFile(path) >= 0;
    // The buffer may still hold the plain XML, so it is emptied before the packed file is read
    // back as Base64. From the first failure on, the short-circuited steps are skipped.
    codec.Clear();
    ok = ok && codec.ReadFileBase64(path) >= 0;
    // Base64 uses '+', '/' and '=', which have a meaning of their own in form data, hence the
    // extra encoding. On failure the buffer is emptied so that no partial dataset is left in it.
    if (ok)
        codec.UrlEncode();
    else
        codec.Clear();
    DeleteFile(path);
    return ok;
}

BOOL CQrvSpecData::WriteHeader(vt::win32::TextFile* file)
{
    CString piece;
    BOOL ok = Put(file, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>");
    // Put comes before "&& ok" here and in the writers below, so after a failure the remaining
    // pieces are still attempted and traced while the result stays FALSE. The root tag is spread
    // over three pieces, and the later two begin with a blank to separate the attributes. It and
    // the project element stay open for WriteXml to close.
    ok = Put(file, "<aecdatamodel xsi:noNamespaceSchemaLocation=\"./AECDataModel.xsd\"") && ok;
    piece.Format(" xmlns:xsi=\"%s\"", kXsi);
    ok = Put(file, piece) && ok;
    piece.Format(" dateCreated=\"%s\" version=\"1.0\">", Date(m_now).GetString());
    ok = Put(file, piece) && ok;
    return Put(file, "<project>") && ok;
}

BOOL CQrvSpecDataProj::WriteXml(vt::win32::TextFile* file)
{
    // Stands in when the project has no record, so the document keeps its full structure with
    // default field values.
    CQrvProjInfo empty;
    const CQrvProjInfo* r = m_project->GetProjInfo();
    if (!r)
        r = &empty;
    const CString now = Date(m_now);
    CString piece;
    BOOL ok = WriteHeader(file);
    // The temporary strings made by Attr live until the end of this statement, so the pointers
    // handed to Format stay valid while it runs. They must not be stored for later use.
    piece.Format("<proj projectNumber=\"%s\" status=\"NEW\" name=\"%s\" projTypeREF=\"%s\" type=\"PROJECT\" "
                 "activeSystem=\"%s\">",
                 Attr(r->ProjNum).GetString(), Attr(r->ProjName).GetString(), Attr(r->ProjType).GetString(),
                 Attr(r->ActvSys).GetString());
    ok = Put(file, piece) && ok;
    piece.Format("<metadata client=\"%s\" dateCreated=\"%s\" dateModified=\"%s\" budget=\"%s\" size=\"%s\">",
                 Attr(r->Client).GetString(), now.GetString(), now.GetString(), Attr(r->Budget).GetString(),
                 Attr(r->Size).GetString());
    ok = Put(file, piece) && ok;
    ok = Put(file, "<customer>") && ok;
    // The name comes from the project database and not from the record, so a project database must
    // be available when a dataset is written.
    piece.Format("<user name=\"%s\" />", Attr(ProjDBaseGet()->UserIDGet()).GetString());
    ok = Put(file, piece) && ok;
    ok = Put(file, "</customer>") && ok;
    piece.Format("<address contactName=\"%s\" streetAddress=\"%s\" streetAddress2=\"%s\" city=\"%s\" state=\"%s\" "
                 "postalCode=\"%s\" />",
                 Attr(r->Contact).GetString(), Attr(r->Addr).GetString(), Attr(r->Addr2).GetString(),
                 Attr(r->City).GetString(), Attr(r->State).GetString(), Attr(r->Zip).GetString());
    ok = Put(file, piece) && ok;
    // Closes from the inside out; the last two tags end the elements that WriteHeader opened.
    for (const char* end : {"</metadata>", "</proj>", "</project>", "</aecdatamodel>"})
        ok = Put(file, end) && ok;
    return ok;
}

BOOL CQrvSpecDataWks::WriteXml(vt::win32::TextFile* file)
{
    CQrvProjInfo empty;
    const CQrvProjInfo* r = m_project->GetProjInfo();
    if (!r)
        r = &empty;
    CString piece;
    BOOL ok = WriteHeader(file);
    piece.Format("<proj projectNumber=\"%s\" status=\"OPEN\" name=\"%s\" activeSystem=\"%s\" change_date=\"%s\" "
                 "change_user=\"%s\" create_date=\"%s\" create_user=\"%s\">",
                 Attr(r->ProjNum).GetString(), Attr(r->ProjName).GetString(), Attr(r->ActvSys).GetString(),
                 Date(r->ChgTime).GetString(), Attr(r->ChgUser).GetString(), Date(r->CreateTime).GetString(),
                 Attr(r->CreateUser).GetString());
    ok = Put(file, piece) && ok;
    ok = Put(file, "<metadata>") && ok;
    ok = Put(file, "<customer>") && ok;
    piece.Format("<user name=\"%s\" />", Attr(ProjDBaseGet()->UserIDGet()).GetString());
    ok = Put(file, piece) && ok;
    ok = Put(file, "</customer>") && ok;
    // Here metadata is closed before the instances start, as it carries only the user; the pages
    // follow beside it within proj.
    ok = Put(file, "</metadata>") && ok;
    ok = Put(file, "<instance purpose=\"INCREMENTAL_DATASET\" instanceID=\"instance-ID\">") && ok;
    ok = WritePages(file) && ok;
    for (const char* end : {"</instance>", "</proj>", "</project>", "</aecdatamodel>"})
        ok = Put(file, end) && ok;
    return ok;
}

BOOL CQrvSpecDataWks::WritePages(vt::win32::TextFile* file)
{
    static const char* const kDeleted[] = {"false", "true", "garbage"};
    BOOL ok = TRUE;
    for (INT_PTR s = 0; m_sheetIds && s < m_sheetIds->GetSize(); ++s) {
        // An id without a worksheet is passed over and does not count as a failure; likewise a
        // null id list writes no pages and returns TRUE.
        CQrvSheet* sheet = m_project->GetSheet(m_sheetIds->GetAt(s));
        if (!sheet)
            continue;
        CTypedPtrArray<CPtrArray, CQrvPropDefn*> defns;
        sheet->PropDefnListGet(defns);
        for (int j = 0; j < sheet->PageCount(); ++j) {
            CQrvSheetPage* page = sheet->PageAt(j);
            // Collects the ids written from this page's versions, so that the second pass adds
            // only definitions they did not cover.
            std::set<std::string> written;
            int n = 0;
            CString name, piece;
            page->PageNameGet(sheet, name);
            const CString pageName = Attr(name);
            // Keeps the index inside kDeleted: 0, 1 and 2 select their own text, and another state
            // is written as "false".
            const int dlt = page->DltState >= 0 && page->DltState <= 2 ? page->DltState : 0;
            piece.Format("<inst purpose=\"INCREMENTAL_DATASET\" extClass=\"%s\" entityID=\"%s\" instID=\"%s\" "
                         "name=\"%s\" sequence=\"%d\" deleted=\"%s\" change_date=\"%s\" change_user=\"%s\" "
                         "create_date=\"%s\" create_user=\"%s\">",
                         Attr(sheet->SheetID).GetString(), pageName.GetString(), Attr(page->PageGUID).GetString(),
                         pageName.GetString(), page->Page, kDeleted[dlt], Date(page->ChgTime).GetString(),
                         Attr(page->ChgUser).GetString(), Date(page->CreateTime).GetString(),
                         Attr(page->CreateUser).GetString());
            ok = Put(file, piece) && ok;
            // First pass: the values held by the page's versions, in array order and stamped with
            // the version's time and user. An id present in several versions is written once for
            // each of them.
            for (INT_PTR v = 0; v < page->Versions.GetSize(); ++v) {
                CQrvSheetPgVers* version = page->Versions[v];
                const CString date = Date(version->ChgTime), user = Attr(version->ChgUser);
                CStringArray ids;
                version->DefIDsGet(ids);
                for (INT_PTR k = 0; k < ids.GetSize(); ++k) {
                    const CString& id = ids[k];
                    written.insert(id.str());
                    CQrvPropDefn* defn = sheet->PropDefnGet(id);
                    CQrvPropValVers* value = version->PropValVersGet(id);
                    // n runs on through both passes and restarts for each page, so the third value
                    // of the page at index 1 gets pvID "pv-1-2". The blank before the closing
                    // comment mark also keeps a name ending in a dash from forming "--". A missing
                    // definition or value still gives an element, with a placeholder name or empty
                    // text.
                    piece.Format("<!-- %s -->\n  <pv change_date=\"%s\" change_user=\"%s\"    entityPropID=\"ent-%d\" "
                                 "pvID=\"pv-%d-%d\" pvClass=\"%s\"\n    issue=\"%s\" issue_note=\"%s\">%s</pv>",
                                 Comment(defn ? defn->Name.GetString() : "MISSING PROPDEFN").GetString(),
                                 date.GetString(), user.GetString(), n, j, n, Attr(id).GetString(),
                                 value && value->IssFlag ? "true" : "false",
                                 Note(value ? value->IssDesc.GetString() : "").GetString(),
                                 Value(value ? value->Value.GetString() : "").GetString());
                    ok = Put(file, piece) && ok;
                    ++n;
                }
            }
            for (INT_PTR d = 0; d < defns.GetSize(); ++d) {
                CQrvPropDefn* defn = defns[d];
                if (written.count(defn->DefID.str()))
                    continue;
                CQrvPropVal* value = page->PropValGetAdd(defn->DefID, FALSE);
                // Second pass: current values of definitions that no version covered. Empty ones
                // are left out here, while the first pass writes empty values too.
                if (!value || value->Value.IsEmpty())
                    continue;
                // A value without its own time or user takes the page's creation.
                const int64_t when = value->ChgTime != 0 ? value->ChgTime : page->CreateTime;
                // Time and user fall back separately: a value with its own time but no user keeps
                // that time and takes only the user from the page.
                const CString& who = value->ChgUser.IsEmpty() ? page->CreateUser : value->ChgUser;
                piece.Format("<!-- %s -->\n  <pv change_date=\"%s\" change_user=\"%s\"    entityPropID=\"ent-%d\" "
                             "pvID=\"pv-%d-%d\" pvClass=\"%s\">%s</pv>",
                             Comment(defn->Name).GetString(), Date(when).GetString(), Attr(who).GetString(), n, j, n,
                             Attr(defn->DefID).GetString(), Value(value->Value).GetString());
                ok = Put(file, piece) && ok;
                ++n;
            }
            ok = Put(file, "</inst>") && ok;
        }
    }
    return ok;
}
