// PackageSignature_test.cpp: Ed25519 signatures made by openssl, checked by the verifier.
#include "platform/installer/PackageSignature.h"

#include <gtest/gtest.h>

#include "platform/installer/testserver/UpdateServer.h"
#include "testing/TempDir.h"

namespace {

using vt::installer::VerifyPackage;
using vt::installer_testing::SharedTestKeys;
using vt::installer_testing::SignFile;
using vt::testing::TempDir;
using vt::testing::WriteFileBytes;

// Checks that VerifyPackage accepts one correctly signed package and then refuses it with one
// thing changed per case: the package, the signature or the key. The accepted call comes first, so
// that the refusals cannot be put down to a broken setup. The cases share the same files, which is
// why the one that alters the package stands last.
TEST(PackageSignatureTest, OnlyTheUntouchedPackageSignedByTheTrustedKeyVerifies)
{
    const auto& keys = SharedTestKeys();
    ASSERT_TRUE(keys.ok);
    TempDir dir;
    const std::string pkg = dir.file("p.tgz"), sig = dir.file("p.tgz.sig");
    ASSERT_TRUE(WriteFileBytes(pkg, "package bytes"));
    ASSERT_TRUE(SignFile(keys.signingKey, pkg, sig));
    std::string error;
    EXPECT_TRUE(VerifyPackage(pkg, sig, keys.signingPub, &error)) << error;

    std::string otherKey, otherPub;
    // A genuine key made the same way as the trusted one, so only the mismatch with the signature
    // can cause the refusal.
    ASSERT_TRUE(vt::installer_testing::MakeSigningKey(dir.path(), "other", otherKey, otherPub));
    ASSERT_TRUE(WriteFileBytes(dir.file("empty"), ""));
    // Four bytes, where an Ed25519 signature has 64.
    ASSERT_TRUE(WriteFileBytes(dir.file("short.sig"), "0123"));
    struct Case {
        const char* what;
        std::string package, signature, key;
        std::function<void()> before;
    } cases[] = {
        {"another key", pkg, sig, otherPub, nullptr},
        {"a private key as the trusted key", pkg, sig, keys.signingKey, nullptr},
        {"a key that is no key", pkg, sig, pkg, nullptr},
        {"a missing key", pkg, sig, dir.file("none.pem"), nullptr},
        {"a missing signature", pkg, dir.file("none.sig"), keys.signingPub, nullptr},
        {"a signature of the wrong length", pkg, dir.file("short.sig"), keys.signingPub, nullptr},
        {"an empty signature", pkg, dir.file("empty"), keys.signingPub, nullptr},
        {"a missing package", dir.file("none.tgz"), sig, keys.signingPub, nullptr},
        {"a tampered package", pkg, sig, keys.signingPub, [&] { WriteFileBytes(pkg, "package bytez"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs when its case is reached and not when the table is built, which keeps the package
        // intact for the cases before it.
        if (c.before)
            c.before();
        // Cleared so that a message found after the call belongs to this case and not to an
        // earlier one.
        error.clear();
        EXPECT_FALSE(VerifyPackage(c.package, c.signature, c.key, &error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
