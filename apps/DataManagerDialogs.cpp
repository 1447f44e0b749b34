// DataManagerDialogs.cpp: the data manager's dialogs answered from the scenario.
#include "apps/DataManagerDialogs.h"

#include <cstdlib>
#include <sstream>
#include <typeinfo>

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "portal/CQrvWebActvSys.h"
#include "ui/CQrvDlgActvSys.h"
#include "ui/CQrvDlgDwgFile.h"
#include "ui/CQrvDlgEntPgSel.h"
#include "ui/CQrvDlgProjSel.h"
#include "ui/CQrvDlgProject.h"
#include "ui/CRGuiLRowEntPgSel.h"
#include "widgets/CRGuiBtn.h"
#include "widgets/CRGuiList.h"

#include "platform/win32/message.h"

namespace vt::mainjob {

namespace {

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

int Number(const std::string& text) { return std::atoi(text.c_str()); }

// A project number with '#' in it: '#' becomes the lowest count from 1 that gives a number no
// project of the database has (a later run of the job types a new number).
std::string FreeNumber(const std::string& value)
{
    const size_t hash = value.find('#');
    if (hash == std::string::npos)
        return value;
    CQrvProjInfoArray projects;
    ProjDBaseGet()->ProjListGet(TRUE, projects);
    std::string number;
    for (int n = 1;; ++n) {
        number = value.substr(0, hash) + std::to_string(n) + value.substr(hash + 1);
        bool used = false;
        for (INT_PTR i = 0; i < projects.GetSize() && !used; ++i)
            used = projects[i]->ProjNum.str() == number;
        if (!used)
            break;
    }
    ProjInfoArrayFree(projects);
    return number;
}

// Fills one control of the project information dialog as the user would: "ProjName" picks the
// portal project of that name from the name list when it offers one, else types the name;
// "ProjType" and "ActvSys" choose that type and system. A locked control, or a type or system
// not offered, is not filled: the reason is the answer.
std::string SetProjectField(CQrvDlgProject& d, const std::string& field, const std::string& value, bool& known)
{
    static const struct {
        const char* field;
        int id;
    } kEdits[] = {{"ProjName", 5079}, {"ProjNum", 5038}, {"ProjType", 5081}, {"ActvSys", 5073}, {"City", 5072}};
    int id = 0;
    for (const auto& e : kEdits)
        id = field == e.field ? e.id : id;
    known = id != 0;
    if (!known)
        return "";
    CWnd* control = d.GetDlgItem(id);
    if (!control || !control->IsWindowEnabled())
        return "locked";
    if (field == "ActvSys") {
        const int index = d.m_actvSysList.FindStringExact(-1, value.c_str());
        if (index < 0)
            return "not offered";
        d.m_actvSysList.SetCurSel(index);
        return "";
    }
    if (field == "ProjType") {
        const int index = d.m_typeList.FindStringExact(-1, value.c_str());
        if (index < 0)
            return "not offered";
        d.m_typeList.SetCurSel(index);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(d.m_typeList.m_hWnd));
        return "";
    }
    if (field == "ProjName") {
        const int index = d.m_nameList.FindStringExact(-1, value.c_str());
        if (index >= 0) {
            d.m_nameList.SetCurSel(index);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(d.m_nameList.m_hWnd));
            return "";
        }
    }
    control->SetWindowText(field == "ProjNum" ? FreeNumber(value).c_str() : value.c_str());
    return "";
}

bool IsPageSelection(const win32::ModalDialogRequest& request)
{
    return request.window && request.dialog && request.type && *request.type == typeid(CQrvDlgEntPgSel);
}

// Fills the entity page selection as the user would: "page" clicks, in every worksheet of the
// list, the check box of the row of that page number (-1 "New Page") unless it is ticked
// already; 0 unticks every ticked row. A page no worksheet offers is not filled: the reason
// is the answer.
std::string SetPageField(CQrvDlgEntPgSel& d, const std::string& field, const std::string& value, bool& known)
{
    known = field == "page";
    if (!known)
        return "";
    const int page = Number(value);
    bool offered = page == 0;
    CRGuiList* list = d.List();
    for (int i = 0; list && i < list->GetCount(); ++i) {
        auto* row = dynamic_cast<CRGuiLRowEntPgSel*>(list->GetChild(i));
        if (!row || !row->m_wks || row->GetCount() == 0)
            continue;
        const bool match = page != 0 && row->PageNumber() == page;
        offered = offered || match;
        if ((match && !row->CheckGet()) || (page == 0 && row->CheckGet()))
            static_cast<CRGuiBtn*>(row->GetChild(0))->Click();
    }
    return offered ? "" : "not offered";
}

bool IsProjectSelection(const win32::ModalDialogRequest& request)
{
    return request.window && request.dialog && request.type &&
           (*request.type == typeid(CQrvDlgProjSel) || *request.type == typeid(CQrvDlgProjSelCpy));
}

