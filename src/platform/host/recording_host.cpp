/*
 * Imitates a host with a counter that issues handles and a set of those still open. Lookups and
 * calls check that set, so a released handle throws just as an unknown class or field does.
 * ScopedRecordingHost puts such a host in place as the process's bridge and restores the former
 * one at the end of its scope.
 */
#include "platform/host/recording_host.h"

namespace engine::host {

HostHandle RecordingHost::findClass(std::string_view name) {
    if (name != kPlayerClass) throw HostError("no class " + std::string(name));
    // Numbers start at 1 and are not reused, so 0 stays free for "none" and a released handle does
    // not become valid again.
    playerClass_ = next_++;
    open_.insert(playerClass_);
    return playerClass_;
}

HostHandle RecordingHost::getStaticObject(HostHandle cls, std::string_view field) {
    if (!open_.count(cls) || field != kCurrentActivity)
        throw HostError("no static field " + std::string(field));
    HostHandle h = next_++;
    open_.insert(h);
    return h;
}

std::optional<std::string> RecordingHost::getStaticText(HostHandle object, std::string_view field) {
    if (!open_.count(object) || field != "platformName")
        throw HostError("no static field " + std::string(field));
    // Comes after the checks, so a read that throws leaves no entry, unlike a failed call().
    fieldReads.emplace_back(field);
    return platformName;
}

void RecordingHost::call(HostHandle object, std::string_view method,
                         std::span<const std::string> args) {
    calls.push_back({std::string(method), std::vector<std::string>(args.begin(), args.end())});
    if (!open_.count(object)) throw HostError("stale handle");
    if (failingMethods.count(std::string(method)))
        throw HostError("host failed in " + std::string(method));
}

// Erasing an absent handle does nothing, which covers 0 and a repeated release.
void RecordingHost::release(HostHandle handle) { open_.erase(handle); }

std::vector<std::string> RecordingHost::methods() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.method);
    return out;
}

ScopedRecordingHost::ScopedRecordingHost()
    : host_(std::make_shared<RecordingHost>()), previous_(bridge()) {
    setBridge(host_);
}

ScopedRecordingHost::~ScopedRecordingHost() {
    setBridge(previous_);
    // The queue is process-wide as well; entries left here would be delivered in the next test's
    // first frame.
    clearPending();
}

}  // namespace engine::host
