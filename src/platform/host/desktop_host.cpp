#include "platform/host/desktop_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/runtime.h"

namespace engine::host {
namespace {

// The handles form a chain: findClass gives the first, getStaticObject accepts only that and gives
// the second, and getStaticText and call accept only the second.
constexpr HostHandle kClassHandle = 1;
constexpr HostHandle kActivityHandle = 2;

void quoteInto(std::string& out, std::string_view s) {
    // Arguments come from the game; quoting keeps each call on one line whatever they hold.
    out += '"';
    // Unsigned, because bytes from 0x80 up could otherwise be negative, pass the c < 0x20 test and
    // index the hex table out of range. As it is, UTF-8 text goes through unchanged.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            // High half first, always two digits: a tab (9) becomes \x09, an escape byte (27)
            // \x1b.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

}  // namespace

DesktopHost::DesktopHost(DesktopHostOptions options) : options_(std::move(options)) {}

DesktopHost::~DesktopHost() {
    if (log_) std::fclose(log_);
}

bool DesktopHost::open(std::string& error) {
    if (options_.logFile.empty()) return true;
    // Opened without waiting: a pipe that nothing reads is refused at once rather than blocking
    // the start, and one that stops taking lines is a write error, reported at the end.
    const int fd = ::open(options_.logFile.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd >= 0) log_ = ::fdopen(fd, "w");
    if (!log_) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        error = "cannot write the host log " + options_.logFile.string() + ": " +
                (err == ENXIO ? std::string("nothing reads from it (a pipe without a reader)")
                              : std::string(std::strerror(err)));
        return false;
    }
    return true;
}

bool DesktopHost::closeLog(std::string& error) {
    if (log_) {
        // Closing can fail too, as buffered data may be written only then. An error already kept
        // from writeLog wins, since it marks where the log really ends.
        const bool closed = std::fclose(log_) == 0;
        if (!closed && logError_.empty())
            logError_ = "cannot write the host log " + options_.logFile.string() + ": " +
                        std::strerror(errno);
        // The stream is gone even when fclose fails, so the pointer is cleared either way; the
        // destructor would otherwise close it twice. A repeated call returns the same result.
        log_ = nullptr;
    }
    if (logError_.empty()) return true;
    error = logError_;
    return false;
}

std::string DesktopHost::logLine(std::string_view method, std::span<const std::string> args) {
    std::string line(method);
    for (const auto& a : args) {
        line += ' ';
        quoteInto(line, a);
    }
    return line;
}

void DesktopHost::writeLog(const std::string& line) {
    // After a failed line the log stops: later lines after a gap would read as a whole record.
    if (!log_ || !logError_.empty()) return;
    // Flushed each line: a run that ends abruptly still leaves every call it made.
    if (std::fputs(line.c_str(), log_) < 0 || std::fputc('\n', log_) == EOF ||
        std::fflush(log_) != 0)
        logError_ = "cannot write the host log " + options_.logFile.string() + ": " +
                    std::strerror(errno) + " (it lacks the calls from then on)";
}

HostHandle DesktopHost::findClass(std::string_view name) {
    if (name != kPlayerClass) throw HostError("no class " + std::string(name));
    return kClassHandle;
}

HostHandle DesktopHost::getStaticObject(HostHandle cls, std::string_view field) {
    if (cls != kClassHandle || field != kCurrentActivity)
        throw HostError("no static field " + std::string(field));
    return kActivityHandle;
}

std::optional<std::string> DesktopHost::getStaticText(HostHandle object, std::string_view field) {
    if (object != kActivityHandle || field != "platformName")
        throw HostError("no static field " + std::string(field));
    writeLog("get " + std::string(field));
    return options_.platformName;
}

void DesktopHost::call(HostHandle object, std::string_view method,
                       std::span<const std::string> args) {
    if (object != kActivityHandle) throw HostError("not the activity");
    // Logged before the name is looked up, so a method the host doesn't know still leaves its line
    // before the throw. A wrong handle leaves none.
    writeLog(logLine(method, args));
    using K = CardKind;
    if (method == "ADShowKaiPing") {
        show(K::OpeningScreen);
    } else if (method == "ADShowChaPing") {
        show(K::Interstitial);
    } else if (method == "ADShowQuit") {
        show(K::Quit);
    } else if (method == "ADShowNative" || method == "ADShowNative_IntervalTime" ||
               method == "ADShowNative_IntervalNumber") {
        // A new request replaces the card shown: it belongs to the panel on top now.
        removeNative();
        show(K::Native);
    } else if (method == "MoreExciting") {
        show(K::MoreGames);
    } else if (method == "YinSiZhengCe") {
        show(K::Privacy);
    } else if (method == "ADShowBanner" || method == "EnableShowBanner") {
        banner_ = true;
    } else if (method == "DisableShowBanner") {
        banner_ = false;
    } else if (method == "DestroyNativeAd") {
        removeNative();
    } else if (method == "ADShowMobileType") {
        // Nothing to show on a desktop: the request is answered and logged.
    } else if (method == "ADShowReward") {
        // Headless, the answer is sent from within this call and no card is made; in a window it
        // comes later, from tick or close.
        if (options_.headless)
            report(options_.autoReward ? "Reward" : "fail: the headless host is set to fail");
        else if (find(K::Video))
            // One video at a time, and every request still gets its answer.
            report("fail: a rewarded video is already playing");
        else
            show(K::Video);
    } else {
        throw HostError("the host has no method " + std::string(method));
    }
}

// The pointer leads into cards_, so it holds only until a card is added or removed.
DesktopHost::Card* DesktopHost::find(CardKind kind) {
    for (Card& c : cards_)
        if (c.kind == kind) return &c;
    return nullptr;
}

void DesktopHost::show(CardKind kind) {
    // One card of each kind: asked again while it is up, it stays as it is (its countdown too).
    if (!find(kind)) cards_.push_back({kind});
}

void DesktopHost::removeNative() {
    std::erase_if(cards_, [](const Card& c) { return c.kind == CardKind::Native; });
}

bool DesktopHost::countsDown(CardKind k) {
    return k == CardKind::OpeningScreen || k == CardKind::Interstitial || k == CardKind::Quit;
}

void DesktopHost::report(const std::string& rewardIndex) {
    sendToScene(options_.callbackObject, "ReceiveRewardFromAndroid", rewardIndex);
}

void DesktopHost::tick(double now) {
    for (auto& c : cards_)
        if (c.shownAt < 0.0) c.shownAt = now;
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (it->kind == CardKind::Video) {
            it->progress = std::clamp(
                static_cast<float>((now - it->shownAt) / options_.videoSeconds), 0.0f, 1.0f);
            if (it->progress >= 1.0f) {
                report("Reward");
                it = cards_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

bool DesktopHost::closable(const Card& c, double now) const {
    if (!countsDown(c.kind)) return true;
    // A card not yet ticked can't be closed; without the first test its -1 would make the wait
    // seem over. With a delay of 3 and a card stamped at 10, closing works from 13 on.
    return c.shownAt >= 0.0 && now - c.shownAt >= options_.closeDelaySeconds;
}

bool DesktopHost::close(CardKind kind, double now) {
    const auto it =
        std::find_if(cards_.begin(), cards_.end(), [&](const Card& c) { return c.kind == kind; });
    if (it == cards_.end() || !closable(*it, now)) return false;
    // Reaching this means the video was unfinished at the last tick, since tick removes a finished
    // one itself.
    if (kind == CardKind::Video) report("fail: the video was closed early");
    cards_.erase(it);
    return true;
}

// The kind is a CardKind as an int, or kBannerControl, which is -1 and so matches no card kind.
// The time must be the unscaled clock that update feeds to tick, or the countdown would compare
// unrelated times.
void DesktopHost::closedByPlayer(Runtime& runtime, int kind) {
    if (kind == kBannerControl)
        banner_ = false;  // the player may always close it
    else
        close(static_cast<CardKind>(kind), runtime.time().unscaledTime);
}

}  // namespace engine::host
