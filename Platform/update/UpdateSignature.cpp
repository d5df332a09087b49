#include "Platform/update/UpdateSignature.h"

#include "Platform/files/FileReading.h"
#include "Platform/foundation/Error.h"

#include <sodium.h>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <vector>

namespace Platform {

namespace {

void initialiseSodiumOnce() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw Error("the signature library could not start");
}

std::optional<std::vector<unsigned char>> fromBase64(const std::string& text, size_t expectedBytes) {
    std::vector<unsigned char> bytes(expectedBytes + 1);
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || length != expectedBytes) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

std::string toBase64(const unsigned char* bytes, size_t size) {
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1); // the terminating NUL
    return text;
}

// Feeds the header and the file into the signing state; the number of bytes the file held.
uint64_t hashPackage(crypto_sign_state& state, const std::filesystem::path& package, const std::string& version,
                     uint64_t length) {
    auto header = "pallimor-update\n" + version + "\n" + std::to_string(length) + "\n";
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(header.data()), header.size());
    auto fd = openRegularFile(package, LinkPolicy::refuse);
    std::array<unsigned char, 64 * 1024> buffer{};
    uint64_t total = 0;
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileError("read", package, errno);
        if (got == 0) return total;
        crypto_sign_update(&state, buffer.data(), static_cast<size_t>(got));
        total += static_cast<uint64_t>(got);
    }
}

} // namespace

bool UpdateSignature::isPublicKey(const std::string& publicKeyBase64) {
    initialiseSodiumOnce();
    return fromBase64(publicKeyBase64, crypto_sign_PUBLICKEYBYTES).has_value();
}

UpdateSignature::KeyPair UpdateSignature::makeKeyPair() {
    initialiseSodiumOnce();
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
    crypto_sign_keypair(publicKey.data(), secretKey.data());
    KeyPair pair{toBase64(publicKey.data(), publicKey.size()), toBase64(secretKey.data(), secretKey.size())};
    sodium_memzero(secretKey.data(), secretKey.size());
    return pair;
}

std::string UpdateSignature::sign(const std::filesystem::path& package, const std::string& version,
                                  const std::string& secretKeyBase64) {
    initialiseSodiumOnce();
    auto secretKey = fromBase64(secretKeyBase64, crypto_sign_SECRETKEYBYTES);
    if (!secretKey) throw Error("the signing key is not a base64 Ed25519 secret key");
    std::error_code error;
    auto size = std::filesystem::file_size(package, error);
    if (error) throw FileError("read", package, error.value());
    crypto_sign_state state;
    crypto_sign_init(&state);
    hashPackage(state, package, version, size);
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_final_create(&state, signature.data(), nullptr, secretKey->data());
    sodium_memzero(secretKey->data(), secretKey->size());
    return toBase64(signature.data(), signature.size());
}

bool UpdateSignature::verify(const std::filesystem::path& package, const std::string& version, uint64_t length,
                             const std::string& signatureBase64, const std::string& publicKeyBase64) {
    initialiseSodiumOnce();
    auto publicKey = fromBase64(publicKeyBase64, crypto_sign_PUBLICKEYBYTES);
    auto signature = fromBase64(signatureBase64, crypto_sign_BYTES);
    if (!publicKey || !signature) return false;
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (hashPackage(state, package, version, length) != length) return false;
    return crypto_sign_final_verify(&state, signature->data(), publicKey->data()) == 0;
}

} // namespace Platform
