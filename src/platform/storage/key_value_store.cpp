#include "platform/storage/key_value_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace engine {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Held (flock) by the store that may write the file ("prefs.lock" for "prefs.json"); never
// removed, so every copy of the game always locks the same file.
fs::path lockFileOf(const fs::path& file) { return fs::path(file).replace_extension(".lock"); }
// A save is a few hundred bytes; anything this big is not one, and reading it whole could exhaust
// memory (a huge sparse file, say).
constexpr std::size_t kMaxBytes = std::size_t{4} << 20;
// The parser copes with any depth, but printing or walking a value recurses, so a document that
// nests deeper than this is refused before it is parsed. A save nests one level.
constexpr int kMaxDepth = 100;
// Temp files are "<file>.tmp-<pid>-<n>"; anything starting with this is a crash leftover.
constexpr std::string_view kTempInfix = ".tmp-";

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

struct ReadResult {
    enum class Kind { Missing, Ok, NotRegular, TooLarge, Unreadable };
    Kind kind = Kind::Missing;
    std::string bytes;
    std::string reason;
};

ReadResult readFile(const fs::path& path) {
    ReadResult result;
    // Non-blocking, so a FIFO (or a device) put where the save belongs cannot hang the start;
    // it is turned away by the regular-file check below without being read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR: the folder itself is a file, so there is no save yet either.
        if (errno != ENOENT && errno != ENOTDIR) {
            result.kind = ReadResult::Kind::Unreadable;
            result.reason = errnoText(errno);
        }
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.kind = ReadResult::Kind::NotRegular;
        return result;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxBytes) {
        ::close(fd);
        result.kind = ReadResult::Kind::TooLarge;
        result.reason = std::to_string(info.st_size) + " bytes";
        return result;
    }
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            result.bytes.append(chunk, static_cast<std::size_t>(got));
            if (result.bytes.size() > kMaxBytes) {  // grew while being read
                result.kind = ReadResult::Kind::TooLarge;
                result.reason = "over " + std::to_string(kMaxBytes) + " bytes";
                break;
            }
        } else if (got == 0) {
            result.kind = ReadResult::Kind::Ok;
            break;
        } else if (errno != EINTR) {
            result.kind = ReadResult::Kind::Unreadable;
            result.reason = errnoText(errno);
            break;
        }
    }
    ::close(fd);
    return result;
}

// True when brackets (outside strings) nest deeper than `limit`.
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Makes renames and creations inside `dir` durable. Returns 0 or an errno value.
int syncFolder(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    // Some filesystems cannot sync a folder at all (EINVAL); there is nothing more to do there.
    if (::fsync(fd) != 0 && errno != EINVAL) err = errno;
    ::close(fd);
    return err;
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string shortDump(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Empty when `value` is a 32-bit whole number (then in `out`); otherwise why it is not.
std::string readInteger(const Json& value, int& out) {
    if (value.is_number_integer()) {
        const bool inRange = value.is_number_unsigned() ? value.get<std::uint64_t>() <= INT_MAX
                                                        : value.get<std::int64_t>() >= INT_MIN &&
                                                              value.get<std::int64_t>() <= INT_MAX;
        if (!inRange) return "is outside the 32-bit range";
        out = static_cast<int>(value.get<std::int64_t>());
        return {};
    }
    if (value.is_number_float()) {
        // Other tools may write 5 as 5.0; that is still the whole number 5.
        const double number = value.get<double>();
        if (number != std::trunc(number)) return "is not a whole number";
        if (!(number >= INT_MIN && number <= INT_MAX)) return "is outside the 32-bit range";
        out = static_cast<int>(number);
        return {};
    }
    return std::string("is not a number (it is ") + value.type_name() + ")";
}

std::atomic<unsigned> gTempCounter{0};

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path folder, std::string fileName)
    : folder_(std::move(folder)), file_(folder_ / fileName) {
    try {
        lock_ = lockFolder();
        // Another copy's temp file may be its save in progress.
        if (lock_ != Lock::HeldElsewhere) removeLeftoverTemps();
        load();
    } catch (const std::exception& e) {
        values_.clear();
        unread_.clear();
        // Whatever is on disk was not understood, so it must survive the next save.
        std::error_code ec;
        damagedInPlace_ = foundAtLoad_ = fs::exists(fs::symlink_status(file_, ec));
        log::reportError("storage: cannot load " + file_.string() + ": " + e.what() +
                         "; starting with defaults");
    }
}

KeyValueStore::~KeyValueStore() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool KeyValueStore::has(std::string_view key) const { return values_.find(key) != values_.end(); }

int KeyValueStore::get(std::string_view key, int fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void KeyValueStore::set(std::string_view key, int value) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = value;
        if (!setSinceLoad_.contains(key)) setSinceLoad_.emplace(key);
        return;
    }
    // Checked here rather than at save(), so one bad key cannot block saving everything else.
    try {
        (void)Json(std::string(key)).dump();
    } catch (const Json::exception&) {
        log::reportError("storage: ignoring a key that is not valid UTF-8 (for " + file_.string() +
                         ")");
        return;
    }
    values_.emplace(key, value);
    setSinceLoad_.emplace(key);
}

