// The texts a player sees, in the language of their choice. Texts are keyed by the game's own
// Chinese text (or an id); a catalogue per language (assets/lang/<code>.json) maps each key to
// what that language shows. A key no catalogue knows is shown as it stands, so numbers, names and
// texts made at run time pass through.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// The current language's text for a key; the key itself when the catalogue lacks it.
const std::string& tr(std::string_view key);
// Marks a key that code puts into a Text as it stands: the Text shows it translated, and the
// catalogue check (tools/lang/catalogue.py) finds it here.
constexpr const char* trKey(const char* key) { return key; }
// A template key with {0}, {1}, ... replaced by `args` after translating the template
// ("第{0}关" with {"3"} reads "Level 3" in English).
std::string trFormat(std::string_view key, std::initializer_list<std::string_view> args);

// Loads the catalogue of `code` ("zh", "en") from `folder` and makes it current. On failure the
// current catalogue stays, `error` says why, and false comes back.
bool useLanguage(const std::filesystem::path& folder, std::string_view code,
                 std::string* error = nullptr);
// The code of the current catalogue ("zh" until another is loaded).
const std::string& currentLanguage();
// Counts catalogue switches, so that cached texts know when to redo themselves.
unsigned languageGeneration();

// The player's system language as a catalogue code: "zh" when the locale (LC_ALL, LC_MESSAGES,
// LANG, the first one set; the browser's navigator.language) is Chinese, else "en".
std::string systemLanguage();
// The same choice from a locale name ("zh_CN.UTF-8", "zh-TW", "en_GB", "C").
std::string languageOfLocale(std::string_view locale);

}  // namespace engine
