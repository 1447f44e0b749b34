// PackageSignature.h: Ed25519 detached signatures over update packages, checked with OpenSSL's
// libcrypto against a trusted public key (PEM). A signature file holds the 64 raw signature
// bytes, as `openssl pkeyutl -sign -rawin` writes them.
//
// Error contract: VerifyPackage answers false, with the reason in `error` when given, for a
// package, signature or key that cannot be read, a key that is not an Ed25519 public key, a
// package larger than kMaxPackageBytes, and any signature that does not verify. Nothing is
// thrown.
#pragma once

#include <cstdint>
#include <string>

namespace vt::installer {

constexpr uint64_t kMaxPackageBytes = 512ull << 20;

// All paths POSIX.
bool VerifyPackage(const std::string& packagePath, const std::string& signaturePath, const std::string& publicKeyPath,
                   std::string* error = nullptr);

} // namespace vt::installer