void KeyValueStore::deleteAll() {
    values_.clear();
    unread_.clear();
}

const std::filesystem::path& KeyValueStore::file() const { return file_; }

KeyValueStore::Lock KeyValueStore::lockFolder() {
    const fs::path path = lockFileOf(file_);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    int err = errno;
    // A folder the player may not write to can still hold a lock file that is there already.
    if (fd < 0 && (err == EACCES || err == EROFS)) {
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT) err = errno;
    }
    if (fd < 0) {
        // No folder yet (or none that can take the lock file): tried again at the first save,
        // which reports what stops it.
        if (err == ENOENT || err == ENOTDIR || err == EACCES || err == EROFS) return Lock::None;
        log::reportError("storage: cannot lock " + folder_.string() + " (" + errnoText(err) +
                         "); another copy of the game using it would not be noticed");
        return Lock::Unavailable;
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        lockFd_ = fd;
        return Lock::Held;
    }
    err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
        // Both copies saving would each overwrite the other's progress with their own.
        log::reportError("storage: another copy of the game is using " + folder_.string() +
                         "; this one will not save, so its progress lasts only until it quits");
        return Lock::HeldElsewhere;
    }
    log::reportError("storage: cannot lock " + folder_.string() + " (" + errnoText(err) +
                     "); another copy of the game using it would not be noticed");
    return Lock::Unavailable;
}

void KeyValueStore::removeLeftoverTemps() const {
    const std::string prefix = file_.filename().string() + std::string(kTempInfix);
    std::error_code ec;
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with(prefix)) leftovers.push_back(it->path());
    }
    for (const fs::path& path : leftovers) {
        if (!fs::remove(path, ec) && ec) {
            log::reportError("storage: cannot remove leftover " + path.string() + ": " +
                             ec.message());
        }
    }
}

