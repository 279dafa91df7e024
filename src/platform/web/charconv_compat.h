// Floating-point std::from_chars / std::to_chars for the browser toolchain, whose libc++ 14 has
// only the integer ones. Forced into every file of the web build (see CMakeLists.txt), so the
// shared code reads the same everywhere; a library that has them never sees this file.
#pragma once

#include <charconv>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace std {
namespace tt_compat {

template <class T>
from_chars_result parseFloat(const char* first, const char* last, T& value) {
    // As from_chars: no leading space or plus sign, no hexadecimal digits.
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' ||
                       *p == 'I' || *p == 'n' || *p == 'N'))
        return {first, errc::invalid_argument};
    if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        value = T(0);
        return {p + 1, errc{}};
    }
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const long double v = std::strtold(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE || (std::isfinite(v) && std::fabs(v) > std::numeric_limits<T>::max()))
        return {stop, errc::result_out_of_range};
    value = static_cast<T>(v);
    return {stop, errc{}};
}

template <class T>
to_chars_result printFloat(char* first, char* last, T value) {
    // The shortest text that reads back as the same value.
    char buffer[64];
    int n = 0;
    for (int precision = 1; precision <= 17; ++precision) {
        n = std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
        if (static_cast<T>(std::strtod(buffer, nullptr)) == value || !std::isfinite(value)) break;
    }
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    for (int i = 0; i < n; ++i) first[i] = buffer[i];
    return {first + n, errc{}};
}

}  // namespace tt_compat

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return tt_compat::parseFloat(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return tt_compat::parseFloat(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return tt_compat::printFloat(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return tt_compat::printFloat(first, last, value);
}

}  // namespace std
#endif
