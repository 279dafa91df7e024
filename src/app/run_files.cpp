#include "app/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/file_io.h"

namespace app {
namespace {

std::string reason(int err) { return std::strerror(err); }

// Closes on every path; the descriptor is the caller's until then.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // The close's own verdict (a delayed write error surfaces here); 0 or an errno value.
    int close() {
        const int r = ::close(fd);
        fd = -1;
        return r == 0 ? 0 : errno;
    }
};

}  // namespace

bool readInputFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& text,
                   std::string& error) {
    const std::string name = file.string();
    // Checked before opening: opening a pipe with no writer would wait for one.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        error = name + ": " + reason(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = name + " is a folder, not a file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = name + " is not a regular file (a device or a pipe may never end)";
        return false;
    }
    Fd in{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
    if (in.fd < 0) {
        error = "cannot read " + name + ": " + reason(errno);
        return false;
    }
    text.clear();
    char buffer[1 << 14];
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = "cannot read " + name + ": " + reason(errno);
            return false;
        }
        if (got == 0) return true;
        if (text.size() + static_cast<std::size_t>(got) > maxBytes) {
            error = name + " is larger than " + std::to_string(maxBytes) + " bytes";
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

bool writeOutputFile(const std::filesystem::path& file, std::string_view text, std::string& error) {
    return engine::writeFileWhole(file, text, error);
}

}  // namespace app