void KeyValueStore::load() {
    ReadResult read = readFile(file_);
    foundAtLoad_ = read.kind != ReadResult::Kind::Missing;
    switch (read.kind) {
        case ReadResult::Kind::Missing:
            return;
        case ReadResult::Kind::NotRegular:
            // Not ours to move; save() replaces it (or, for a folder, fails and says so).
            log::reportError("storage: cannot read " + file_.string() +
                             ": not a regular file; starting with defaults");
            return;
        case ReadResult::Kind::TooLarge:
            setAside("is too large to be a save (" + read.reason + ")");
            return;
        case ReadResult::Kind::Unreadable:
            setAside("cannot be read (" + read.reason + ")");
            return;
        case ReadResult::Kind::Ok:
            break;
    }
    if (nestsDeeperThan(read.bytes, kMaxDepth)) {
        setAside("nests deeper than " + std::to_string(kMaxDepth) + " levels");
        return;
    }
    Json doc;
    try {
        doc = Json::parse(read.bytes);
    } catch (const Json::parse_error& e) {
        setAside("is not valid JSON (at byte " + std::to_string(e.byte) + ": " + e.what() + ")");
        return;
    } catch (const Json::exception& e) {  // a number too large for a double, say
        setAside(std::string("is not valid JSON (") + e.what() + ")");
        return;
    }
    if (!doc.is_object()) {
        setAside(std::string("is not a JSON object (it is ") + doc.type_name() + ")");
        return;
    }
    // One odd entry costs only itself: it reads as missing, so its user falls back to its
    // default, and it is written back unchanged, so a save never drops what it did not read.
    for (const auto& [key, value] : doc.items()) {
        int number = 0;
        if (std::string problem = readInteger(value, number); !problem.empty()) {
            log::reportError("storage: " + file_.string() + ": " + shortDump(Json(key)) + " " +
                             problem + ": " + shortDump(value) +
                             "; it reads as unset and is kept as it is until a new value is saved");
            unread_.emplace(key, value.dump());
            continue;
        }
        values_.emplace(key, number);
    }
}

bool KeyValueStore::setAside(const std::string& reason) {
    if (lock_ == Lock::HeldElsewhere) {
        log::reportError("storage: " + file_.string() + " " + reason +
                         "; another copy of the game is using the folder, so it is left where it "
                         "is; starting with defaults");
        return false;
    }
    const std::string base = file_.string() + ".damaged-" + timestamp();
    fs::path target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) {
        target = base + "-" + std::to_string(n);
    }
    if (::rename(file_.c_str(), target.c_str()) != 0) {
        const int err = errno;
        damagedInPlace_ = true;
        log::reportError("storage: " + file_.string() + " " + reason +
                         "; cannot move it aside to " + target.string() + " (" + errnoText(err) +
                         "), so it is kept and will not be overwritten; starting with defaults");
        return false;
    }
    damagedInPlace_ = false;
    log::reportError("storage: " + file_.string() + " " + reason + "; moved it aside to " +
                     target.string() + "; starting with defaults");
    return true;
}

namespace {

// Creates the folder and any missing parents, each recorded in its own parent so that a crash
// cannot lose them; the reason when it cannot.
std::optional<std::string> createFolders(const fs::path& folder, int& errOut) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = folder; !p.empty() && !fs::exists(fs::status(p, ec)); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    if (missing.empty()) return std::nullopt;
    fs::create_directories(folder, ec);
    if (ec) {
        errOut = ec.value();
        return "cannot create folder " + folder.string() + ": " + ec.message();
    }
    for (const fs::path& dir : missing)
        if (const int err = syncFolder(dir.parent_path()); err != 0) {
            errOut = err;
            return "cannot flush folder " + dir.parent_path().string() + ": " + errnoText(err);
        }
    return std::nullopt;
}

// Writes `text` to a fresh temporary file beside `file`, flushes it and renames it over `file`,
// then flushes the folder: a crash leaves the old file or the new one, never a part. The reason
// when it cannot (the temporary file is removed), its errno in `errOut`.
std::optional<std::string> replaceFile(const fs::path& file, const fs::path& folder,
                                       const std::string& text, int& errOut) {
    const fs::path temp = file.string() + std::string(kTempInfix) + std::to_string(::getpid()) +
                          "-" + std::to_string(gTempCounter++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        errOut = errno;
        return "cannot create " + temp.string() + ": " + errnoText(errOut);
    }
    const auto abandon = [&](const std::string& what, int err, bool open) {
        errOut = err;
        if (open) ::close(fd);
        ::unlink(temp.c_str());
        return what + " " + temp.string() + ": " + errnoText(err);
    };
    if (!writeAll(fd, text)) return abandon("cannot write", errno, true);
    if (::fsync(fd) != 0) return abandon("cannot flush", errno, true);
    if (::close(fd) != 0) return abandon("cannot close", errno, false);
    if (::rename(temp.c_str(), file.c_str()) != 0)
        return abandon("cannot rename over the file from", errno, false);
    if (const int err = syncFolder(folder); err != 0) {
        errOut = err;
        return "written, but cannot flush folder " + folder.string() + ": " + errnoText(err);
    }
    return std::nullopt;
}

