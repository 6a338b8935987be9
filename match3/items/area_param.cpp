/*
 * Scans level-file text for a column part and then a row part, each a number or a range that is
 * capped and sorted as it is read. Each reader advances a copy of the position and writes it back
 * only on success, so a failed read leaves the caller's position and area untouched.
 */
#include "match3/items/area_param.h"

#include <algorithm>

#include "match3/m3.h"

namespace {

// Far beyond the board, far from overflow.
constexpr long long kNumberCap = 1000000;

// An optional minus sign and digits; false without a digit.
bool ReadNumber(const std::string& text, size_t end, size_t& pos, long long& value)
{
    size_t p = pos;
    bool negative = p < end && text[p] == '-';
    if (negative)
        ++p;
    if (p >= end || text[p] < '0' || text[p] > '9')
        return false;
    long long v = 0;
    while (p < end && text[p] >= '0' && text[p] <= '9') {
        // Capping after each digit keeps the intermediate value below about ten million, so a
        // digit string of any length cannot overflow.
        v = std::min(kNumberCap, v * 10 + (text[p] - '0'));
        ++p;
    }
    value = negative ? -v : v;
    pos = p;
    return true;
}

// A number, or a number, a minus sign and a number.
bool ReadRange(const std::string& text, size_t end, size_t& pos, long long& lo, long long& hi)
{
    size_t p = pos;
    long long a = 0, b = 0;
    if (!ReadNumber(text, end, p, a))
        return false;
    b = a;
    if (p < end && text[p] == '-') {
        size_t q = p + 1;
        // A minus sign without a number after it is left unread: "5-" gives 5 to 5, while "5-2" is
        // sorted to 2 to 5.
        if (ReadNumber(text, end, q, b))
            p = q;
    }
    lo = std::min(a, b);
    hi = std::max(a, b);
    pos = p;
    return true;
}

bool ReadPart(const std::string& text, size_t end, size_t& pos, const char* key, long long& lo, long long& hi)
{
    size_t at = text.find(key, pos);
    // The search itself ignores end, so a key found beyond it is rejected here.
    if (at == std::string::npos || at + 2 > end)
        return false;
    size_t p = at + 2;
    if (!ReadRange(text, end, p, lo, hi))
        return false;
    pos = p;
    return true;
}

} // namespace

bool CM3Area::OnBoard() const
{
    return x0 >= 0 && x1 < M3_COLUMNS && y0 >= 0 && y1 < M3_ROWS;
}

bool M3_ReadArea(const std::string& text, size_t end, size_t& pos, CM3Area& area)
{
    end = std::min(end, text.size());
    size_t p = pos;
    CM3Area a;
    if (!ReadPart(text, end, p, "x=", a.x0, a.x1) || !ReadPart(text, end, p, "y=", a.y0, a.y1))
        return false;
    area = a;
    pos = p;
    return true;
}
