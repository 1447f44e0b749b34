// PackageSignature.cpp: Ed25519 verification over the whole package (the pure scheme signs
// the message itself, so the package is read into memory, up to the size limit).
#include "platform/installer/PackageSignature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace vt::installer {
namespace {

// Only regular files are read, so a pipe or device cannot stall the read or feed it without end.
bool ReadAll(const std::string& path, uint64_t limit, std::vector<unsigned char>& out, std::string& why)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "cannot read \"" + path + "\"";
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > limit) {
        why = "\"" + path + "\" is too large";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read \"" + path + "\"";
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The size is tested again because the file may have grown between stat and the read.
    if (out.size() > limit) {
        why = "\"" + path + "\" is too large";
        return false;
    }
    return true;
}

} // namespace

bool VerifyPackage(const std::string& packagePath, const std::string& signaturePath, const std::string& publicKeyPath,
                   std::string* error)
{
    std::string why;
    auto fail = [&](const std::string& text) {
        if (error)
            *error = text;
        return false;
    };
    std::vector<unsigned char> package, signature;
    // The || stops at the first failure, so why tells of the file that failed. The 4096 only
    // bounds the read; the exact signature length is tested below.
    if (!ReadAll(packagePath, kMaxPackageBytes, package, why) || !ReadAll(signaturePath, 4096, signature, why))
        return fail(why);
    std::unique_ptr<FILE, int (*)(FILE*)> keyFile(std::fopen(publicKeyPath.c_str(), "r"), &std::fclose);
    if (!keyFile)
        return fail("cannot read the trusted key \"" + publicKeyPath + "\"");
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(PEM_read_PUBKEY(keyFile.get(), nullptr, nullptr, nullptr),
                                                       &EVP_PKEY_free);
    // A PEM file may hold a well-formed key of another kind, such as RSA. Testing the type here
    // fixes the algorithm before the signature is looked at.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return fail("the trusted key \"" + publicKeyPath + "\" is not an Ed25519 public key");
    if (signature.size() != 64)
        return fail("the signature \"" + signaturePath + "\" is not an Ed25519 signature");
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument is null because Ed25519 does its own hashing, and OpenSSL expects no
    // digest for it.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return fail("cannot check signatures");
    // Only 1 means a match: 0 is a mismatch and negative values are errors, so a plain truth test
    // would accept errors. The call takes the whole message at once, as OpenSSL offers no
    // piecewise update for pure Ed25519.
    if (EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), package.data(), package.size()) != 1)
        return fail("the package \"" + packagePath + "\" does not match its signature");
    return true;
}

} // namespace vt::installer
