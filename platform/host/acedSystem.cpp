// acedSystem.cpp: system variables, acedCommand, graphics requests, the host's windows and
// object context menus.
#include <charconv>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/host/AcEdUIContext.h"
#include "platform/host/AcadFrame.h"
#include "platform/host/AcadWinApp.h"
#include "platform/host/EndSignals.h"
#include "platform/host/HostImpl.h"
#include "platform/host/acdbDbmod.h"
#include "platform/host/aced.h"

using namespace vt::host;

namespace {

// Decides which result type acedGetVar answers with: RTSHORT, RTREAL, RTSTR or RTPOINT.
enum class VarKind { kShort, kReal, kText, kPoint };
struct VarDef {
    const char* name;
    VarKind kind;
    // Read by acedSetVar, which refuses such a variable before it looks at the value.
    bool readOnly;
};
// The variables the host knows; any other name is RTERROR. A new entry also needs a branch in
// acedGetVar under its kind and, if it can be written, one in acedSetVar, since neither reports a
// name it has no branch for.
const VarDef kVars[] = {
    {"DBMOD", VarKind::kShort, true},     {"DWGNAME", VarKind::kText, true},    {"DWGPREFIX", VarKind::kText, true},
    {"CTAB", VarKind::kText, true},
    {"SAVETIME", VarKind::kShort, false}, {"VIEWCTR", VarKind::kPoint, true},   {"VIEWSIZE", VarKind::kReal, true},
    {"OSMODE", VarKind::kShort, false},   {"DIMTXT", VarKind::kReal, false},    {"DIMSCALE", VarKind::kReal, false},
    {"TEXTSIZE", VarKind::kReal, false},  {"LUNITS", VarKind::kShort, false},   {"LUPREC", VarKind::kShort, false},
    {"TILEMODE", VarKind::kShort, false}, {"SCREENSIZE", VarKind::kPoint, true}, {"CMDECHO", VarKind::kShort, false},
    {"CVPORT", VarKind::kShort, false},
};

// Finds a variable in either case. Callers go on with the name from the table, which is in
// capitals, so their exact comparisons work for "osmode" too.
const VarDef* findVar(const char* name)
{
    if (!name) return nullptr;
    for (const VarDef& v : kVars)
        if (strcasecmp(v.name, name) == 0) return &v;
    return nullptr;
}

} // namespace

short acdbSetDbmod(AcDbDatabase* db, short newValue)
{
    Host::Impl* h = CurrentImpl();
    AcApDocument* doc = h && h->docs && db ? h->docs->document(db) : nullptr;
    if (!doc) return 0;
    // The old mark is read before it is overwritten, so a caller can set 0, make its change and
    // hand the answer back to restore the mark.
    const short was = doc->vtModified() ? 1 : 0;
    doc->vtSetModified(newValue != 0);
    return was;
}

