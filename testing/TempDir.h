// TempDir.h: a temporary folder for one test, removed with everything in it when the test
// ends; and a scoped environment variable (the registry root, the time zone, the data folder).
#pragma once

#include <optional>
#include <string>

namespace vt::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }                 // POSIX form
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // The same folder (or a file in it) in Windows form on drive Z:.
    std::string windows(const std::string& name = "") const;

private:
    std::string m_path;
};

// Sets an environment variable for the lifetime of the object and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Reads a whole file's bytes ("" when it cannot be read) and writes bytes to a file.
std::string ReadFileBytes(const std::string& posixPath);
bool WriteFileBytes(const std::string& posixPath, const std::string& bytes);

} // namespace vt::testing
