/*
 * Drives OpenSSL digest contexts behind the streaming hasher interface and turns their result into
 * hexadecimal text. Each object owns one heap context: the factories create it, `update` feeds it,
 * and `finalize` ends a duplicate, because finishing a context closes it to further input. An
 * object emptied by move construction holds null and is fit only to be destroyed or assigned to.
 */
#include "HashKit/CryptoHasher.h"

#include <openssl/evp.h>

#include <new>
#include <utility>

namespace HashKit {
namespace {

// Every failure of these calls is an allocation failure: the algorithms are built in.
void check(int result) {
    if (result != 1) throw std::bad_alloc();
}

EVP_MD_CTX* newContext() {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context) throw std::bad_alloc();
    return context;
}

EVP_MD_CTX* copyOf(const EVP_MD_CTX* source) {
    EVP_MD_CTX* context = newContext();
    if (EVP_MD_CTX_copy_ex(context, source) != 1) {
        EVP_MD_CTX_free(context);
        throw std::bad_alloc();
    }
    return context;
}

} // namespace

CryptoHasher::CryptoHasher(const EVP_MD* algorithm) : inner(newContext()) {
    // The destructor does not run when a constructor throws, so the context has to be freed here.
    if (EVP_DigestInit_ex(inner, algorithm, nullptr) != 1) {
        EVP_MD_CTX_free(inner);
        throw std::bad_alloc();
    }
}

CryptoHasher CryptoHasher::md5() { return CryptoHasher(EVP_md5()); }
CryptoHasher CryptoHasher::sha256() { return CryptoHasher(EVP_sha256()); }

CryptoHasher::CryptoHasher(const CryptoHasher& other) : StreamingHasher(other), inner(copyOf(other.inner)) {}

CryptoHasher& CryptoHasher::operator=(const CryptoHasher& other) {
    if (this != &other) {
        // The duplicate is made before the old context goes, so a failed allocation throws with
        // this hasher unchanged.
        EVP_MD_CTX* copy = copyOf(other.inner);
        EVP_MD_CTX_free(inner);
        inner = copy;
    }
    return *this;
}

CryptoHasher::CryptoHasher(CryptoHasher&& other) noexcept : inner(std::exchange(other.inner, nullptr)) {}

CryptoHasher& CryptoHasher::operator=(CryptoHasher&& other) noexcept {
    // The old context passes to `other`, whose destructor frees it.
    std::swap(inner, other.inner);
    return *this;
}

CryptoHasher::~CryptoHasher() { EVP_MD_CTX_free(inner); }

void CryptoHasher::update(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    check(EVP_DigestUpdate(inner, bytes.data(), bytes.size()));
}

std::string CryptoHasher::finalize() const {
    EVP_MD_CTX* finished = copyOf(inner);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const int result = EVP_DigestFinal_ex(finished, digest, &length);
    // Freed before the check, which may throw.
    EVP_MD_CTX_free(finished);
    check(result);

    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    // High half first: byte 0xA7 becomes "a7", so the 16 bytes of MD5 give 32 characters.
    for (unsigned int i = 0; i < length; ++i) {
        text += hexDigits[digest[i] >> 4];
        text += hexDigits[digest[i] & 0x0F];
    }
    return text;
}

} // namespace HashKit