KeyValueStore::SaveFailure failureOf(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return KeyValueStore::SaveFailure::DiskFull;
        case EROFS:
        case EACCES:
        case EPERM:
        case ENOTDIR:  // the data folder is a file
        case EEXIST:
        case EISDIR:
            return KeyValueStore::SaveFailure::NotWritable;
        default:
            return KeyValueStore::SaveFailure::Other;
    }
}

}  // namespace

bool KeyValueStore::lockForFirstSave() {
    if (lock_ != Lock::None) return lock_ != Lock::HeldElsewhere;  // locked (or not) at load
    lock_ = lockFolder();
    if (lock_ == Lock::HeldElsewhere) return false;
    std::error_code ec;
    if (lock_ == Lock::Held && !foundAtLoad_ && fs::exists(fs::symlink_status(file_, ec))) {
        // Another copy started on the same empty folder and saved first; replacing its file with
        // what this one has would lose that progress.
        ::close(lockFd_);
        lockFd_ = -1;
        lock_ = Lock::HeldElsewhere;
        log::reportError("storage: another copy of the game saved in " + folder_.string() +
                         " after this one started; this one will not save, so its progress "
                         "lasts only until it quits");
        return false;
    }
    return true;
}

std::string KeyValueStore::compose() {
    const auto render = [this] {
        Json doc = Json::object();
        for (const auto& [key, text] : unread_) doc[key] = Json::parse(text);
        for (const auto& [key, value] : values_) doc[key] = value;
        // Compact: what is written must stay within what is read back.
        return doc.dump() + "\n";
    };
    std::string text = render();
    if (text.size() <= kMaxBytes) return text;
    // Entries the game has not set in this run are none of its own: they go first, so the save
    // stays one that the next start reads.
    const std::size_t before = unread_.size() + values_.size();
    unread_.clear();
    std::erase_if(values_,
                  [this](const auto& entry) { return !setSinceLoad_.contains(entry.first); });
    const std::size_t dropped = before - unread_.size() - values_.size();
    text = render();
    log::reportError("storage: " + file_.string() + " would be larger than " +
                     std::to_string(kMaxBytes) + " bytes; dropped " + std::to_string(dropped) +
                     " entries the game does not use");
    if (text.size() > kMaxBytes)
        throw std::length_error("the save would be " + std::to_string(text.size()) +
                                " bytes, over the " + std::to_string(kMaxBytes) +
                                " the game reads back");
    return text;
}

bool KeyValueStore::save() {
    const auto fail = [this](const std::string& what, SaveFailure why) {
        lastFailure_ = why;
        ++failedSaves_;
        log::reportError("storage: cannot save " + file_.string() + ": " + what);
        if (onFailure_) onFailure_(why);
        return false;
    };
    if (lock_ == Lock::HeldElsewhere) {
        // Reported on the terminal when it was found; the player hears of it at the first save.
        lastFailure_ = SaveFailure::HeldElsewhere;
        ++failedSaves_;
        if (onFailure_) onFailure_(lastFailure_);
        return false;
    }
    try {
        if (damagedInPlace_ && !setAside("could not be read earlier"))
            return fail("the unreadable file there could not be moved aside",
                        SaveFailure::NotWritable);

        const std::string text = compose();
        int err = 0;
        if (auto why = createFolders(folder_, err)) return fail(*why, failureOf(err));
        if (!lockForFirstSave()) {
            lastFailure_ = SaveFailure::HeldElsewhere;
            ++failedSaves_;
            if (onFailure_) onFailure_(lastFailure_);
            return false;
        }
        if (auto why = replaceFile(file_, folder_, text, err)) return fail(*why, failureOf(err));
        lastFailure_ = SaveFailure::None;
        return true;
    } catch (const std::exception& e) {
        return fail(e.what(), SaveFailure::Other);
    }
}

}  // namespace engine
