#pragma once

#include "MediaKit/JPEGRepair.h"

namespace MediaKit {

// True when a frame header, quantization or Huffman table segment or restart interval reads whole: its body
// holds exactly the entries its length announces, with values the JPEG standard allows. Other segments never do.
bool parsesWhole(const JPEGRepair::Segment& segment);

} // namespace MediaKit
