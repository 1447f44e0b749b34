// CRLogSetVal.cpp: the validation log, and the process's folder of published logs.
#include "ui/CRLogSetVal.h"

#include "ui/CQrvDlgProjVal.h"

#include "platform/win32/files.h"
#include "platform/win32/ui.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

// The ".txt" name a temporary file is renamed to: its extension replaced.
std::string TxtName(const std::string& name)
{
    std::string target = name;
    const size_t dot = target.rfind('.');
    if (dot != std::string::npos && target.find('\\', dot) == std::string::npos)
        target.resize(dot);
    return target + ".txt";
}

// The published files of the process and their folder, removed when the process ends.
class PublishFolder {
public:
    ~PublishFolder()
    {
        for (const std::string& file : m_files)
            ::DeleteFile(file.c_str());
        if (!m_folder.empty())
            ::RemoveDirectory(m_folder.c_str());
    }
    // A new file name for a log in the folder (made on first use); "" when none can be made.
    std::string NewFile()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_folder.empty() && !MakeFolder())
            return "";
        char name[MAX_PATH + 1] = {};
        // Created exclusively; written, then renamed to its ".txt" name.
        if (::GetTempFileName(m_folder.c_str(), "Val", 0, name) == 0)
            return "";
        m_files.push_back(name);
        m_files.push_back(TxtName(name));
        return name;
    }

private:
    bool MakeFolder()
    {
        char temp[MAX_PATH + 1] = {};
        const DWORD n = ::GetTempPath(sizeof temp, temp);
        if (n == 0 || n >= sizeof temp)
            return false;
        // A unique name: the name of a new temporary file, as a folder beside it.
        char reserved[MAX_PATH + 1] = {};
        if (::GetTempFileName(temp, "Qvl", 0, reserved) == 0)
            return false;
        const std::string folder = std::string(reserved) + ".d";
        const bool made = ::CreateDirectory(folder.c_str(), nullptr) != FALSE;
        ::DeleteFile(reserved);
        if (made)
            m_folder = folder;
        return made;
    }

    std::mutex m_lock;
    std::string m_folder;
    std::vector<std::string> m_files;
};

PublishFolder& Folder()
{
    static PublishFolder folder;
    return folder;
}

} // namespace

int CRLogSetVal::CanContinue()
{
    if (!m_dlg)
        return 1;
    if (m_dlg->PumpMessages())
        return 1;
    AddError("Validation aborted by user");
    return 0;
}

CString CRLogSetVal::PublishKept()
{
    const std::string written = Folder().NewFile();
    if (written.empty())
        return CString();
    const std::string target = TxtName(written);
    if (!WriteText(written.c_str()) || !::MoveFileEx(written.c_str(), target.c_str(), 0)) {
        ::DeleteFile(written.c_str());
        return CString();
    }
    SHELLEXECUTEINFO info;
    info.lpVerb = "open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    ::ShellExecuteEx(&info);
    return CString(target.c_str());
}