int acedGetVar(const ACHAR* sym, resbuf* result)
{
    Host::Impl* h = CurrentImpl();
    const VarDef* v = findVar(sym);
    if (!h || !v || !result || !h->cur()) return RTERROR;
    AcApDocument* doc = h->cur();
    AcDbDatabase* db = doc->database();
    std::string name = v->name;
    // The answer is a single buffer, not a chain, so the link is cleared for callers that walk the
    // list.
    result->rbnext = nullptr;
    switch (v->kind) {
    case VarKind::kShort: {
        int value = 0;
        // SAVETIME and CMDECHO live in the host's own table, the others in the document or its
        // database. With nothing stored, SAVETIME reads as 0 and CMDECHO as 1.
        if (name == "DBMOD") value = doc->vtModified() ? 1 : 0;
        else if (name == "SAVETIME") value = std::atoi(h->hostVars["SAVETIME"].c_str());
        else if (name == "CMDECHO") value = h->hostVars.count("CMDECHO") ? std::atoi(h->hostVars["CMDECHO"].c_str()) : 1;
        else if (name == "OSMODE") value = db->osmode();
        else if (name == "LUNITS") value = db->lunits();
        else if (name == "LUPREC") value = db->luprec();
        else if (name == "TILEMODE") value = db->tilemode() ? 1 : 0;
        else if (name == "CVPORT") value = db->cvport();
        result->restype = RTSHORT;
        result->resval.rint = static_cast<short>(value);
        return RTNORM;
    }
    case VarKind::kReal: {
        double value = 0;
        // VIEWSIZE comes from the host's view of the document, the other reals from the database.
        if (name == "VIEWSIZE") value = h->view(doc).size;
        else if (name == "DIMTXT") value = db->dimtxt();
        else if (name == "DIMSCALE") value = db->dimscale();
        else if (name == "TEXTSIZE") value = db->textsize();
        result->restype = RTREAL;
        result->resval.rreal = value;
        return RTNORM;
    }
    case VarKind::kText: {
        std::string value;
        if (name == "DWGNAME") {
            value = doc->docTitle();
        } else if (name == "CTAB") {
            value = CurrentLayoutName(db);
        } else {
            // What remains is DWGPREFIX: the path up to and including its last backslash, so
            // "C:\Plans\a.dwg" gives "C:\Plans\". A path without a backslash gives an empty text.
            std::string path = doc->cDoc()->GetPathName().GetString();
            size_t slash = path.find_last_of('\\');
            value = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        }
        result->restype = RTSTR;
        // The text is the caller's to release with acad_free, which calls free; the memory must
        // therefore come from malloc.
        result->resval.rstring = static_cast<char*>(std::malloc(value.size() + 1));
        std::memcpy(result->resval.rstring, value.c_str(), value.size() + 1);
        return RTNORM;
    }
    case VarKind::kPoint: {
        result->restype = RTPOINT;
        if (name == "VIEWCTR") {
            for (int i = 0; i < 3; ++i) result->resval.rpoint[i] = h->view(doc).center[i];
        } else {
            // The other point is SCREENSIZE, which has two values; the third is set to 0 so that
            // the caller reads no leftover.
            result->resval.rpoint[0] = db->screenSize().x;
            result->resval.rpoint[1] = db->screenSize().y;
            result->resval.rpoint[2] = 0;
        }
        return RTNORM;
    }
    }
    return RTERROR;
}

int acedSetVar(const ACHAR* sym, const resbuf* val)
{
    Host::Impl* h = CurrentImpl();
    const VarDef* v = findVar(sym);
    if (!h || !v || !val || !h->cur()) return RTERROR;
    if (v->readOnly) return RTERROR;
    AcDbDatabase* db = h->cur()->database();
    std::string name = v->name;
    // A double carries the three numeric types accepted; a text or a point is refused below,
    // before the document is locked.
    double number = 0;
    if (val->restype == RTSHORT) number = val->resval.rint;
    else if (val->restype == RTLONG) number = val->resval.rlong;
    else if (val->restype == RTREAL) number = val->resval.rreal;
    else return RTERROR;
    // The document's database is written under the host's own lock for the change.
    h->cur()->vtLock();
    // Stays eOk for SAVETIME and CMDECHO, which touch no database. Nothing returns between vtLock
    // and vtUnlock, and a new branch must keep to that.
    Acad::ErrorStatus es = Acad::eOk;
    // Whole-number variables drop the fraction toward zero: a real 2.9 is stored as 2.
    if (name == "SAVETIME") h->hostVars["SAVETIME"] = std::to_string(static_cast<int>(number));
    else if (name == "CMDECHO") h->hostVars["CMDECHO"] = std::to_string(static_cast<int>(number));
    else if (name == "OSMODE") es = db->setOsmode(static_cast<int>(number));
    else if (name == "LUNITS") es = db->setLunits(static_cast<int>(number));
    else if (name == "LUPREC") es = db->setLuprec(static_cast<int>(number));
    else if (name == "TILEMODE") es = db->setTilemode(number != 0);
    else if (name == "CVPORT") es = db->setCvport(static_cast<int>(number));
    else if (name == "DIMTXT") es = db->setDimtxt(number);
    else if (name == "DIMSCALE") es = db->setDimscale(number);
    else if (name == "TEXTSIZE") es = db->setTextsize(number);
    h->cur()->vtUnlock();
    // A value the database's setter refuses comes back as RTERROR.
    return es == Acad::eOk ? RTNORM : RTERROR;
}

