#include "platform/posix/hive_registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/posix/hive_trust.h"

namespace platform::posix {

namespace {

constexpr long error_invalid_handle = 6;

// Everything that lets a key be changed, as the registry's access masks name it.
constexpr std::uint32_t write_access = 0x0002 /* set value */ | 0x0004 /* create subkey */ | 0x0020 /* create link */ |
                                       0x00010000 /* delete */ | 0x00040000 /* write DAC */ |
                                       0x00080000 /* write owner */ | 0x10000000 /* generic all */ |
                                       0x40000000 /* generic write */;

// The file's bytes, or none when it cannot be read as a regular file of at
// most max_hive_bytes, or may not be believed (hive_trust.h): the checks are of
// the path as named and of the open file, so that neither a link re-pointed nor
// a file swapped in, a FIFO or a device, is read.
std::optional<std::vector<std::uint8_t>> read_hive(const std::string& path)
{
    const HiveFile file = open_trusted_hive(path, ::geteuid());
    if (!file.believed())
        return std::nullopt;
    const int fd = file.fd();
    std::optional<std::vector<std::uint8_t>> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && static_cast<std::uintmax_t>(info.st_size) <= max_hive_bytes) {
        // One byte more than allowed, to notice a file that grew past the limit.
        std::vector<std::uint8_t> buffer(max_hive_bytes + 1);
        std::size_t filled = 0;
        bool failed = false;
        while (filled < buffer.size()) {
            const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            failed = got < 0;
            if (got <= 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        if (!failed && filled <= max_hive_bytes) {
            buffer.resize(filled);
            bytes = std::move(buffer);
        }
    }
    return bytes;
}

}  // namespace

HiveRegistry::HiveRegistry(std::string hive_path) : path_(std::move(hive_path))
{
}

HiveRegistry::~HiveRegistry() = default;

long HiveRegistry::open_key(std::int32_t root, const std::string& sub_key, std::uint32_t, std::uint32_t access,
                            RegistryKey& key)
{
    if (root != hkey_local_machine)
        return error_file_not_found;
    const auto bytes = read_hive(path_);
    if (!bytes)
        return error_file_not_found;
    ParsedHive parsed = parse_hive(*bytes);
    if (!parsed.hive)
        return error_file_not_found;
    const auto found = parsed.hive->find(sub_key);
    if (!found)
        return error_file_not_found;
    if (access & write_access)
        return error_access_denied;
    auto open = std::make_unique<OpenKey>(OpenKey{std::make_shared<const Hive>(std::move(*parsed.hive)), *found});
    key = open.get();
    open_.emplace(open.get(), std::move(open));
    return error_success;
}

long HiveRegistry::query_value(RegistryKey key, const std::string& name, std::uint32_t& type, std::uint8_t* data,
                               std::uint32_t& size)
{
    const auto open = open_.find(key);
    if (open == open_.end())
        return error_invalid_handle;
    const auto found = open->second->hive->find(open->second->key, name);
    if (!found)
        return error_file_not_found;
    const HiveValue& value = *found;
    const auto needed = static_cast<std::uint32_t>(value.data.size());
    type = value.type;
    if (data && needed > size) {
        size = needed;
        return error_more_data;
    }
    if (data && needed != 0)
        std::memcpy(data, value.data.data(), needed);
    size = needed;
    return error_success;
}

long HiveRegistry::close_key(RegistryKey key)
{
    return open_.erase(key) == 1 ? error_success : error_invalid_handle;
}

}  // namespace platform::posix
