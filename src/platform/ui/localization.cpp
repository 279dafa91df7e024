#include "platform/ui/localization.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

namespace engine {
namespace {

struct Catalogue {
    std::string code = "zh";
    std::unordered_map<std::string, std::string> texts;
    unsigned generation = 0;
};

Catalogue& current() {
    static Catalogue c;
    return c;
}

}  // namespace

const std::string& tr(std::string_view key) {
    static thread_local std::string passThrough;
    const Catalogue& c = current();
    if (auto it = c.texts.find(std::string(key)); it != c.texts.end()) return it->second;
    passThrough.assign(key);
    return passThrough;
}

std::string trFormat(std::string_view key, std::initializer_list<std::string_view> args) {
    std::string out = tr(key);
    std::size_t i = 0;
    for (std::string_view a : args) {
        const std::string mark = "{" + std::to_string(i++) + "}";
        for (std::size_t at = out.find(mark); at != std::string::npos;
             at = out.find(mark, at + a.size()))
            out.replace(at, mark.size(), a);
    }
    return out;
}

bool useLanguage(const std::filesystem::path& folder, std::string_view code, std::string* error) {
    const std::filesystem::path file = folder / (std::string(code) + ".json");
    std::ifstream in(file);
    if (!in) {
        if (error) *error = "cannot read " + file.string();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object()) {
        if (error) *error = file.string() + " is not a JSON object";
        return false;
    }
    Catalogue next;
    next.code = std::string(code);
    for (const auto& [k, v] : j.items()) {
        if (!v.is_string()) {
            if (error) *error = file.string() + ": the text of \"" + k + "\" is not a string";
            return false;
        }
        next.texts.emplace(k, v.get<std::string>());
    }
    next.generation = current().generation + 1;
    current() = std::move(next);
    return true;
}

const std::string& currentLanguage() { return current().code; }
unsigned languageGeneration() { return current().generation; }

}  // namespace engine
