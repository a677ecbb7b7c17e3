#pragma once

#include "HashKit/StreamingHasher.h"

typedef struct evp_md_ctx_st EVP_MD_CTX;
typedef struct evp_md_st EVP_MD;

namespace HashKit {

// MD5 or SHA-256 through OpenSSL's digest interface. Copies are independent (the context is duplicated), and
// `finalize` finishes a copy, so the hasher can be fed more afterwards.
class CryptoHasher final : public StreamingHasher {
public:
    static CryptoHasher md5();
    static CryptoHasher sha256();

    CryptoHasher(const CryptoHasher& other);
    CryptoHasher& operator=(const CryptoHasher& other);
    CryptoHasher(CryptoHasher&& other) noexcept;
    CryptoHasher& operator=(CryptoHasher&& other) noexcept;
    ~CryptoHasher() override;

    void update(std::span<const std::uint8_t> bytes) override;
    std::string finalize() const override;

private:
    explicit CryptoHasher(const EVP_MD* algorithm);

    EVP_MD_CTX* inner;
};

} // namespace HashKit
