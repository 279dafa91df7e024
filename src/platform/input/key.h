// Keyboard keys the game and the scripts name. Escape is the back key (Android's back button maps
// to it too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// clang-format off
enum class Key : std::uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Escape, Space, Return, Tab, Backspace,
    Left, Right, Up, Down,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt,
    Count  // not a key: the number of keys
};
// clang-format on

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);
// The back key: leaves a dialog or goes to the previous screen.
inline constexpr Key kBackKey = Key::Escape;

// The key's name as scripts and recordings write it: "A", "7", "Escape", "LeftShift", "F10".
std::string_view keyName(Key key);
// The key of that name, ignoring ASCII case ("escape" is Escape); nullopt for an unknown name.
std::optional<Key> keyFromName(std::string_view name);

}  // namespace engine
