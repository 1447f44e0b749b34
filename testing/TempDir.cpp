// TempDir.cpp: temporary folders and scoped environment variables for tests.
#include "testing/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vt::testing {

// Gives a test a directory of its own and environment variables that are undone at the end of a
// scope, plus whole-file byte reads and writes. TempDir and ScopedEnv act in their constructors
// and reverse it in their destructors.
TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "vt-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::windows(const std::string& name) const
{
    // With m_path "/tmp/vt-test-ab12cd", the name "a/b.txt" gives "Z:\tmp\vt-test-ab12cd\a\b.txt".
    std::string p = "Z:" + m_path + (name.empty() ? "" : "/" + name);
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name)
{
    // Copied before setenv can invalidate the pointer. An unset variable leaves m_old without a
    // value, so the destructor unsets it instead of leaving it empty.
    if (const char* old = std::getenv(name))
        m_old = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (m_old)
        setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

std::string ReadFileBytes(const std::string& posixPath)
{
    std::ifstream in(posixPath, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WriteFileBytes(const std::string& posixPath, const std::string& bytes)
{
    std::ofstream out(posixPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace vt::testing