void acad_free(void* p)
{
    // Pairs with the malloc in acedGetVar; a null pointer is harmless to free.
    std::free(p);
}

// A number handed to a command as its shortest text that reads back as the same value, so that
// no digit is lost on the way (the transcript's six digits would move far-out points).
static std::string ExactNumber(double v)
{
    char buf[64];
    // Without a format to_chars writes the shortest text that reads back exactly, so 0.1 stays
    // "0.1", and uses a point whatever the locale. It writes no terminator, so the length comes
    // from r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

int acedCommand(int rtype, ...)
{
    Host::Impl* h = CurrentImpl();
    // An empty frames list means no command is running. The first argument must be a text, as it
    // names the command.
    if (!h || h->frames.empty() || rtype != RTSTR) return RTERROR;
    std::vector<std::string> tokens;
    va_list ap;
    va_start(ap, rtype);
    int type = rtype;
    // Each turn takes the value that belongs to type, then the next type. The list must end in
    // RTNONE or 0, or the loop reads past the arguments.
    while (type != RTNONE && type != 0) {
        switch (type) {
        case RTSTR: {
            const char* s = va_arg(ap, const char*);
            tokens.push_back(s ? s : "");
            break;
        }
        case RTPOINT:
        case RT3DPOINT: {
            const double* p = va_arg(ap, const double*);
            // An RTPOINT may point at two numbers only, so its third is not read.
            double q[3] = {p[0], p[1], type == RT3DPOINT ? p[2] : 0};
            // A zero z is left out: 1.5, 2, 0 becomes "1.5,2" and 1, 2, 3 becomes "1,2,3".
            tokens.push_back(ExactNumber(q[0]) + "," + ExactNumber(q[1]) + (q[2] != 0 ? "," + ExactNumber(q[2]) : ""));
            break;
        }
        case RTREAL:
        case RTANG:
            tokens.push_back(ExactNumber(va_arg(ap, double)));
            break;
        case RTSHORT:
        case RTLONG:
            // A short passed through an ellipsis arrives as an int, so it must be read as one.
            tokens.push_back(std::to_string(va_arg(ap, int)));
            break;
        case RTENAME: {
            const int64_t* n = va_arg(ap, const int64_t*);
            AcDbObjectId id;
            ads_name name = {n[0], n[1]};
            char buf[20] = "";
            // Turns the entity name into the "#2A" form that the prompts read; a name that
            // resolves to nothing leaves a bare "#".
            if (acdbGetObjectId(id, name) == Acad::eOk) id.handle().getIntoAsciiBuffer(buf, sizeof buf);
            tokens.push_back(std::string("#") + buf);
            break;
        }
        default:
            // The size of an unknown type's value is not known, so the rest of the list cannot be
            // read; nothing has run yet.
            va_end(ap);
            return RTERROR;
        }
        type = va_arg(ap, int);
    }
    va_end(ap);
    if (tokens.empty()) return RTERROR;
    // The prefixes "_" and "." are taken off, so "_.LINE" runs LINE.
    std::string name = tokens.front();
    while (!name.empty() && (name[0] == '_' || name[0] == '.')) name.erase(0, 1);
    // Kept because this command may itself be running on injected answers. Putting them back
    // afterwards also drops any answers the inner command did not use.
    std::vector<std::string> saved = h->injected;
    h->injected.assign(tokens.begin() + 1, tokens.end());
    BuiltinResult result = BuiltinResult::kOk;
    // Runs the command at once, with the tokens after the name as its answers; false means there
    // is no built-in of that name.
    bool found = h->runBuiltin(name, false, false, &result);
    h->injected = saved;
    if (!found) return RTERROR;
    // Only a cancel is told apart: a built-in that ran and failed still answers RTNORM.
    bool cancelled = result == BuiltinResult::kCancelled;
    return cancelled ? RTCAN : RTNORM;
}

int acedGrText(int box, const ACHAR* text, int hl)
{
    (void)hl;
    Host::Impl* h = CurrentImpl();
    if (!h) return RTERROR;
    // Only boxes -1 and -2 are kept, as the text Host::statusLine returns, and a null text clears
    // it. Other boxes are accepted without effect.
    if (box == -1 || box == -2) h->statusLine = text ? text : "";
    return RTNORM;
}

int acedGrDraw(const ads_point from, const ads_point to, int color, int hl)
{
    (void)hl;
    Host::Impl* h = CurrentImpl();
    if (!h || !from || !to) return RTERROR;
    // The count is what Host::temporaryVectors reports; acedRedraw sets it back to 0.
    ++h->temporaryVectors;
    h->drawnVectors.push_back({{from[0], from[1], from[2]}, {to[0], to[1], to[2]}, color});
    return RTNORM;
}

int acedGrRead(int track, int* type, resbuf* result)
{
    Host::Impl* h = CurrentImpl();
    if (!h || !type || !result) return RTERROR;
    std::string answer;
    std::string up;
    double p[3];
    for (;;) {
        int rc = h->prompt("", answer, true, vt::win32::CommandPromptKind::Event);
        if (rc == RTCAN) return RTCAN;
        up = Upper(answer);
        // "M" or "Mx,y": the cursor moved (to the point given); reported only when tracking.
        if (up.empty() || up[0] != 'M') break;
        // A bare "M" reports the origin; "M10,5" is read as the point after the letter.
        double at[3] = {0, 0, 0};
        if (up.size() > 1 && !ParsePoint(answer.substr(1), at)) return RTERROR;
        // Cursor movements are skipped unless the caller tracks them. The coordinates were checked
        // first, so a malformed movement is an error even then.
        if (!(track & 1)) continue;
        *type = 5;
        result->rbnext = nullptr;
        result->restype = RT3DPOINT;
        for (int i = 0; i < 3; ++i) result->resval.rpoint[i] = at[i];
        return RTNORM;
    }
    result->rbnext = nullptr;
    // From here on the input is no movement: a point is tried first, then a key, then the right
    // click.
    if (ParsePoint(answer, p)) {
        *type = 3;
        result->restype = RT3DPOINT;
        for (int i = 0; i < 3; ++i) result->resval.rpoint[i] = p[i];
        return RTNORM;
    }
    // Needs something after the letter: "K13" is key 13, while "K" alone falls through to RTERROR.
    if (up.size() > 1 && up[0] == 'K') {
        *type = 2;
        result->restype = RTSHORT;
        result->resval.rint = static_cast<short>(std::atoi(up.c_str() + 1));
        return RTNORM;
    }
    if (up == "RCLICK") {
        *type = 25;
        result->restype = RTSHORT;
        result->resval.rint = 0;
        return RTNORM;
    }
    return RTERROR;
}

int acedRedraw(const ads_name ent, int mode)
{
    (void)ent; (void)mode;
    Host::Impl* h = CurrentImpl();
    if (!h) return RTERROR;
    // The entity and the mode make no difference; each call just clears the count.
    h->temporaryVectors = 0;
    return RTNORM;
}

int acedHelp(const ACHAR* szFilename, const ACHAR* szTopic, int iCmd)
{
    (void)iCmd;
    Host::Impl* h = CurrentImpl();
    if (!h) return RTERROR;
    // A missing or empty topic leaves out the blank as well, so the line ends right after the file
    // name.
    h->print(std::string("\nHelp: ") + (szFilename ? szFilename : "") + (szTopic && *szTopic ? std::string(" ") + szTopic : "") + "\n");
    return RTNORM;
}

int acedShowDrawingStatusBars(int bShow)
{
    Host::Impl* h = CurrentImpl();
    if (!h) return RTERROR;
    // Kept in the host's table only; the name is not in kVars, so acedGetVar does not answer it.
    h->hostVars["STATUSBARS"] = std::string(1, bShow ? '1' : '0');
    return RTNORM;
}

CFrameWnd* acedGetAcadFrame()
{
    Host::Impl* h = CurrentImpl();
    // The host keeps ownership of the frame; callers must not delete it.
    return h ? h->mainFrame.get() : nullptr;
}

CWnd* acedGetAcadDwgView()
{
    Host::Impl* h = CurrentImpl();
    return h && h->mainFrame ? h->mainFrame->ViewOf(h->cur()) : nullptr;
}

vt::host::AcadWinApp* acedGetAcadWinApp()
{
    Host::Impl* h = CurrentImpl();
    return h ? h->winApp.get() : nullptr;
}

HINSTANCE acedGetAcadResourceInstance()
{
    Host::Impl* h = CurrentImpl();
    return h && h->winApp ? h->winApp->m_hInstance : nullptr;
}

void InitAcUiDLL() {}

CWnd* acedGetAcadDockCmdLine()
{
    Host::Impl* h = CurrentImpl();
    // Null as long as there is no host or no main frame, so callers must test it.
    return h && h->mainFrame ? h->mainFrame->CommandLine() : nullptr;
}

AcDbObjectId acedGetCurViewportObjectId()
{
    // No viewport entities are kept: a floating viewport of a layout is answered with the
    // model-space block's id, every other viewport (paper space's among them) with null.
    Host::Impl* h = CurrentImpl();
    // Without a host or a document db is null and the answer is the null id as well.
    AcDbDatabase* db = h && h->cur() ? h->cur()->database() : nullptr;
    if (db && !db->tilemode() && db->cvport() != 1)
        return db->modelSpaceId();
    return AcDbObjectId::kNull;
}

bool acedAddObjectContextMenu(AcRxClass* pClass, AcEdUIContext* pContext, const void* appId)
{
    Host::Impl* h = CurrentImpl();
    if (!h || !pClass || !pContext) return false;
    // Class and menu together identify an entry: one menu may serve several classes, but the same
    // pair with another appId is refused.
    for (const ContextMenuEntry& e : h->contextMenus)
        if (e.cls == pClass && e.menu == pContext) return false;
    h->contextMenus.push_back(ContextMenuEntry{pClass, pContext, appId});
    return true;
}

bool acedRemoveObjectContextMenu(AcRxClass* pClass, AcEdUIContext* pContext)
{
    Host::Impl* h = CurrentImpl();
    if (!h) return false;
    for (auto it = h->contextMenus.begin(); it != h->contextMenus.end(); ++it)
        if (it->cls == pClass && it->menu == pContext) {
            // Erasing makes the iterator invalid, so the loop is left at once;
            // acedAddObjectContextMenu keeps each pair single, so nothing more is to be found.
            h->contextMenus.erase(it);
            return true;
        }
    return false;
}

AcEdCommandStack* vtAcedRegCmds()
{
    Host::Impl* h = CurrentImpl();
    return h ? h->cmds.get() : nullptr;
}

std::string Host::statusLine() const
{
    return m->statusLine;
}

int Host::temporaryVectors() const
{
    return m->temporaryVectors;
}

int acedUsrBrk()
{
    // Asks the program's stop request and not the current host, so it answers the same with no
    // host. It only reports: the calling command has to stop by itself.
    return vt::host::StopRequested() ? 1 : 0;
}
