// A folder on a disk with no space left: a small tmpfs mounted for the test and filled up. Needs
// the right to mount (root in CI); without it, `skipReason()` says why.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace app_test {

class FullDisk {
  public:
    explicit FullDisk(const std::filesystem::path& at) : path_(at) {
        std::filesystem::create_directories(path_);
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") != 0) {
            reason_ = std::string("cannot mount a tmpfs at ") + path_.string() + ": " +
                      std::strerror(errno);
            return;
        }
        mounted_ = true;
        const int fd = ::open((path_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        char block[4096] = {};
        while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
        }
        if (fd >= 0) ::close(fd);
    }
    ~FullDisk() {
        if (mounted_ && ::umount(path_.c_str()) != 0) ::umount2(path_.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Empty when the disk is there.
    const std::string& skipReason() const { return reason_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace app_test
