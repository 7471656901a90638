// Hive files of a given size in the shapes that strain a reader most: one very deep key, very many keys or
// values, one very long value, and a file of nothing but line ends. Each says where a lookup finds what it made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hive_shapes {

struct Shape {
    const char* name;
    std::vector<std::uint8_t> file;
    std::string key;    // a key the file names, below HKEY_LOCAL_MACHINE
    std::string value;  // a value of that key; empty: none to look for
};

// Each shape, at most `size` bytes long and within a few lines of it.
std::vector<Shape> all(std::size_t size);

}  // namespace hive_shapes
