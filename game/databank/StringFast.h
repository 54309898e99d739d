#pragma once
// A reusable character buffer for texts rebuilt every frame (cash counters, timers): one buffer
// reused after Clear(), growth at least doubling, and the result text made only when ToString()
// is called after a change. Characters are UTF-16 units; texts go in and out as UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace game {

class StringFast {
public:
    explicit StringFast(int initialCapacity = 32);

    // Empties the buffer (its capacity stays).
    StringFast& Clear();
    StringFast& Append(std::string_view text);
    StringFast& Append(const char* text) { return Append(std::string_view(text)); }
    StringFast& Append(char c) { return Append(std::string_view(&c, 1)); }
    // Plain decimal notation: at most 7 significant digits below one million, every integer
    // digit above; no exponent, no grouping, "." as the point in every locale.
    StringFast& Append(float value);

    // The first Length() characters as UTF-8, cached until the next change.
    const std::string& ToString();

    int Length() const { return m_bufferPos; }
    int Capacity() const { return m_charsCapacity; }

private:
    // Makes room for n more characters.
    void Reserve(int n);
    void Put(char16_t c) { m_buffer[static_cast<size_t>(m_bufferPos++)] = c; }
    void AppendAscii(std::string_view ascii);

    std::string m_stringGenerated;
    bool m_isStringGenerated = true;  // the empty text is the cached result at first
    std::vector<char16_t> m_buffer;
    int m_bufferPos = 0;
    int m_charsCapacity = 0;
};

}  // namespace game
