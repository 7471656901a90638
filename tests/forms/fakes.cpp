/*
 * Stands in for the platform services by keeping their state in plain containers that a test fills
 * beforehand and reads afterwards. Windows enter and leave their system's list as they are built
 * and destroyed, so the system must outlive them. Registry calls follow open, query, close: the
 * handle from a successful open carries the key's name to the query, and closing frees it.
 */
#include "tests/forms/fakes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fakes {

// The layout is held by reference and must outlive the window.
FakeWindow::FakeWindow(FakeWindowSystem& system, const platform::Layout& layout)
    : layout(layout), system_(system), handlers_(layout)
{
    system_.windows.push_back(this);
}

FakeWindow::~FakeWindow()
{
    std::erase(system_.windows, this);
}

void FakeWindow::bring_to_front()
{
    // Moving the pointer to the end makes this window the front one without listing it twice.
    std::erase(system_.windows, this);
    system_.windows.push_back(this);
}

void FakeWindow::on_click(std::string_view name, platform::Handler handler)
{
    handlers_.bind(name, std::move(handler));
}

void FakeWindow::click(std::string_view name)
{
    handlers_.run(name);
}

void FakeWindow::close()
{
    platform::run_handler(close_handler_);
}

bool FakeWindow::has_handler(std::string_view name) const
{
    return handlers_.bound(name);
}

std::unique_ptr<platform::Window> FakeWindowSystem::create_window(const platform::Layout& layout)
{
    ++created;
    return std::make_unique<FakeWindow>(*this, layout);
}

void FakeWindowSystem::message_box(std::string_view caption, std::string_view text)
{
    messages.push_back({std::string(caption), std::string(text)});
}

FakeWindow* FakeWindowSystem::find(std::string_view caption) const
{
    // The search runs from back to front, so of two windows with the same caption the rearmost is
    // found.
    for (auto* window : windows)
        if (window->layout.caption == caption)
            return window;
    return nullptr;
}

void FakeRegistry::put_text(const std::string& key, const std::string& name, const std::string& text)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The stored text ends in a zero byte: "x" becomes the two bytes 78 00 in hex.
    bytes.push_back(0);
    put(key, name, {platform::reg_sz, std::move(bytes)});
}

namespace {
struct OpenedKey {
    std::string name;
};
}  // namespace

long FakeRegistry::open_key(std::int32_t root, const std::string& sub_key, std::uint32_t, std::uint32_t access,
                            platform::RegistryKey& key)
{
    opened.push_back(sub_key);
    access_masks.push_back(access);
    // Refusal is tested before existence, so a refused key needs no values and the attempt is
    // still recorded.
    if (std::find(refused_.begin(), refused_.end(), sub_key) != refused_.end())
        return platform::error_access_denied;
    if (root != platform::hkey_local_machine || !keys_.contains(sub_key))
        return platform::error_file_not_found;
    key = new OpenedKey{sub_key};
    ++open_keys;
    return platform::error_success;
}

long FakeRegistry::query_value(platform::RegistryKey key, const std::string& name, std::uint32_t& type,
                               std::uint8_t* data, std::uint32_t& size)
{
    const auto& key_name = static_cast<OpenedKey*>(key)->name;
    queried.push_back(key_name + "|" + name);
    const auto& values = keys_.at(key_name);
    auto found = values.find(name);
    if (found == values.end())
        return platform::error_file_not_found;
    const auto& value = found->second;
    type = value.type;
    // On entry size is the buffer's capacity. With 1024 passed in, a 1025-byte value sets size to
    // 1025 and copies nothing, though type is already set.
    if (value.bytes.size() > size) {
        size = static_cast<std::uint32_t>(value.bytes.size());
        return platform::error_more_data;
    }
    size = static_cast<std::uint32_t>(value.bytes.size());
    if (size != 0)
        std::memcpy(data, value.bytes.data(), size);
    return platform::error_success;
}

long FakeRegistry::close_key(platform::RegistryKey key)
{
    delete static_cast<OpenedKey*>(key);
    // A count back at zero shows that every successful open was matched by a close.
    --open_keys;
    return platform::error_success;
}

bool FakeProcesses::start_program(const std::string& path)
{
    if (std::find(startable.begin(), startable.end(), path) == startable.end())
        return false;
    started.push_back(path);
    return true;
}

bool FakeFiles::file_exists(const std::string& path)
{
    tested.push_back(path);
    return std::find(existing.begin(), existing.end(), path) != existing.end();
}

}  // namespace fakes
