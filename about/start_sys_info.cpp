#include <string>

#include "about/form2.h"
#include "app/project1.h"
#include "platform/registry.h"

namespace {

const std::string tool_key = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string tool_value = "PATH";
const std::string folder_key = "SOFTWARE\\Microsoft\\Shared Tools Location";
const std::string folder_value = "MSINFO";
const std::string tool_file = "\\MSINFO32.EXE";

}  // namespace

void Form2::StartSysInfo()
{
    auto& services = app_.services();
    try {
        std::string path;
        // A first place that is present decides, even when its program fails to start.
        if (GetKeyValue(platform::hkey_local_machine, tool_key, tool_value, path)) {
            if (services.processes.start_program(path))
                return;
        }
        else if (GetKeyValue(platform::hkey_local_machine, folder_key, folder_value, path) &&
                 services.files.file_exists(path + tool_file)) {
            if (services.processes.start_program(path + tool_file))
                return;
        }
    }
    catch (...) {
        // Every failure, the reader's error included, ends in the one message.
    }
    app_.show_message("System Information Is Unavailable At This Time");
}
