#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/WindowedReader.h"

#include <exiv2/basicio.hpp>

namespace SelvoKit {

// Exiv2's input over a byte source, read-only, never mapping the file (a card pulled mid-read must not end
// the process with SIGBUS). The TIFF-based formats want the whole file in memory: `mmap` gives them a
// zero-filled anonymous region of the file's size in which only what metadata needs is read in (the start
// of the file, every image directory the TIFF structure links and the values its entries point to), so a
// RAW file's picture data is never read.
class ExivSourceIo final : public Exiv2::BasicIo {
public:
    explicit ExivSourceIo(const ByteKit::ByteSource& source);
    ~ExivSourceIo() override;

    int open() override;
    int close() override;
    long write(const Exiv2::byte*, long) override { return 0; }
    long write(Exiv2::BasicIo&) override { return 0; }
    int putb(Exiv2::byte) override { return EOF; }
    Exiv2::DataBuf read(long count) override;
    long read(Exiv2::byte* buffer, long count) override;
    int getb() override;
    void transfer(Exiv2::BasicIo& source) override;
    int seek(long offset, Position from) override;
    Exiv2::byte* mmap(bool writeable = false) override;
    int munmap() override;
    long tell() const override { return static_cast<long>(reader.position()); }
    size_t size() const override { return static_cast<size_t>(reader.size()); }
    bool isopen() const override { return true; }
    int error() const override { return reader.failed() ? 1 : 0; }
    bool eof() const override { return atEnd; }
    std::string path() const override { return source.descriptionForReport(); }

private:
    const ByteKit::ByteSource& source;
    WindowedReader reader;
    bool atEnd = false;
    Exiv2::byte* mapped = nullptr;
};

} // namespace SelvoKit
