// Things the player must hear of that no screen of the game shows by itself: progress that
// cannot be saved, a scene that did not load. Posted by whoever finds them, shown by the app's
// notice board (a short card over the game); the game keeps playing meanwhile.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class PlayerNotices {
  public:
    struct Notice {
        std::string key;                // a catalogue key, with {0}, {1}, ... for `args`
        std::vector<std::string> args;  // shown as they stand
    };

    // Queues a notice. With a `cause`, only the first notice of that cause in the run is queued
    // (a full disk is told once, not at every coin); false when it was not queued.
    bool post(std::string key, std::vector<std::string> args = {}, std::string_view cause = {}) {
        if (!cause.empty() && !causes_.emplace(cause).second) return false;
        pending_.push_back({std::move(key), std::move(args)});
        ++posted_;
        return true;
    }
    // The notices queued since the last call, oldest first.
    std::vector<Notice> take() { return std::exchange(pending_, {}); }
    // How many have been queued in the run.
    std::size_t posted() const { return posted_; }

  private:
    std::vector<Notice> pending_;
    std::set<std::string, std::less<>> causes_;
    std::size_t posted_ = 0;
};

}  // namespace engine
