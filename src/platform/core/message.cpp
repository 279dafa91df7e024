/*
 * Words the kind of value an argument holds for mismatch errors; the case numbers follow the order
 * of MessageArg's alternatives.
 */
#include "platform/core/message.h"

namespace engine {

const char* messageArgKind(const MessageArg& arg) {
    switch (arg.index()) {
        case 0:
            return "no argument";
        case 1:
            return "an integer";
        case 2:
            return "a number";
        case 3:
            return "a text";
        default:
            return "an object";
    }
}

}  // namespace engine
