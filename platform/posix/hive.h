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
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

// Larger files are refused unread; a real hive of two values is a few
// hundred bytes. Whatever its shape, reading one takes memory in proportion
// to its size: every name and byte is stored once, and a key's parents are
// found from the key's own path rather than stored apart.
inline constexpr std::size_t max_hive_bytes = 1024 * 1024;

struct HiveValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    friend bool operator==(const HiveValue&, const HiveValue&) = default;
};

// A key found in a hive; valid as long as the hive.
struct HiveKeyRef {
    std::uint32_t index;  // among the keys the file names; none for a key that is only a parent
    static constexpr std::uint32_t parent_only = UINT32_MAX;
    friend bool operator==(HiveKeyRef, HiveKeyRef) = default;
};

class Hive {
public:
    Hive();

    // The key at `path` below HKEY_LOCAL_MACHINE ("" is the root itself),
    // regardless of ASCII case; none when there is none. A key named only
    // as the parent of another exists, without values.
    std::optional<HiveKeyRef> find(std::string_view path) const;
    std::optional<HiveValue> find(HiveKeyRef key, std::string_view name) const;
    std::optional<HiveValue> find(std::string_view path, std::string_view name) const;

    // The names of a key's values, folded to lower case, in no set order.
    std::vector<std::string> value_names(HiveKeyRef key) const;

private:
    friend class HiveReader;

    // What the reader stores: the key at `path` (folded), named by the file; the value `folded_name` of such a key
    // set to the bytes appended to data_ since `data_start`, or removed.
    std::uint32_t add_key(std::string_view folded_path);
    void set_value(std::uint32_t key, std::string_view folded_name, std::uint32_t type, std::size_t data_start);
    void remove_value(std::uint32_t key, std::string_view folded_name);
    // Once the file is read: the order that finds a key's parents.
    void finish();

    // Slices of names_ and data_ rather than strings of their own, so that
    // a small value costs a few words.
    struct Key {
        std::uint32_t path_at, path_size;
    };
    struct Value {
        std::uint32_t key, name_at, name_size, type, data_at, data_size;
        bool removed;
    };

    // An open-addressed table of indices into keys_ or values_.
    struct Index {
        std::vector<std::uint32_t> cells;  // index + 1; 0 is empty
        std::size_t used = 0;
    };

    std::string_view key_path(std::uint32_t key) const;
    std::string_view value_name(const Value& value) const;
    std::optional<std::uint32_t> find_key(std::string_view folded_path) const;
    std::optional<std::uint32_t> find_value(std::uint32_t key, std::string_view folded_name) const;
    std::uint32_t store_name(std::string_view name);

    std::string names_;              // every key path and value name, folded
    std::vector<std::uint8_t> data_;  // every value's bytes
    std::deque<Key> keys_;           // a deque: no copy of the whole as it grows
    std::deque<Value> values_;
    Index key_index_, value_index_;
    std::vector<std::uint32_t> by_path_;  // keys_ sorted by path, after finish()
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
