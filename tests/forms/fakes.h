// Recording stand-ins for every platform service, so that the shell and the
// forms can be tested without a window system, registry or processes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/handlers.h"
#include "platform/platform.h"

namespace fakes {

class FakeWindowSystem;

class FakeWindow : public platform::Window {
public:
    FakeWindow(FakeWindowSystem& system, const platform::Layout& layout);
    ~FakeWindow() override;

    void show() override { ++shows; }
    void bring_to_front() override;
    void on_click(std::string_view name, platform::Handler handler) override;
    void on_close(platform::Handler handler) override { close_handler_ = std::move(handler); }

    // What a user would do; a copy of the handler runs, since it may destroy this window.
    void click(std::string_view name);
    void close();
    bool has_handler(std::string_view name) const;

    const platform::Layout& layout;
    int shows = 0;

private:
    FakeWindowSystem& system_;
    platform::Handlers handlers_;
    platform::Handler close_handler_;
};

class FakeWindowSystem : public platform::WindowSystem {
public:
    std::unique_ptr<platform::Window> create_window(const platform::Layout& layout) override;
    void message_box(std::string_view caption, std::string_view text) override;
    int run() override { return 0; }
    void quit() override { ++quits; }

    // The live window with this caption, or null.
    FakeWindow* find(std::string_view caption) const;

    struct Message {
        std::string caption, text;
        friend bool operator==(const Message&, const Message&) = default;
    };
    std::vector<Message> messages;
    std::vector<FakeWindow*> windows;  // live, front last
    int created = 0;
    int quits = 0;
};

// Values as a real registry would answer them; keys and names match exactly.
class FakeRegistry : public platform::Registry {
public:
    struct Value {
        std::uint32_t type;
        std::vector<std::uint8_t> bytes;
    };

    void put(const std::string& key, const std::string& name, Value value) { keys_[key][name] = std::move(value); }
    void put_text(const std::string& key, const std::string& name, const std::string& text);
    void refuse(const std::string& key) { refused_.push_back(key); }

    long open_key(std::int32_t root, const std::string& sub_key, std::uint32_t options, std::uint32_t access,
                  platform::RegistryKey& key) override;
    long query_value(platform::RegistryKey key, const std::string& name, std::uint32_t& type, std::uint8_t* data,
                     std::uint32_t& size) override;
    long close_key(platform::RegistryKey key) override;

    std::vector<std::string> opened;   // every key asked for, in order
    std::vector<std::string> queried;  // "key|name", in order
    std::vector<std::uint32_t> access_masks;
    int open_keys = 0;

private:
    std::map<std::string, std::map<std::string, Value>> keys_;
    std::vector<std::string> refused_;
};

class FakeProcesses : public platform::ProcessStarter {
public:
    bool start_program(const std::string& path) override;

    std::vector<std::string> startable;
    std::vector<std::string> started;
};

class FakeFiles : public platform::FileTest {
public:
    bool file_exists(const std::string& path) override;

    std::vector<std::string> existing;
    std::vector<std::string> tested;
};

struct FakePlatform {
    FakeWindowSystem windows;
    FakeRegistry registry;
    FakeProcesses processes;
    FakeFiles files;
    platform::Services services{windows, registry, processes, files};
};

}  // namespace fakes
