/*
 * Tells whether a path names a regular file, by converting it with native_path() and asking stat,
 * which follows links.
 */
#include "platform/posix/posix_file_test.h"

#include <sys/stat.h>

#include "platform/posix/native_path.h"

namespace platform::posix {

bool PosixFileTest::file_exists(const std::string& path)
{
    const auto native = native_path(path);
    struct stat info {};
    return native && ::stat(native->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace platform::posix
