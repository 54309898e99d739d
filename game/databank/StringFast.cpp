/*
 * Builds text in a reusable UTF-16 buffer and hands it out as UTF-8. Appending decodes text or
 * formats a number, reserves room and then stores units through Put, which does no bounds check of
 * its own. Changes drop the cached result, and ToString encodes the buffer again only when that
 * cache is stale.
 */
#include "game/databank/StringFast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace game {

namespace {
constexpr char16_t kReplacement = 0xFFFD;

// Calls put(unit) for each UTF-16 unit of the UTF-8 text; malformed bytes become U+FFFD.
template <class Put>
void DecodeUtf8(std::string_view s, Put&& put) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that
        // cannot start a sequence.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            put(kReplacement);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three extra
        // bytes. E2 82 AC starts as 2 and ends as 0x20AC.
        uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            put(kReplacement);
            // Skips one byte only, so a valid character right after a broken lead byte is still
            // decoded.
            ++i;
            continue;
        }
        i += static_cast<size_t>(extra) + 1;
        if (cp >= 0x10000) {
            // Code points above 0xFFFF become a surrogate pair: 0x1F600 leaves 0xF600, which
            // splits into D83D and DE00.
            cp -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (cp >> 10)));
            put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
    }
}

void EncodeUtf8(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}
}  // namespace

StringFast::StringFast(int initialCapacity)
    : m_buffer(static_cast<size_t>(std::max(initialCapacity, 0))),
      m_charsCapacity(std::max(initialCapacity, 0)) {}

StringFast& StringFast::Clear() {
    m_bufferPos = 0;
    m_isStringGenerated = false;
    return *this;
}

// Grows to the larger of the exact need and double the size: at capacity 32 with 30 units used,
// asking for 5 gives 64. Taking the maximum also lets a zero capacity grow.
void StringFast::Reserve(int n) {
    if (m_bufferPos + n <= m_charsCapacity) return;
    const int capacity = std::max(m_charsCapacity + n, 2 * m_charsCapacity);
    std::vector<char16_t> grown(static_cast<size_t>(capacity));
    std::copy(m_buffer.begin(), m_buffer.begin() + m_bufferPos, grown.begin());
    m_buffer.swap(grown);
    m_charsCapacity = capacity;
}

// Decodes twice, first to count the units and then to store them, because all the room must exist
// before Put runs.
StringFast& StringFast::Append(std::string_view text) {
    int units = 0;
    DecodeUtf8(text, [&units](char16_t) { ++units; });
    Reserve(units);
    DecodeUtf8(text, [this](char16_t c) { Put(c); });
    m_isStringGenerated = false;
    return *this;
}

// Leaves the cached-text flag alone; the caller has to clear it.
void StringFast::AppendAscii(std::string_view ascii) {
    Reserve(static_cast<int>(ascii.size()));
    for (char c : ascii) Put(static_cast<char16_t>(c));
}

StringFast& StringFast::Append(float value) {
    Reserve(32);
    m_isStringGenerated = false;
    double v = value;
    if (std::isnan(v)) {
        AppendAscii("NaN");
        return *this;
    }
    if (std::isinf(v)) {
        AppendAscii(v < 0 ? "-Infinity" : "Infinity");
        return *this;
    }
    // Zero must leave here, since the scaling loop below would never bring it up to a million.
    // Negative zero also prints as "0".
    if (v == 0.0) {
        AppendAscii("0");
        return *this;
    }
    // The smallest floats need about 55 characters; the largest 40.
    char out[96];
    int len = 0;
    if (v < 0) {
        out[len++] = '-';
        v = -v;
    }
    // Scale to seven integer digits, counting the decimals that scaling made.
    int decimals = 0;
    // 12.5 becomes 1250000 with 5 decimals; values from one million up are not scaled and keep 0
    // decimals.
    while (v < 1000000.0) {
        v *= 10.0;
        ++decimals;
    }
    v = std::nearbyint(v);  // halves to even
    // Below this bound the value fits in 64 unsigned bits, so the cast is defined.
    if (v < 9.0e18) {
        // Digits from the least significant: trailing fractional zeros are dropped, a "." goes
        // where the decimals run out, and "0." leads a purely fractional value.
        const int start = len;
        auto n = static_cast<uint64_t>(v);
        bool nonZero = false;
        // Running until decimals is negative forces a digit before the point. For 0.5, 5000000
        // with 7 decimals drops six zeros, writes "5" and ".", then a "0" although n is already 0.
        while (n > 0 || decimals >= 0) {
            const auto digit = static_cast<int>(n % 10);
            n /= 10;
            // Only zeros right of the point are dropped; once decimals is 0 they belong to the
            // integer part and stay.
            if (digit == 0 && decimals > 0 && !nonZero) {
                --decimals;
                continue;
            }
            nonZero = nonZero || digit != 0;
            out[len++] = static_cast<char>('0' + digit);
            if (--decimals == 0) out[len++] = '.';
        }
        std::reverse(out + start, out + len);
    } else {
        // So large that the double is an integer: its exact digits.
        len += std::snprintf(out + len, sizeof(out) - static_cast<size_t>(len), "%.0f", v);
    }
    AppendAscii(std::string_view(out, static_cast<size_t>(len)));
    return *this;
}

// The returned reference is to the member string, so its text changes at the next call after an
// edit.
const std::string& StringFast::ToString() {
    if (m_isStringGenerated) return m_stringGenerated;
    m_stringGenerated.clear();
    for (int i = 0; i < m_bufferPos; ++i) {
        const uint32_t u = m_buffer[static_cast<size_t>(i)];
        // Joins a high unit with the low unit after it, reversing the split in DecodeUtf8; a
        // surrogate without its partner is written as U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < m_bufferPos) {
            const uint32_t lo = m_buffer[static_cast<size_t>(i + 1)];
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                EncodeUtf8(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00), m_stringGenerated);
                ++i;
                continue;
            }
        }
        EncodeUtf8(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u, m_stringGenerated);
    }
    m_isStringGenerated = true;
    return m_stringGenerated;
}

}  // namespace game
