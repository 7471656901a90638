#include "platform/posix/hive_trust.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform::posix {

namespace {

// As many links as the kernel follows in one lookup: a loop of links ends in a refusal.
constexpr int max_links = 40;

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }

    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

bool trusted_owner(uid_t owner, uid_t user)
{
    return owner == 0 || owner == user;
}

bool writable_by_others(const struct stat& info)
{
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string owner_text(const struct stat& info)
{
    return "owned by uid " + std::to_string(info.st_uid);
}

// What keeps a folder from being believed, to follow its name; empty when nothing does.
std::string folder_distrust(const struct stat& info, uid_t user)
{
    if (!S_ISDIR(info.st_mode))
        return " is not a folder";
    if (!trusted_owner(info.st_uid, user))
        return " is " + owner_text(info);
    if (writable_by_others(info) && !(info.st_mode & S_ISVTX))
        return " is writable by group or others";
    return {};
}

// The same for the hive file itself.
std::string file_distrust(const struct stat& info, uid_t user)
{
    if (!S_ISREG(info.st_mode))
        return " is not a regular file";
    if (!trusted_owner(info.st_uid, user))
        return " is " + owner_text(info);
    if (writable_by_others(info))
        return " is writable by group or others";
    return {};
}

// The names of a path in the order they are walked, kept reversed so that the next is at the back and a link's
// names can be put in front of those left. A trailing slash asks for a folder, as "." does.
void push_names(std::vector<std::string>& pending, const std::string& path)
{
    if (!path.empty() && path.back() == '/')
        pending.emplace_back(".");
    std::size_t end = path.size();
    while (end > 0) {
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (end > begin)
            pending.push_back(path.substr(begin, end - begin));
        if (slash == std::string::npos)
            break;
        end = slash;
    }
}

// The folder a walk has reached, with the folders it went through to get there, so that ".." goes back to the one it
// came from.
class Walk {
public:
    explicit Walk(uid_t user) : user_(user) {}

    std::string start_at_root() { return start("/", ""); }

    // The current folder, and every folder above it up to /, as a path from / has them judged.
    std::string start_at_current_folder()
    {
        if (auto why = start(".", "."); !why.empty())
            return why;
        Descriptor below{::fcntl(folder_.get(), F_DUPFD_CLOEXEC, 0)};
        struct stat below_info = info_;
        std::string name = ".";
        for (;;) {
            name += "/..";
            Descriptor above{::openat(below.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC)};
            struct stat above_info {};
            if (above.get() < 0 || ::fstat(above.get(), &above_info) != 0)
                return "cannot open " + name;
            if (same_file(above_info, below_info))
                return {};
            if (auto why = folder_distrust(above_info, user_); !why.empty())
                return "the folder " + name + why;
            below = std::move(above);
            below_info = above_info;
        }
    }

    std::string enter(Descriptor folder, const struct stat& info, const std::string& name)
    {
        if (auto why = folder_distrust(info, user_); !why.empty())
            return "the folder " + here() + name + why;
        folder_ = std::move(folder);
        info_ = info;
        walked_.push_back({info.st_dev, info.st_ino});
        names_.push_back(name + "/");
        return {};
    }

    std::string go_up()
    {
        Descriptor parent{::openat(folder_.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC)};
        struct stat info {};
        if (parent.get() < 0 || ::fstat(parent.get(), &info) != 0)
            return "cannot open " + here() + "..";
        if (auto why = folder_distrust(info, user_); !why.empty())
            return "the folder " + here() + ".." + why;
        if (walked_.size() > 1) {
            const auto& from = walked_[walked_.size() - 2];
            if (info.st_dev != from.first || info.st_ino != from.second)
                return here() + " was moved while it was walked";
            walked_.pop_back();
            names_.pop_back();
        }
        else {
            // Above where the walk began: / is its own parent, the current folder's were checked at the start.
            walked_.back() = {info.st_dev, info.st_ino};
            if (names_.back() != "/")
                names_.back() += "../";
        }
        folder_ = std::move(parent);
        info_ = info;
        return {};
    }

    int fd() const { return folder_.get(); }
    const struct stat& info() const { return info_; }

    // The path walked so far, for the reasons given.
    std::string here() const
    {
        std::string path;
        for (const auto& name : names_)
            path += name;
        return path;
    }

private:
    std::string start(const char* folder, const std::string& name)
    {
        Descriptor opened{::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC)};
        struct stat info {};
        if (opened.get() < 0 || ::fstat(opened.get(), &info) != 0)
            return std::string("cannot open ") + folder;
        if (auto why = folder_distrust(info, user_); !why.empty())
            return std::string("the folder ") + folder + why;
        folder_ = std::move(opened);
        info_ = info;
        walked_.assign(1, {info.st_dev, info.st_ino});
        names_.assign(1, name + "/");
        return {};
    }

    uid_t user_;
    Descriptor folder_;
    struct stat info_ {};
    std::vector<std::pair<dev_t, ino_t>> walked_;
    std::vector<std::string> names_;
};

