// A host for tests: answers the player class, its activity and the "platformName" field, and
// keeps every method call in order. It can stand for a host without that field, or fail.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host_bridge.h"

namespace engine::host {

struct HostCall {
    std::string method;
    std::vector<std::string> args;
    bool operator==(const HostCall&) const = default;
};

class RecordingHost : public HostBridge {
  public:
    // The activity class's static "platformName"; nullopt: the field holds no text.
    std::optional<std::string> platformName;
    // Every call() in order, also those that failed.
    std::vector<HostCall> calls;
    // Methods whose call throws, as a host error would.
    std::set<std::string> failingMethods;
    // Reads of static text fields, in order.
    std::vector<std::string> fieldReads;

    HostHandle findClass(std::string_view name) override;
    HostHandle getStaticObject(HostHandle cls, std::string_view field) override;
    std::optional<std::string> getStaticText(HostHandle object, std::string_view field) override;
    void call(HostHandle object, std::string_view method,
              std::span<const std::string> args) override;
    void release(HostHandle handle) override;

    // Handles handed out and not yet released.
    int openHandles() const { return static_cast<int>(open_.size()); }
    // The method names called, in order.
    std::vector<std::string> methods() const;

  private:
    HostHandle next_ = 1;
    std::set<HostHandle> open_;
    HostHandle playerClass_ = 0;
};

// Installs a recording host as the process's bridge for a scope, then restores the previous one.
class ScopedRecordingHost {
  public:
    ScopedRecordingHost();
    ~ScopedRecordingHost();
    ScopedRecordingHost(const ScopedRecordingHost&) = delete;
    ScopedRecordingHost& operator=(const ScopedRecordingHost&) = delete;
    RecordingHost& operator*() const { return *host_; }
    RecordingHost* operator->() const { return host_.get(); }

  private:
    std::shared_ptr<RecordingHost> host_;
    std::shared_ptr<HostBridge> previous_;
};

}  // namespace engine::host
