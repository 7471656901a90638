// The encodings a hive file comes in, turned into the UTF-8 text that the reader hands on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform::posix {

// Why a hive file is rejected, thrown from deep inside its reading.
struct HiveFailure {
    std::size_t line;  // counting from 1; 0 when it concerns the whole file
    std::string message;
};

// UTF-16LE to UTF-8, appended to `out`. False at an unpaired surrogate, with
// `bad` set to the index of the offending code unit.
bool utf16le_to_utf8(std::span<const std::uint8_t> bytes, std::string& out, std::size_t& bad);

// The file as UTF-8 text: UTF-16LE after its byte-order mark, else UTF-8 with
// an optional one skipped. Throws HiveFailure where it is neither.
std::string decode_file(std::span<const std::uint8_t> bytes);

}  // namespace platform::posix
