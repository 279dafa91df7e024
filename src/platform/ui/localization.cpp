#include "platform/ui/localization.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "platform/core/file_io.h"
#include "platform/core/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's language, as the browser tells it. The body is JavaScript, which the C++ formatter
// would break.
// clang-format off
EM_JS(int, ttBrowserSpeaksChinese, (), {
    const l = (typeof navigator !== "undefined" && navigator.language) || "";
    return /^zh/i.test(l) ? 1 : 0;
});
// clang-format on
#endif

namespace engine {
namespace {

// Looked up by string_view, so that asking for a text allocates nothing.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Catalogue {
    std::string code = "zh";
    // Finding by string_view without building a string needs both the transparent hash and
    // equal_to<>.
    std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> texts;
    unsigned generation = 0;
};

Catalogue& current() {
    static Catalogue c;
    return c;
}

}  // namespace

// A found text stays valid until the next useLanguage, a passed-through key only until the next
// miss on the same thread, so callers copy what they keep.
const std::string& tr(std::string_view key) {
    static thread_local std::string passThrough;
    const Catalogue& c = current();
    if (auto it = c.texts.find(key); it != c.texts.end()) return it->second;
    passThrough.assign(key);
    return passThrough;
}

std::string trFormat(std::string_view key, std::initializer_list<std::string_view> args) {
    std::string out = tr(key);
    std::size_t i = 0;
    for (std::string_view a : args) {
        const std::string mark = "{" + std::to_string(i++) + "}";
        // The search resumes behind the inserted text, so an argument that contains its own mark
        // cannot loop forever. "{0}/{1}" with "3" and "10" becomes "3/{1}", then "3/10".
        for (std::size_t at = out.find(mark); at != std::string::npos;
             at = out.find(mark, at + a.size()))
            out.replace(at, mark.size(), a);
    }
    return out;
}

bool useLanguage(const std::filesystem::path& folder, std::string_view code, std::string* error) {
    const std::filesystem::path file = folder / (std::string(code) + ".json");
    std::string text, why;
    if (readFileBounded(file, file_limits::kCatalogue, text, why) != FileRead::Ok) {
        if (error) *error = "cannot read " + why;
        return false;
    }
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        if (error) *error = file.string() + " is not a JSON object";
        return false;
    }
    Catalogue next;
    next.code = std::string(code);
    // One odd entry costs only itself: its key shows as it stands (as for a key the catalogue
    // lacks), and the terminal says which.
    for (const auto& [k, v] : j.items()) {
        if (!v.is_string()) {
            log::reportError("catalogue " + file.string() + ": the text of \"" + k +
                             "\" is not a string (it is " + v.type_name() + "); shown as its key");
            continue;
        }
        next.texts.emplace(k, v.get<std::string>());
    }
    next.generation = current().generation + 1;
    current() = std::move(next);
    return true;
}

const std::string& currentLanguage() { return current().code; }
unsigned languageGeneration() { return current().generation; }

std::string languageOfLocale(std::string_view locale) {
    return locale.size() >= 2 && (locale[0] == 'z' || locale[0] == 'Z') &&
                   (locale[1] == 'h' || locale[1] == 'H')
               ? "zh"
               : "en";
}

// A variable set to an empty string counts as unset: LC_ALL="" with LANG="zh_CN.UTF-8" gives "zh".
std::string systemLanguage() {
#ifdef __EMSCRIPTEN__
    return ttBrowserSpeaksChinese() ? "zh" : "en";
#else
    // The first of these that is set decides, as for the C library's messages.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return languageOfLocale(v);
    return "en";
#endif
}

}  // namespace engine
