// PackageNames_fuzz.cpp: a package's names, one a line (a folder ends in "/"; a first byte
// "F" asks for a file system that folds case), through the single-name and whole-set checks.
// A set that is accepted holds no file twice, no name both a file and a folder, and (folding
// case) no two names that differ only in case.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/installer/PackageNames.h"
#include "testing/FuzzCheck.h"

namespace {

std::string Fold(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool fold = !text.empty() && text[0] == 'F';
    std::vector<vt::installer::PackageName> names;
    size_t start = fold ? 1 : 0;
    while (start < text.size() && names.size() < 512) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        vt::installer::PackageName n;
        if (!vt::installer::SplitPackageName(line, n.parts))
            continue;
        for (const std::string& p : n.parts)
            VT_FUZZ_CHECK(!p.empty() && p != "." && p != ".." && p.find('/') == std::string::npos);
        n.folder = line.back() == '/';
        names.push_back(n);
    }
    std::string error;
    if (!vt::installer::CheckPackageNames(names, fold, error)) {
        VT_FUZZ_CHECK(!error.empty());
        return 0;
    }
    // Every name and every folder above it, as the file system will see them.
    std::map<std::string, std::pair<std::string, bool>> seen;
    for (const auto& n : names) {
        std::string path;
        for (size_t i = 0; i < n.parts.size(); ++i) {
            path += (i ? "/" : "") + n.parts[i];
            const bool folder = i + 1 < n.parts.size() || n.folder;
            const std::string key = fold ? Fold(path) : path;
            auto [it, added] = seen.emplace(key, std::make_pair(path, folder));
            if (!added) {
                VT_FUZZ_CHECK(it->second.first == path);
                VT_FUZZ_CHECK(folder && it->second.second);
            }
        }
    }
    return 0;
}
