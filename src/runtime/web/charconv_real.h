#pragma once
// The C++ library of the browser toolchain reads and writes whole numbers
// with std::from_chars and std::to_chars, but not reals. This gives it both,
// with the desktop library's answers, so that a replay reads every position
// and a save writes every number as the desktop does:
// - reading: the same grammar (an optional '-', decimal digits with an
//   optional point and exponent, or inf / nan; no blanks, no '+'), the
//   correctly rounded value of the longest text that fits, out of range when
//   it overflows or underflows to zero;
// - writing: the shortest digits that read back to the same double, in plain
//   notation or with an exponent ("1e+20"), whichever is shorter (plain on a
//   tie), or always plain when asked; a whole number in plain notation shows
//   its exact digits.
// Included before every file of the browser build; the desktop's library
// has its own, and the desktop's tests hold this one to it.

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace rt::web {

inline std::from_chars_result fromCharsReal(const char* first, const char* last, double& value) {
    using std::errc, std::string;
    const char* p = first;
    if (p != last && *p == '-') ++p;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    auto word = [&](const char* w) {
        const char* q = p;
        for (; *w; ++w, ++q)
            if (q == last || lower(*q) != *w) return static_cast<const char*>(nullptr);
        return q;
    };
    const char* end = nullptr;
    if (const char* q = word("infinity")) {
        end = q;
    } else if (const char* q2 = word("inf")) {
        end = q2;
    } else if (const char* q3 = word("nan")) {
        end = q3;
        if (end != last && *end == '(') {
            const char* r = end + 1;
            while (r != last && (std::isalnum(static_cast<unsigned char>(*r)) || *r == '_')) ++r;
            if (r != last && *r == ')') end = r + 1;
        }
    } else {
        const char* q = p;
        int digits = 0;
        while (q != last && *q >= '0' && *q <= '9') ++q, ++digits;
        if (q != last && *q == '.') {
            ++q;
            while (q != last && *q >= '0' && *q <= '9') ++q, ++digits;
        }
        if (digits == 0) return {first, errc::invalid_argument};
        end = q;
        if (q != last && (*q == 'e' || *q == 'E')) {
            const char* r = q + 1;
            if (r != last && (*r == '+' || *r == '-')) ++r;
            if (r != last && *r >= '0' && *r <= '9') {
                while (r != last && *r >= '0' && *r <= '9') ++r;
                end = r;
            }
        }
    }
    const string text(first, end);
    errno = 0;
    const double v = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE && (v == 0 || std::isinf(v))) return {end, errc::result_out_of_range};
    value = v;
    return {end, errc()};
}

inline std::to_chars_result toCharsReal(char* first, char* last, double value, bool plain) {
    std::string out;
    if (std::signbit(value)) out += '-';
    const double a = std::fabs(value);
    if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += "inf";
    } else if (a == 0) {
        out += '0';
    } else {
        // The fewest significant digits that read back to the same double.
        char buf[40];
        for (int digits = 1; digits <= 17; ++digits) {
            std::snprintf(buf, sizeof buf, "%.*e", digits - 1, a);
            if (std::strtod(buf, nullptr) == a) break;
        }
        std::string sig;
        const char* p = buf;
        for (; *p != 'e'; ++p)
            if (*p != '.') sig += *p;
        const int exp10 = std::atoi(p + 1);
        while (sig.size() > 1 && sig.back() == '0') sig.pop_back();
        const int n = static_cast<int>(sig.size());
        std::string fixed;
        if (exp10 >= n - 1) {
            // A whole number is written with all its digits, exactly.
            char whole[400];
            std::snprintf(whole, sizeof whole, "%.0f", a);
            fixed = whole;
        } else if (exp10 >= 0) {
            fixed = sig.substr(0, static_cast<std::size_t>(exp10 + 1)) + '.' +
                    sig.substr(static_cast<std::size_t>(exp10 + 1));
        } else {
            fixed = "0." + std::string(static_cast<std::size_t>(-exp10 - 1), '0') + sig;
        }
        std::string sci = sig.substr(0, 1);
        if (n > 1) sci += '.' + sig.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "e%c%02d", exp10 < 0 ? '-' : '+', exp10 < 0 ? -exp10 : exp10);
        sci += e;
        out += plain || fixed.size() <= sci.size() ? fixed : sci;
    }
    if (static_cast<std::size_t>(last - first) < out.size())
        return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

} // namespace rt::web

#ifdef __EMSCRIPTEN__
namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return rt::web::fromCharsReal(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return rt::web::toCharsReal(first, last, value, false);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    return rt::web::toCharsReal(first, last, value, format == chars_format::fixed);
}
} // namespace std
#endif
