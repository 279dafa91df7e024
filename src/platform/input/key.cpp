#include "platform/input/key.h"

#include <array>

namespace engine {

namespace {

// In the order of the enum; a static_assert below keeps the two in step.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "A",         "B",         "C",          "D",        "E",         "F",       "G",      "H",
    "I",         "J",         "K",          "L",        "M",         "N",       "O",      "P",
    "Q",         "R",         "S",          "T",        "U",         "V",       "W",      "X",
    "Y",         "Z",         "0",          "1",        "2",         "3",       "4",      "5",
    "6",         "7",         "8",          "9",        "Escape",    "Space",   "Return", "Tab",
    "Backspace", "Left",      "Right",      "Up",       "Down",      "F1",      "F2",     "F3",
    "F4",        "F5",        "F6",         "F7",       "F8",        "F9",      "F10",    "F11",
    "F12",       "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt",
};
static_assert(kNames.back() == "LeftAlt", "key names out of step with the Key enum");

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

std::string_view keyName(Key key) {
    auto i = static_cast<std::size_t>(key);
    return i < kKeyCount ? kNames[i] : std::string_view{};
}

std::optional<Key> keyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKeyCount; ++i)
        if (equalsIgnoringCase(kNames[i], name)) return static_cast<Key>(i);
    return std::nullopt;
}

}  // namespace engine
