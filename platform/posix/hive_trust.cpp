/*
 * Checks who could have changed an open hive file and answers with the first reason for doubt, or
 * an empty string. The descriptor is examined first, then the path is resolved and matched to it,
 * and last come the folders up to /. The order matters: the folders say something about the file
 * only once the path is known to name it.
 */
#include "platform/posix/hive_trust.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <memory>

namespace platform::posix {

namespace {

bool trusted_owner(uid_t owner, uid_t user)
{
    return owner == 0 || owner == user;
}

std::string owner_text(const struct stat& info)
{
    return "owned by uid " + std::to_string(info.st_uid);
}

}  // namespace

std::string distrust_of_hive(int fd, const std::string& path, uid_t user)
{
    struct stat file {};
    if (::fstat(fd, &file) != 0)
        return "cannot stat the open file";
    if (!S_ISREG(file.st_mode))
        return "not a regular file";
    if (!trusted_owner(file.st_uid, user))
        return "the file is " + owner_text(file);
    if (file.st_mode & (S_IWGRP | S_IWOTH))
        return "the file is writable by group or others";

    // The folders are checked along the real path; that it still names the open file shows that the chain checked
    // is the one that led to it.
    const std::unique_ptr<char, decltype(&::free)> resolved{::realpath(path.c_str(), nullptr), &::free};
    if (!resolved)
        return "its real path cannot be found";
    std::string real = resolved.get();
    struct stat named {};
    if (::stat(real.c_str(), &named) != 0 || named.st_dev != file.st_dev || named.st_ino != file.st_ino)
        return real + " is no longer the file that was opened";

    // /etc/talvane/hklm.reg is cut to /etc/talvane, /etc and then /, which is itself checked
    // before the loop ends.
    while (real.size() > 1) {
        const std::size_t slash = real.rfind('/');
        // A slash at index 0 is kept, since cutting there would leave an empty string.
        real.resize(slash == 0 ? 1 : slash);
        struct stat folder {};
        if (::lstat(real.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
            return real + " is not a folder";
        if (!trusted_owner(folder.st_uid, user))
            return "the folder " + real + " is " + owner_text(folder);
        // Mode 1777 passes and 0777 does not.
        if ((folder.st_mode & (S_IWGRP | S_IWOTH)) && !(folder.st_mode & S_ISVTX))
            return "the folder " + real + " is writable by group or others";
    }
    return {};
}

}  // namespace platform::posix