// Fills the project selection as the user would: "option" clicks the radio button of that
// choice (0 existing, 1 new, 2 none), "selection" picks the project of that number in the
// list and "project" the newest listed project of that name (the one with the highest
// number), either of which chooses "existing". An option or project the dialog does not offer
// is not filled: the reason is the answer.
std::string SetSelectionField(CQrvDlgProjSel& d, const std::string& field, const std::string& value, bool& known)
{
    known = field == "option" || field == "selection" || field == "project";
    if (!known)
        return "";
    int number = Number(value);
    if (field == "project") {
        number = -1;
        for (int i = 0; i < d.m_list.GetCount(); ++i) {
            CString text;
            d.m_list.GetText(i, text);
            const int id = static_cast<int>(d.m_list.GetItemData(i));
            if (text.str() == value && id > number)
                number = id;
        }
        if (number < 0)
            return "not offered";
    }
    if (field == "option") {
        static const int kRadios[] = {5043, 5046, 5047};
        CWnd* radio = number >= 0 && number <= 2 ? d.GetDlgItem(kRadios[number]) : nullptr;
        if (!radio)
            return "not offered";
        d.SendDlgItemMessage(kRadios[number], BM_CLICK);
        return "";
    }
    for (int i = 0; i < d.m_list.GetCount(); ++i) {
        if (static_cast<int>(d.m_list.GetItemData(i)) != number)
            continue;
        d.m_list.SetCurSel(i);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(5044, LBN_SELCHANGE), reinterpret_cast<LPARAM>(d.m_list.m_hWnd));
        return "";
    }
    return "not offered";
}

bool IsSystemChoice(const win32::ModalDialogRequest& request)
{
    return request.window && request.dialog && request.type && *request.type == typeid(CQrvDlgActvSys);
}

// Fills the active system choice as the user would: "system" selects the system of that code
// (the list shows the systems' descriptions). A system the list does not offer is not
// filled: the reason is the answer.
std::string SetSystemField(CQrvDlgActvSys& d, const std::string& field, const std::string& value, bool& known)
{
    known = field == "system";
    if (!known)
        return "";
    for (int i = 0; i < d.m_list.GetCount(); ++i) {
        auto* sys = reinterpret_cast<CQrvWebActvSys*>(d.m_list.GetItemDataPtr(i));
        if (!sys || sys->sysCode.str() != value)
            continue;
        d.m_list.SetCurSel(i);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(5080, LBN_SELCHANGE), reinterpret_cast<LPARAM>(d.m_list.m_hWnd));
        return "";
    }
    return "not offered";
}

bool IsFileConflict(const win32::ModalDialogRequest& request)
{
    return request.window && request.dialog && request.type && *request.type == typeid(CQrvDlgDwgFile);
}

// Fills the drawing file name conflict as the user would: "option" clicks the radio button of
// that choice (0 the file was moved or renamed, 1 a copy).
std::string SetConflictField(CQrvDlgDwgFile& d, const std::string& field, const std::string& value, bool& known)
{
    known = field == "option";
    if (!known)
        return "";
    static const int kRadios[] = {5052, 5054};
    const int number = Number(value);
    if (number < 0 || number > 1 || !d.GetDlgItem(kRadios[number]))
        return "not offered";
    d.SendDlgItemMessage(kRadios[number], BM_CLICK);
    return "";
}

} // namespace

bool IsProjectDialog(const win32::ModalDialogRequest& request)
{
    return request.window && request.dialog && request.type && *request.type == typeid(CQrvDlgProject);
}

bool IsFilledDialog(const win32::ModalDialogRequest& request)
{
    return IsProjectDialog(request) || IsPageSelection(request) || IsProjectSelection(request) ||
           IsFileConflict(request) || IsSystemChoice(request);
}

bool TakeDialogFields(std::string& text, std::vector<DialogField>& fields, std::string& error)
{
    std::istringstream in(text);
    std::ostringstream rest;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string t = Trim(line);
        if (t.rfind("set ", 0) != 0) {
            rest << line << '\n';
            continue;
        }
        // set "<caption>" <field> = <value>
        const size_t q1 = t.find('"');
        const size_t q2 = q1 == std::string::npos ? q1 : t.find('"', q1 + 1);
        const size_t eq = q2 == std::string::npos ? q2 : t.find('=', q2 + 1);
        DialogField f;
        if (eq != std::string::npos) {
            f.caption = t.substr(q1 + 1, q2 - q1 - 1);
            f.field = Trim(t.substr(q2 + 1, eq - q2 - 1));
            f.value = Trim(t.substr(eq + 1));
        }
        if (f.caption.empty() || f.field.empty()) {
            error = "line ";
            error += std::to_string(number);
            error += ": expected set \"<dialog caption>\" <field> = <value>";
            return false;
        }
        f.line = number;
        fields.push_back(f);
        rest << "#\n";
    }
    text = rest.str();
    return true;
}

