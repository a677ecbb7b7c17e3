#pragma once

#include "ByteKit/ByteSource.h"

namespace ByteKit {

// A byte source over bytes held in memory; it never throws.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(Bytes data);

    std::uint64_t size() const override { return data.size(); }
    long badReads() const override { return 0; }
    std::string descriptionForReport() const override;
    Bytes read(std::uint64_t offset, std::size_t count) const override;

private:
    const Bytes data;
};

} // namespace ByteKit
