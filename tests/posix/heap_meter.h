// Counts the bytes held through operator new by the program that links heap_meter.cpp, which replaces it.
#pragma once

#include <cstddef>

namespace heap_meter {

// From now on, peak() is measured from what is held now.
void reset_peak();
// The most held at once since reset_peak(), beyond what was held then.
std::size_t peak();

}  // namespace heap_meter
