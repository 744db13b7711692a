// Strings: the lstr* family, ANSI case mapping and wsprintf.
//
// Case mapping follows the ANSI character set (code page 1252): ASCII
// letters, the accented Latin-1 letters (0xC0..0xDE <-> 0xE0..0xFE, not the
// multiplication and division signs) and the few letters of 0x80..0x9F.
// lstrcmp and lstrcmpi compare character by character (case-folded for
// lstrcmpi), which is what the programs need from them: equality and a
// stable order.
//
// wsprintf keeps the 16-bit rules: %d, %i, %u, %x, %X take a 16-bit value
// (an int argument is cut to its low word: %d of 40000 is -25536, %x of -1
// is ffff); with the 'l' prefix they take 32 bits. %s (null prints
// "(null)"), %c and %% as usual; flags '-' (left align), '0' (zero pad),
// '#' (0x prefix for %x); width; precision (minimum digits, or the most
// characters of a %s). At most 1024 characters are written, as the
// interface promises, plus the terminating zero.
#include <cstdarg>
#include <cstring>
#include <string>

#include <windows.h>

#include "kernel/kernel.h"

namespace {

unsigned char UpperChar(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
        case 0x9A: return 0x8A;
        case 0x9C: return 0x8C;
        case 0x9E: return 0x8E;
        case 0xFF: return 0x9F;
        default: return c;
    }
}

unsigned char LowerChar(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
        case 0x8A: return 0x9A;
        case 0x8C: return 0x9C;
        case 0x8E: return 0x9E;
        case 0x9F: return 0xFF;
        default: return c;
    }
}

LPSTR MapCase(LPSTR s, unsigned char (*map)(unsigned char)) {
    // A "pointer" whose high word is zero carries one character in its low
    // byte; the mapped character comes back the same way.
    if (reinterpret_cast<uintptr_t>(s) <= 0xFFFF) {
        auto c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(s) & 0xFF);
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(map(c)));
    }
    for (char* p = s; *p; ++p) *p = static_cast<char>(map(static_cast<unsigned char>(*p)));
    return s;
}

constexpr size_t kMaxOutput = 1024;

}  // namespace

int lstrlen(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

LPSTR lstrcpy(LPSTR dest, LPCSTR src) {
    if (!dest) return nullptr;
    std::strcpy(dest, src ? src : "");
    return dest;
}

LPSTR lstrcpyn(LPSTR dest, LPCSTR src, int size) {
    if (!dest || size <= 0) return dest;
    int i = 0;
    if (src)
        for (; i < size - 1 && src[i]; ++i) dest[i] = src[i];
    dest[i] = 0;
    return dest;
}

LPSTR lstrcat(LPSTR dest, LPCSTR src) {
    if (!dest) return nullptr;
    std::strcat(dest, src ? src : "");
    return dest;
}

int lstrcmp(LPCSTR a, LPCSTR b) {
    auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++x, ++y) {
        if (*x != *y) return *x < *y ? -1 : 1;
        if (!*x) return 0;
    }
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
    auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++x, ++y) {
        unsigned char cx = LowerChar(*x), cy = LowerChar(*y);
        if (cx != cy) return cx < cy ? -1 : 1;
        if (!cx) return 0;
    }
}

LPSTR AnsiUpper(LPSTR s) { return s ? MapCase(s, UpperChar) : s; }
LPSTR AnsiLower(LPSTR s) { return s ? MapCase(s, LowerChar) : s; }

