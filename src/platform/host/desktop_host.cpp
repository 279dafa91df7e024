#include "platform/host/desktop_host.h"

#include <imgui.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/core/runtime.h"

namespace engine::host {
namespace {

constexpr HostHandle kClassHandle = 1;
constexpr HostHandle kActivityHandle = 2;

bool fullWindow(DesktopHost::CardKind k) {
    using K = DesktopHost::CardKind;
    return k == K::OpeningScreen || k == K::Interstitial || k == K::Quit || k == K::Video;
}

const char* cardTitle(DesktopHost::CardKind k) {
    using K = DesktopHost::CardKind;
    switch (k) {
        case K::OpeningScreen:
            return "Opening-screen advertisement";
        case K::Interstitial:
            return "Interstitial advertisement";
        case K::Quit:
            return "Advertisement before quitting";
        case K::Native:
            return "Native advertisement";
        case K::MoreGames:
            return "More games";
        case K::Privacy:
            return "Privacy policy";
        case K::Video:
            return "Rewarded video";
    }
    return "";
}

void quoteInto(std::string& out, std::string_view s) {
    // Arguments come from the game; quoting keeps each call on one line whatever they hold.
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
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
    log_ = std::fopen(options_.logFile.c_str(), "w");
    if (!log_) {
        error =
            "cannot write the host log " + options_.logFile.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool DesktopHost::closeLog(std::string& error) {
    if (log_) {
        const bool closed = std::fclose(log_) == 0;
        if (!closed && logError_.empty())
            logError_ = "cannot write the host log " + options_.logFile.string() + ": " +
                        std::strerror(errno);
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
    writeLog(logLine(method, args));
    using K = CardKind;
    auto show = [&](K kind) { cards_.push_back({kind}); };
    if (method == "ADShowKaiPing") {
        show(K::OpeningScreen);
    } else if (method == "ADShowChaPing") {
        show(K::Interstitial);
    } else if (method == "ADShowQuit") {
        show(K::Quit);
    } else if (method == "ADShowNative" || method == "ADShowNative_IntervalTime" ||
               method == "ADShowNative_IntervalNumber") {
        // One native card at a time: a new request replaces the one shown.
        std::erase_if(cards_, [](const Card& c) { return c.kind == K::Native; });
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
        std::erase_if(cards_, [](const Card& c) { return c.kind == K::Native; });
    } else if (method == "ADShowMobileType") {
        // Nothing to show on a desktop: the request is answered and logged.
    } else if (method == "ADShowReward") {
        if (options_.headless)
            report(options_.autoReward ? "Reward" : "fail: the headless host is set to fail");
        else
            show(K::Video);
    } else {
        throw HostError("the host has no method " + std::string(method));
    }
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
    if (c.kind == CardKind::Video || !fullWindow(c.kind)) return true;
    return c.shownAt >= 0.0 && now - c.shownAt >= options_.closeDelaySeconds;
}

bool DesktopHost::close(CardKind kind, double now) {
    for (auto it = cards_.rbegin(); it != cards_.rend(); ++it) {
        if (it->kind != kind) continue;
        if (!closable(*it, now)) return false;
        if (kind == CardKind::Video) report("fail: the video was closed early");
        cards_.erase(std::next(it).base());
        return true;
    }
    return false;
}

void DesktopHost::drawImGui(Runtime& runtime, Vec2) {
    const double now = runtime.time().unscaledTime;
    tick(now);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing;
    const ImVec4 accent(0.98f, 0.75f, 0.18f, 1.0f);

    if (banner_) {
        const float h = std::max(48.0f, display.y * 0.08f);
        ImGui::SetNextWindowPos(ImVec2(0, display.y - h));
        ImGui::SetNextWindowSize(ImVec2(display.x, h));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.10f, 0.12f, 0.20f, 0.95f));
        ImGui::Begin("##ad_banner", nullptr, flags);
        ImGui::TextColored(accent, "AD");
        ImGui::SameLine();
        ImGui::TextUnformatted("Banner advertisement - desktop stand-in for the host's banner");
        ImGui::SameLine(display.x - 48.0f);
        if (ImGui::Button("x##banner")) banner_ = false;  // the player may always close it
        ImGui::End();
        ImGui::PopStyleColor();
    }

    std::optional<CardKind> closeKind;
    int index = 0;
    for (const Card& c : cards_) {
        const bool full = fullWindow(c.kind);
        const ImVec2 size = full ? display : ImVec2(std::min(420.0f, display.x * 0.9f), 240.0f);
        const ImVec2 pos =
            full ? ImVec2(0, 0) : ImVec2(display.x - size.x - 24.0f, (display.y - size.y) * 0.5f);
        ImGui::SetNextWindowPos(pos);
        ImGui::SetNextWindowSize(size);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, full ? ImVec4(0.06f, 0.07f, 0.12f, 0.97f)
                                                      : ImVec4(0.14f, 0.16f, 0.26f, 0.97f));
        const std::string id = "##ad_card_" + std::to_string(index++);
        ImGui::Begin(id.c_str(), nullptr, flags);
        ImGui::TextColored(accent, "ADVERTISEMENT  (desktop stand-in of the host)");
        ImGui::SetWindowFontScale(full ? 2.2f : 1.4f);
        ImGui::TextUnformatted(cardTitle(c.kind));
        ImGui::SetWindowFontScale(1.0f);
        ImGui::Separator();
        if (c.kind == CardKind::Video) {
            ImGui::TextUnformatted("Watch to the end to earn the reward.");
            ImGui::ProgressBar(c.progress, ImVec2(size.x - 40.0f, 36.0f));
            const float left = std::max(0.0f, options_.videoSeconds * (1.0f - c.progress));
            ImGui::Text("%.1f s left", static_cast<double>(left));
            if (ImGui::Button("Close (no reward)", ImVec2(260, 48))) closeKind = c.kind;
        } else if (full) {
            const double wait =
                options_.closeDelaySeconds - (c.shownAt < 0 ? 0.0 : now - c.shownAt);
            if (wait > 0.0) {
                ImGui::Text("You can close this in %d s", static_cast<int>(std::ceil(wait)));
            } else if (ImGui::Button("Close", ImVec2(200, 48))) {
                closeKind = c.kind;
            }
        } else {
            ImGui::TextWrapped(
                c.kind == CardKind::Privacy
                    ? "The desktop build collects nothing and shows no real advertisements."
                    : "Sponsored content would appear here.");
            if (ImGui::Button("Close")) closeKind = c.kind;
        }
        ImGui::End();
        ImGui::PopStyleColor();
    }
    if (closeKind) close(*closeKind, now);
}

}  // namespace engine::host
