// Whether a hive file may be believed. The hive stands for a registry that only administrators can change, so a file
// that anyone but root or the user running the program could have written says nothing: neither one that another
// user owns or may write, nor one reached through a folder or a link that another user could change.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

namespace platform::posix {

// A hive opened for reading, or why it was not.
class HiveFile {
public:
    explicit HiveFile(std::string distrust) : distrust_(std::move(distrust)) {}
    explicit HiveFile(int fd) : fd_(fd) {}
    ~HiveFile();
    HiveFile(HiveFile&& other) noexcept;
    HiveFile& operator=(HiveFile&&) = delete;
    HiveFile(const HiveFile&) = delete;
    HiveFile& operator=(const HiveFile&) = delete;

    bool believed() const { return fd_ >= 0; }
    int fd() const { return fd_; }                             // -1 unless believed
    const std::string& distrust() const { return distrust_; }  // empty when believed

private:
    int fd_ = -1;
    std::string distrust_;
};

// The file `path` names, opened for reading when `user` may believe it. Each name on the path as given is looked up
// by hand, from / (or from the current folder, whose own folders up to / count too): every folder met must be owned
// by root or `user` and writable by no one else, unless it has the sticky bit, so that only an entry's owner may
// replace it; a link met is followed from its own folder, and one in a folder that others may write must be owned by
// root or `user`. The file must be a regular file owned by root or `user` that no group or other may write; it is
// opened only once it is seen to be one, without waiting and without becoming a terminal, and checked again on the
// open descriptor, so that a FIFO, a device or another file put in its place is neither waited for nor read.
HiveFile open_trusted_hive(const std::string& path, uid_t user);

}  // namespace platform::posix
