#pragma once

#include <cstdint>
#include <span>

// The location in a TIFF-structured Exif block, removed in place without changing the block's length or
// moving any other byte: IFD0 loses its GPS pointer (the entries after it move up, its count drops by one and
// the entry freed at its end is zeroed), and the GPS directory and the values it points to are zeroed.
namespace SelvoKit::ExifGPS {

// True when the location was removed or there was none. False, with the block left as it was, when the
// block cannot be read well enough to tell: no TIFF header, IFD0 or the GPS data cut off or out of the
// block, GPS data sharing bytes with other metadata, or a GPS pointer outside IFD0.
bool remove(std::span<std::uint8_t> tiff);

} // namespace SelvoKit::ExifGPS
