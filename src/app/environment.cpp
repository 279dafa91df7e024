#include "app/environment.h"

#include <cstdlib>

namespace app {

std::optional<std::string> environment(std::string_view name) {
    for (const char* prefix : {"TT_", "TABLETENNIS_"}) {
        const std::string variable = prefix + std::string(name);
        if (const char* value = std::getenv(variable.c_str())) return std::string(value);
    }
    return std::nullopt;
}

}  // namespace app
