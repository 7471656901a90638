// HKEY_LOCAL_MACHINE as a file in the registry editor's export format.
//
// Accepted: the "Windows Registry Editor Version 5.00" or "REGEDIT4" header
// on the first line; UTF-8 text (a byte-order mark is skipped) or UTF-16LE
// with its byte-order mark; `[HKEY_LOCAL_MACHINE\...]` sections, other roots
// and `[-...]` deletion sections being read but ignored; `"name"="text"` with
// the escapes \\ and \" (any other backslash sequence is an error); `@` for a
// key's default value; `dword:` with one to eight hex digits; `hex:` and
// `hex(N):` lists of two-digit bytes, continued over lines by a trailing `\`;
// `"name"=-` removes an earlier value; `;` comments on their own line or
// after a complete value.
//
// Text comes out as UTF-8, whatever the file's encoding: the Linux reader
// hands the bytes on as UTF-8 text, so a non-ASCII character keeps its
// meaning. For the same reason, in a 5.00 file the byte lists of types 1, 2
// and 7 are the UTF-16LE that the registry editor writes and are turned into
// UTF-8, as the registry's 8-bit interface would turn them into 8-bit text;
// in a REGEDIT4 file they are 8-bit bytes and kept exactly.
//
// Names of keys and values match regardless of ASCII case. A file with any
// error is rejected whole: a partly read hive could start the wrong program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

// Larger files are refused unread; a real hive of two values is a few
// hundred bytes, and the parser's memory stays a small multiple of this.
inline constexpr std::size_t max_hive_bytes = 1024 * 1024;

struct HiveValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    friend bool operator==(const HiveValue&, const HiveValue&) = default;
};

// The values of one key, by name folded to lower case.
using HiveKey = std::map<std::string, HiveValue>;

class Hive {
public:
    Hive();

    // The key at `path` below HKEY_LOCAL_MACHINE ("" is the root itself),
    // regardless of ASCII case; null when there is none. A key named only
    // as the parent of another exists, without values.
    const HiveKey* find(std::string_view path) const;
    const HiveValue* find(std::string_view path, std::string_view name) const;

    // The key at `path`, created with its parents when missing.
    HiveKey& key(std::string_view path);

private:
    std::map<std::string, HiveKey> keys_;
};

struct HiveError {
    std::size_t line = 0;  // counting from 1; 0 when it concerns the whole file
    std::string message;
};

struct ParsedHive {
    std::optional<Hive> hive;  // absent when the file is rejected
    HiveError error;
};

// A pure function of the bytes: bounded in time and memory by their size.
ParsedHive parse_hive(std::span<const std::uint8_t> bytes);

// ASCII letters to lower case, every other byte unchanged.
std::string fold_case(std::string_view text);

}  // namespace platform::posix
