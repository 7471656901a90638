#include "platform/posix/hive.h"

#include <algorithm>

namespace platform::posix {

namespace {

std::uint64_t hash_text(std::string_view text, std::uint64_t seed = 0)
{
    std::uint64_t hash = 0xcbf29ce484222325u ^ (seed * 0x9e3779b97f4a7c15u);  // FNV-1a
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    return hash ^ (hash >> 29);
}

// Linear probing from the hash's own cell; `matches(item)` tells the one sought.
template <class Matches>
std::optional<std::uint32_t> probe(const std::vector<std::uint32_t>& cells, std::uint64_t hash, Matches matches)
{
    if (cells.empty())
        return std::nullopt;
    const std::size_t mask = cells.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        if (cells[at] == 0)
            return std::nullopt;
        if (matches(cells[at] - 1))
            return cells[at] - 1;
    }
}

// Adds `item`, which probe() did not find; `hash_of(item)` rehashes those already there when the table grows.
template <class HashOf>
void insert(std::vector<std::uint32_t>& cells, std::size_t& used, std::uint32_t item, HashOf hash_of)
{
    const auto place = [&cells](std::uint32_t what, std::uint64_t hash) {
        const std::size_t mask = cells.size() - 1;
        std::size_t at = hash & mask;
        while (cells[at] != 0)
            at = (at + 1) & mask;
        cells[at] = what + 1;
    };
    if ((used + 1) * 4 > cells.size() * 3) {
        std::vector<std::uint32_t> old(std::max<std::size_t>(16, cells.size() * 2), 0);
        old.swap(cells);
        for (const std::uint32_t cell : old) {
            if (cell != 0)
                place(cell - 1, hash_of(cell - 1));
        }
    }
    place(item, hash_of(item));
    ++used;
}

}  // namespace

std::string fold_case(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

Hive::Hive()
{
    add_key("");
    finish();
}

std::string_view Hive::key_path(std::uint32_t key) const
{
    return std::string_view(names_).substr(keys_[key].path_at, keys_[key].path_size);
}

std::string_view Hive::value_name(const Value& value) const
{
    return std::string_view(names_).substr(value.name_at, value.name_size);
}

std::uint32_t Hive::store_name(std::string_view name)
{
    const auto at = static_cast<std::uint32_t>(names_.size());
    names_ += name;
    return at;
}

std::optional<std::uint32_t> Hive::find_key(std::string_view folded_path) const
{
    return probe(key_index_.cells, hash_text(folded_path),
                 [&](std::uint32_t key) { return key_path(key) == folded_path; });
}

std::optional<std::uint32_t> Hive::find_value(std::uint32_t key, std::string_view folded_name) const
{
    return probe(value_index_.cells, hash_text(folded_name, key), [&](std::uint32_t value) {
        return values_[value].key == key && value_name(values_[value]) == folded_name;
    });
}

std::uint32_t Hive::add_key(std::string_view folded_path)
{
    if (const auto found = find_key(folded_path))
        return *found;
    const auto key = static_cast<std::uint32_t>(keys_.size());
    keys_.push_back({store_name(folded_path), static_cast<std::uint32_t>(folded_path.size())});
    insert(key_index_.cells, key_index_.used, key, [this](std::uint32_t k) { return hash_text(key_path(k)); });
    return key;
}

void Hive::set_value(std::uint32_t key, std::string_view folded_name, std::uint32_t type, std::size_t data_start)
{
    const auto data_at = static_cast<std::uint32_t>(data_start);
    const auto data_size = static_cast<std::uint32_t>(data_.size() - data_start);
    if (const auto found = find_value(key, folded_name)) {
        // The earlier bytes stay behind unused: no more than the file held.
        Value& value = values_[*found];
        value.type = type;
        value.data_at = data_at;
        value.data_size = data_size;
        value.removed = false;
        return;
    }
    const auto index = static_cast<std::uint32_t>(values_.size());
    values_.push_back(
        {key, store_name(folded_name), static_cast<std::uint32_t>(folded_name.size()), type, data_at, data_size, false});
    insert(value_index_.cells, value_index_.used, index,
           [this](std::uint32_t v) { return hash_text(value_name(values_[v]), values_[v].key); });
}

void Hive::remove_value(std::uint32_t key, std::string_view folded_name)
{
    if (const auto found = find_value(key, folded_name))
        values_[*found].removed = true;
}

void Hive::finish()
{
    by_path_.resize(keys_.size());
    for (std::uint32_t key = 0; key < by_path_.size(); ++key)
        by_path_[key] = key;
    std::sort(by_path_.begin(), by_path_.end(),
              [this](std::uint32_t a, std::uint32_t b) { return key_path(a) < key_path(b); });
}

std::optional<HiveKeyRef> Hive::find(std::string_view path) const
{
    const std::string folded = fold_case(path);
    if (const auto key = find_key(folded))
        return HiveKeyRef{*key};
    // A parent: some key's path begins with this one and a backslash. Those paths sort together, from here.
    const std::string below = folded + '\\';
    const auto first = std::lower_bound(by_path_.begin(), by_path_.end(), below,
                                        [this](std::uint32_t key, const std::string& p) { return key_path(key) < p; });
    if (first != by_path_.end() && key_path(*first).starts_with(below))
        return HiveKeyRef{HiveKeyRef::parent_only};
    return std::nullopt;
}

std::optional<HiveValue> Hive::find(HiveKeyRef key, std::string_view name) const
{
    if (key.index == HiveKeyRef::parent_only)
        return std::nullopt;
    const auto found = find_value(key.index, fold_case(name));
    if (!found || values_[*found].removed)
        return std::nullopt;
    const Value& value = values_[*found];
    const auto data = std::span(data_).subspan(value.data_at, value.data_size);
    return HiveValue{value.type, {data.begin(), data.end()}};
}

std::optional<HiveValue> Hive::find(std::string_view path, std::string_view name) const
{
    const auto key = find(path);
    return key ? find(*key, name) : std::nullopt;
}

std::vector<std::string> Hive::value_names(HiveKeyRef key) const
{
    std::vector<std::string> names;
    for (const Value& value : values_) {
        if (value.key == key.index && !value.removed)
            names.emplace_back(value_name(value));
    }
    return names;
}

}  // namespace platform::posix
