// Whether a hive file may be believed. The hive stands for a registry that only administrators can change, so a file
// that anyone but root or the user running the program could have written says nothing: neither one that another
// user owns or may write, nor one below a folder that another user could change.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform::posix {

// Why the file open at `fd`, opened by the name `path`, is not to be believed by `user`; empty when it is. Believed:
// a regular file owned by root or `user` that no group or other may write, whose real path (links resolved) leads to
// that same file through folders, up to /, each owned by root or `user` and writable by no one else, unless the
// folder has the sticky bit, so that only an entry's owner may replace it.
std::string distrust_of_hive(int fd, const std::string& path, uid_t user);

}  // namespace platform::posix
