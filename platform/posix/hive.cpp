/*
 * Keeps the keys in one flat map from full path to values; paths and names are folded before each
 * lookup, so case does not matter.
 */
#include "platform/posix/hive.h"

namespace platform::posix {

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
    // The root exists from the start, so find("") succeeds even on an empty hive.
    keys_.emplace("", HiveKey{});
}

const HiveKey* Hive::find(std::string_view path) const
{
    const auto found = keys_.find(fold_case(path));
    return found == keys_.end() ? nullptr : &found->second;
}

const HiveValue* Hive::find(std::string_view path, std::string_view name) const
{
    const HiveKey* key = find(path);
    if (!key)
        return nullptr;
    const auto found = key->find(fold_case(name));
    return found == key->end() ? nullptr : &found->second;
}

HiveKey& Hive::key(std::string_view path)
{
    const std::string folded = fold_case(path);
    // For "a\b\c" this adds "a" and "a\b"; try_emplace leaves a parent that already has values
    // untouched.
    for (std::size_t slash = folded.find('\\'); slash != std::string::npos; slash = folded.find('\\', slash + 1))
        keys_.try_emplace(folded.substr(0, slash));
    return keys_[folded];
}

}  // namespace platform::posix