int wsprintf(LPSTR buffer, LPCSTR format, ...) {
    if (!buffer) return 0;
    std::string out;
    va_list ap;
    va_start(ap, format);
    for (const char* f = format ? format : ""; *f && out.size() < kMaxOutput; ++f) {
        if (*f != '%') {
            out += *f;
            continue;
        }
        const char* start = f++;
        bool left = false, zero = false, alt = false;
        for (;; ++f) {
            if (*f == '-') left = true;
            else if (*f == '0') zero = true;
            else if (*f == '#') alt = true;
            else break;
        }
        int width = 0;
        while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        int precision = -1;
        if (*f == '.') {
            ++f;
            precision = 0;
            while (*f >= '0' && *f <= '9') precision = precision * 10 + (*f++ - '0');
        }
        bool isLong = false;
        if (*f == 'l' || *f == 'L') {
            isLong = true;
            ++f;
        } else if (*f == 'h') {
            ++f;
        }
        std::string field;
        bool numeric = true;
        std::string prefix;
        switch (*f) {
            case 'd':
            case 'i': {
                int v = va_arg(ap, int);
                int32_t n = isLong ? static_cast<int32_t>(v) : static_cast<int16_t>(v);
                uint32_t mag = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
                field = std::to_string(mag);
                if (n < 0) prefix = "-";
                break;
            }
            case 'u': {
                unsigned v = va_arg(ap, unsigned);
                field = std::to_string(isLong ? static_cast<uint32_t>(v) : static_cast<uint16_t>(v));
                break;
            }
            case 'x':
            case 'X': {
                unsigned v = va_arg(ap, unsigned);
                uint32_t n = isLong ? static_cast<uint32_t>(v) : static_cast<uint16_t>(v);
                const char* digits = *f == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
                do {
                    field.insert(field.begin(), digits[n & 0xF]);
                    n >>= 4;
                } while (n);
                if (alt) prefix = *f == 'x' ? "0x" : "0X";
                break;
            }
            case 'c':
                numeric = false;
                field = std::string(1, static_cast<char>(va_arg(ap, int)));
                break;
            case 's': {
                numeric = false;
                const char* s = va_arg(ap, const char*);
                if (!s) s = "(null)";
                field = precision >= 0 ? std::string(s, strnlen(s, static_cast<size_t>(precision)))
                                       : std::string(s);
                break;
            }
            case '%':
                out += '%';
                continue;
            default:
                // Not a conversion: the text stands as written.
                out.append(start, static_cast<size_t>(f - start) + (*f ? 1 : 0));
                if (!*f) --f;
                continue;
        }
        if (numeric && precision >= 0) {
            if (precision == 0 && field == "0") field.clear();
            while (static_cast<int>(field.size()) < precision) field.insert(field.begin(), '0');
        }
        int len = static_cast<int>(prefix.size() + field.size());
        int pad = width > len ? width - len : 0;
        if (left) {
            out += prefix + field + std::string(static_cast<size_t>(pad), ' ');
        } else if (zero && numeric && precision < 0) {
            out += prefix + std::string(static_cast<size_t>(pad), '0') + field;
        } else {
            out += std::string(static_cast<size_t>(pad), ' ') + prefix + field;
        }
    }
    va_end(ap);
    if (out.size() > kMaxOutput) out.resize(kMaxOutput);
    std::memcpy(buffer, out.data(), out.size());
    buffer[out.size()] = 0;
    return static_cast<int>(out.size());
}

// ---- The ANSI code page and UTF-8 ------------------------------------------
//
// The programs' text is code page 1252; host names, desktop texts and bus
// texts are UTF-8. The five bytes 1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for the control characters of the same number, so every
// byte has exactly one character and back.

namespace {

const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

unsigned AnsiToCode(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c; }

// The 1252 byte of a character, or -1 when the code page has none.
int CodeToAnsi(unsigned code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return int(code);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == code) return 0x80 + i;
    return -1;
}

// One character of UTF-8 at `p` (of `n` bytes): its code and length, or a
// length of 0 for a byte that starts no well-formed character.
size_t DecodeUtf8(const unsigned char* p, size_t n, unsigned* code) {
    if (n == 0) return 0;
    if (p[0] < 0x80) {
        *code = p[0];
        return 1;
    }
    size_t len = (p[0] & 0xE0) == 0xC0 ? 2 : (p[0] & 0xF0) == 0xE0 ? 3 : (p[0] & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || len > n) return 0;
    unsigned c = p[0] & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    static const unsigned kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;  // overlong, surrogate
    *code = c;
    return len;
}

void EncodeUtf8(unsigned c, std::string* out) {
    if (c < 0x80) {
        *out += char(c);
    } else if (c < 0x800) {
        *out += char(0xC0 | (c >> 6));
        *out += char(0x80 | (c & 0x3F));
    } else {
        *out += char(0xE0 | (c >> 12));
        *out += char(0x80 | ((c >> 6) & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

unsigned plat::kernel::AnsiCodePoint(unsigned char c) { return AnsiToCode(c); }

std::string plat::kernel::AnsiToUtf8(const std::string& ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (unsigned char c : ansi) EncodeUtf8(AnsiToCode(c), &out);
    return out;
}

bool plat::kernel::Utf8ToAnsi(const std::string& utf8, std::string* ansi) {
    std::string out;
    auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0, n = utf8.size(); i < n;) {
        unsigned code = 0;
        size_t len = DecodeUtf8(p + i, n - i, &code);
        int c = len ? CodeToAnsi(code) : -1;
        if (c < 0) return false;
        out += char(c);
        i += len;
    }
    *ansi = std::move(out);
    return true;
}

bool plat::kernel::IsUtf8(const std::string& text) {
    auto* p = reinterpret_cast<const unsigned char*>(text.data());
    unsigned code;
    for (size_t i = 0, n = text.size(); i < n;) {
        size_t len = DecodeUtf8(p + i, n - i, &code);
        if (!len) return false;
        i += len;
    }
    return true;
}

std::string plat::kernel::HostNameToAnsi(const std::string& name) {
    std::string ansi;
    return Utf8ToAnsi(name, &ansi) ? ansi : name;
}

char plat::kernel::Utf8CharToAnsi(const char* utf8, size_t* used) {
    auto* p = reinterpret_cast<const unsigned char*>(utf8);
    size_t n = 0;
    while (n < 4 && p[n]) ++n;
    if (n == 0) {
        *used = 0;
        return 0;
    }
    unsigned code = 0;
    size_t len = DecodeUtf8(p, n, &code);
    if (!len) {
        // A malformed byte is stepped over alone.
        *used = 1;
        return 0;
    }
    *used = len;
    int c = CodeToAnsi(code);
    return c < 0 ? 0 : char(c);
}