// The text of the link open at `link`, or none when it cannot be read whole.
bool read_link(int link, std::string& target)
{
    std::vector<char> buffer(PATH_MAX + 1);
    // An empty name reads the link the descriptor holds, not whatever its name leads to by now.
    const ssize_t got = ::readlinkat(link, "", buffer.data(), buffer.size());
    if (got <= 0 || static_cast<std::size_t>(got) >= buffer.size())
        return false;
    target.assign(buffer.data(), static_cast<std::size_t>(got));
    return true;
}

std::string system_error(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

}  // namespace

HiveFile::~HiveFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

HiveFile::HiveFile(HiveFile&& other) noexcept : fd_(other.fd_), distrust_(std::move(other.distrust_))
{
    other.fd_ = -1;
}

HiveFile open_trusted_hive(const std::string& path, uid_t user)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return HiveFile{"no path"};
    Walk walk{user};
    if (auto why = path.front() == '/' ? walk.start_at_root() : walk.start_at_current_folder(); !why.empty())
        return HiveFile{why};

    std::vector<std::string> pending;
    push_names(pending, path);
    int links = 0;
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        const bool last = pending.empty();
        // Built only for a refusal: a deep path walked many times over would otherwise cost its square.
        const auto where = [&] { return walk.here() + name; };
        if (name == "." || name == "..") {
            if (name == "..")
                if (auto why = walk.go_up(); !why.empty())
                    return HiveFile{why};
            if (last)
                return HiveFile{path + " names a folder"};
            continue;
        }

        // The entry itself, whatever it is, without following it or opening what it names.
        Descriptor entry{::openat(walk.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)};
        struct stat info {};
        if (entry.get() < 0 || ::fstat(entry.get(), &info) != 0) {
            const int error = errno;
            return HiveFile{system_error("cannot open " + where(), error)};
        }

        if (S_ISLNK(info.st_mode)) {
            if (++links > max_links)
                return HiveFile{"more than " + std::to_string(max_links) + " links on the way to " + path};
            // In a sticky folder others may write, only the link's owner or the folder's may replace the link.
            if (writable_by_others(walk.info()) && !trusted_owner(info.st_uid, user))
                return HiveFile{"the link " + where() + " is " + owner_text(info) + " in a folder others may write"};
            std::string target;
            if (!read_link(entry.get(), target))
                return HiveFile{"the link " + where() + " cannot be read"};
            push_names(pending, target);
            if (target.front() == '/')
                if (auto why = walk.start_at_root(); !why.empty())
                    return HiveFile{why};
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (last)
                return HiveFile{where() + " is not a regular file"};
            if (auto why = walk.enter(std::move(entry), info, name); !why.empty())
                return HiveFile{why};
            continue;
        }
        if (!last)
            return HiveFile{where() + " is not a folder"};
        if (auto why = file_distrust(info, user); !why.empty())
            return HiveFile{"the file " + where() + why};

        // Seen to be a regular file; should another take its place before the open, it is neither waited for (a
        // FIFO) nor made a terminal (a device), and the descriptor's own file is what is judged.
        Descriptor file{::openat(walk.fd(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW)};
        if (file.get() < 0) {
            const int error = errno;
            return HiveFile{system_error("cannot open " + where(), error)};
        }
        struct stat opened {};
        if (::fstat(file.get(), &opened) != 0 || !same_file(opened, info))
            return HiveFile{where() + " was replaced while it was opened"};
        if (auto why = file_distrust(opened, user); !why.empty())
            return HiveFile{"the file " + where() + why};
        return HiveFile{file.release()};
    }
    return HiveFile{path + " names nothing"};  // not reached: every path has a last name, and it returns
}

}  // namespace platform::posix
