#include "platform/core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace engine {
namespace {

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

template <class Buffer>
FileRead readInto(const std::filesystem::path& file, std::size_t maxBytes, Buffer& bytes,
                  std::string& error) {
    bytes.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            error = file.string() + ": no such file";
            return FileRead::Missing;
        }
        error = file.string() + ": cannot be read (" + errnoText(err) + ")";
        return FileRead::Unreadable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = file.string() + ": not a regular file";
        return FileRead::NotRegular;
    }
    const auto tooLarge = [&] {
        ::close(fd);
        bytes.clear();
        error = file.string() + ": larger than " + std::to_string(maxBytes) + " bytes";
        return FileRead::TooLarge;
    };
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge();
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t have = 0;
    for (;;) {
        // One byte of room past the stated size shows a file that grew while it was read.
        if (have == bytes.size()) {
            if (bytes.size() > maxBytes) return tooLarge();
            bytes.resize(std::min(maxBytes + 1, bytes.size() + 65536));
        }
        const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got > 0) {
            have += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            const int err = errno;
            ::close(fd);
            bytes.clear();
            error = file.string() + ": cannot be read (" + errnoText(err) + ")";
            return FileRead::Unreadable;
        }
    }
    ::close(fd);
    if (have > maxBytes) return FileRead::TooLarge;  // not reached: caught above
    bytes.resize(have);
    return FileRead::Ok;
}

}  // namespace

bool writeFileWhole(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
    const std::string name = file.string();
    // Non-blocking: opening a FIFO that no one reads fails at once (ENXIO) instead of waiting.
    const int fd = ::open(file.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) {
        const int err = errno;
        error = "cannot write " + name + ": " +
                (err == ENXIO ? std::string("nothing reads from it (a pipe without a reader)")
                              : errnoText(err));
        return false;
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    int err = 0;
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            err = put < 0 ? errno : EIO;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0) return true;
    error = "cannot write " + name + ": " +
            (err == EAGAIN ? std::string("its reader does not take it all (a full pipe)")
                           : errnoText(err));
    // A short file would pass for a whole one; a device (/dev/full) is left alone.
    if (regular && ::unlink(file.c_str()) == 0) error += " (the part written was removed)";
    return false;
}

FileRead readFileBounded(const std::filesystem::path& file, std::size_t maxBytes,
                         std::string& bytes, std::string& error) {
    return readInto(file, maxBytes, bytes, error);
}

FileRead readFileBounded(const std::filesystem::path& file, std::size_t maxBytes,
                         std::vector<unsigned char>& bytes, std::string& error) {
    return readInto(file, maxBytes, bytes, error);
}

}  // namespace engine
