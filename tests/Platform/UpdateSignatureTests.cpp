#include "Platform/update/UpdateSignature.h"

#include "Platform/files/FileWriting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using Platform::UpdateSignature;

namespace {

TEST(UpdateSignature, VerifiesOnlyTheSignedBytesVersionAndLength) {
    TestSupport::TempDir temp;
    auto package = temp / "pallimor_1.2.0.deb";
    std::string bytes(200'000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    Platform::writeAtomically(package, bytes);
    auto keys = UpdateSignature::makeKeyPair();
    auto other = UpdateSignature::makeKeyPair();
    EXPECT_TRUE(UpdateSignature::isPublicKey(keys.publicKey));
    auto signature = UpdateSignature::sign(package, "1.2.0", keys.secretKey);

    EXPECT_TRUE(UpdateSignature::verify(package, "1.2.0", bytes.size(), signature, keys.publicKey));
    EXPECT_FALSE(UpdateSignature::verify(package, "1.2.1", bytes.size(), signature, keys.publicKey));
    EXPECT_FALSE(UpdateSignature::verify(package, "1.2.0", bytes.size() + 1, signature, keys.publicKey));
    EXPECT_FALSE(UpdateSignature::verify(package, "1.2.0", bytes.size(), signature, other.publicKey));
    for (const auto& malformed : {std::string(), std::string("c2ln"), keys.secretKey, keys.publicKey + "="}) {
        EXPECT_FALSE(UpdateSignature::verify(package, "1.2.0", bytes.size(), signature, malformed));
        EXPECT_FALSE(UpdateSignature::verify(package, "1.2.0", bytes.size(), malformed, keys.publicKey));
        EXPECT_FALSE(UpdateSignature::isPublicKey(malformed));
    }

    bytes[123'456] ^= 1;
    Platform::writeAtomically(package, bytes);
    EXPECT_FALSE(UpdateSignature::verify(package, "1.2.0", bytes.size(), signature, keys.publicKey));
}

} // namespace
