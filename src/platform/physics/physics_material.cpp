/*
 * Merges one surface property of two touching materials into a single value, and reads the mode
 * for doing so from scene data by name or number.
 */
#include "platform/physics/physics_material.h"

#include <algorithm>
#include <string>

namespace engine {

float combine(float a, Combine modeA, float b, Combine modeB) {
    // The enum values run in order of precedence, so max picks the winner: Average against
    // Multiply gives Multiply, and 0.5 with 0.4 becomes 0.2.
    switch (std::max(modeA, modeB)) {
        case Combine::Average:
            return (a + b) * 0.5f;
        case Combine::Minimum:
            return std::min(a, b);
        case Combine::Multiply:
            return a * b;
        case Combine::Maximum:
            return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

FieldResult FieldCodec<Combine, void>::read(const Json& j, Combine& out, LoadContext&) {
    static constexpr const char* kNames[] = {"Average", "Minimum", "Multiply", "Maximum"};
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        // The names stand in enum order, so the index is the value: "Minimum" is 1.
        for (int i = 0; i < 4; ++i)
            if (name == kNames[i]) {
                out = static_cast<Combine>(i);
                return {};
            }
        return FieldError{"", "unknown combine mode \"" + name +
                                  "\" (expected Average, Minimum, Multiply or Maximum)"};
    }
    if (j.is_number_integer()) {
        const auto v = j.get<long long>();
        if (v < 0 || v > 3) return FieldError{"", "combine mode out of range (0 to 3)"};
        out = static_cast<Combine>(v);
        return {};
    }
    return fieldTypeError("a combine mode name or number", j);
}

}  // namespace engine