bool CheckDialogFields(const std::vector<DialogField>& fields, const std::vector<win32::ScenarioRule>& rules,
                       std::string& error)
{
    // The captions and fields SetField knows.
    static const struct {
        const char* caption;
        std::vector<std::string> fields;
    } kDialogs[] = {
        {"Project Selection", {"option", "selection", "project"}},
        {"Select Active System", {"system"}},
        {"Project Information", {"ProjName", "ProjNum", "ProjType", "ActvSys", "City"}},
        {"Select Entity Assignment Pages", {"page"}},
        {"Drawing Filename Conflict", {"option"}},
    };
    for (const DialogField& f : fields) {
        const std::string at = "line " + std::to_string(f.line) + ": ";
        bool known = false, hasField = false;
        for (const auto& d : kDialogs) {
            if (std::string(d.caption).find(f.caption) == std::string::npos)
                continue;
            known = true;
            for (const std::string& name : d.fields)
                hasField = hasField || name == f.field;
        }
        if (!known) {
            error = at + "set \"" + f.caption + "\": no dialog the main job fills in has that caption";
            return false;
        }
        if (!hasField) {
            error = at + "set \"" + f.caption + "\": that dialog has no field \"" + f.field + "\"";
            return false;
        }
        bool answered = false;
        for (const win32::ScenarioRule& r : rules)
            answered = answered || (r.kind == "dialog" && r.answer == "IDOK" && f.caption.find(r.text) != std::string::npos);
        if (!answered) {
            error = at + "set \"" + f.caption + "\": no rule dialog \"" + f.caption +
                    "\" -> IDOK answers that dialog, so its fields would never be set";
            return false;
        }
    }
    return true;
}

win32::ModalDialogAnswer AnswerDataManagerDialog(const win32::ModalDialogRequest& request,
                                                 const std::vector<win32::ScenarioRule>& rules,
                                                 const std::vector<DialogField>& fields, std::ostream& report)
{
    const bool project = IsProjectDialog(request);
    const bool pages = IsPageSelection(request);
    const bool selection = IsProjectSelection(request);
    const bool conflict = IsFileConflict(request);
    const bool system = IsSystemChoice(request);
    const bool windowed = project || pages || selection || conflict || system;
    if (!windowed) {
        report << "scenario: dialog \"" << request.caption << "\" -> IDCANCEL (not in the scenario: the default)\n";
        return win32::ModalDialogAnswer::Refused;
    }
    const win32::ScenarioRule* rule = nullptr;
    for (const auto& r : rules) {
        if (r.kind == "dialog" && request.caption.find(r.text) != std::string::npos) {
            rule = &r;
            break;
        }
    }
    if (!rule) {
        report << "scenario: dialog \"" << request.caption << "\" -> IDCANCEL (not in the scenario: the default)\n";
        return win32::ModalDialogAnswer::Refused;
    }
    std::string set;
    if (rule->answer == "IDOK") {
        for (const DialogField& f : fields) {
            if (request.caption.find(f.caption) == std::string::npos)
                continue;
            bool known = false;
            const std::string refused =
                project     ? SetProjectField(*static_cast<CQrvDlgProject*>(request.dialog), f.field, f.value, known)
                : pages     ? SetPageField(*static_cast<CQrvDlgEntPgSel*>(request.dialog), f.field, f.value, known)
                : selection ? SetSelectionField(*static_cast<CQrvDlgProjSel*>(request.dialog), f.field, f.value, known)
                : system    ? SetSystemField(*static_cast<CQrvDlgActvSys*>(request.dialog), f.field, f.value, known)
                            : SetConflictField(*static_cast<CQrvDlgDwgFile*>(request.dialog), f.field, f.value, known);
            if (!known || !refused.empty()) {
                report << "scenario: line " << f.line << ": the dialog \"" << request.caption << "\" field \""
                       << f.field << "\" is " << (known ? refused : std::string("not one it has")) << "\n";
                continue;
            }
            set += set.empty() ? " (" : ", ";
            set += f.field;
            set += " = ";
            set += f.value;
        }
        if (!set.empty())
            set += ")";
        report << "scenario: dialog \"" << request.caption << "\" -> IDOK" << set << "\n";
        if (pages) {
            // "submit" always ends the page selection.
            ::PostMessage(request.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        } else {
            // Submitted; a submission the dialog refuses (the project information's and the
            // conflict's message box says why; the selection's OK does nothing) is followed by
            // Cancel (Escape for the selection and the conflict, which leaves them without a
            // choice), so that the run goes on.
            ::PostMessage(request.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            ::PostMessage(request.window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        return win32::ModalDialogAnswer::Scripted;
    }
    report << "scenario: dialog \"" << request.caption << "\" -> " << rule->answer << "\n";
    return win32::ModalDialogAnswer::Refused;
}

} // namespace vt::mainjob
