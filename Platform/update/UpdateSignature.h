#pragma once

// The EdDSA signature (Ed25519, through libsodium) that an update package must carry before it is staged.
//
// What is signed is the package's bytes behind a short header naming the version and the byte length that the
// feed announces ("pallimor-update\n<version>\n<length>\n"), so a feed cannot pass an older signed package off as
// a newer version, nor a cut or padded one as whole. The bytes are hashed as they are read (Ed25519ph), so a
// package of any size is checked without holding it in memory.
//
// Keys and signatures travel as standard base64. Every function that reads a file blocks on the disk.

#include <cstdint>
#include <filesystem>
#include <string>

namespace Platform {

struct UpdateSignature {
    struct KeyPair {
        std::string publicKey; // base64 of 32 bytes
        std::string secretKey; // base64 of 64 bytes; belongs in the release machine's keychain, nowhere else
    };

    // True when the text is the base64 of a 32-byte public key.
    static bool isPublicKey(const std::string& publicKeyBase64);

    // For the release tooling and the tests.
    static KeyPair makeKeyPair();
    // The signature of a package file (base64). Throws FileError, or Error for a malformed key.
    static std::string sign(const std::filesystem::path& package, const std::string& version,
                            const std::string& secretKeyBase64);

    // True when the file holds exactly `length` bytes and the signature over them and the header verifies under
    // the key. A malformed key or signature is false. Throws FileError when the file cannot be read.
    static bool verify(const std::filesystem::path& package, const std::string& version, uint64_t length,
                       const std::string& signatureBase64, const std::string& publicKeyBase64);
};

} // namespace Platform
