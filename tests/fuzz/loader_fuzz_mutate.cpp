// Mutations of valid files: the same seed and generator state always give
// the same bytes.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "fuzz/loader_fuzz.h"

namespace {

// What a hostile file puts where a number belongs.
const char* const kTextExtremes[] = {
    "0", "-1", "2147483647", "-2147483648", "1e300", "-1e300", "nan", "inf", "12abc", "",
    "-inf", "99999999999", "4294967296", "1e-320", "1e-6", "0x7fffffff", "-0", "1e39", "   ",
};
const size_t kTextExtremeCount = sizeof kTextExtremes / sizeof kTextExtremes[0];

// The sweep walks this table in order and the random rounds draw from it by index, so adding,
// removing or moving an entry changes which input a given round number stands for.
const uint32_t kWordExtremes[] = {
    0u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 1u, 2u, 24000u, 24001u, 65535u, 65536u, 512u, 513u,
};
const size_t kWordExtremeCount = sizeof kWordExtremes / sizeof kWordExtremes[0];
// The words of a binary file that the sweep visits: its header and first
// records, where the counts and sizes are.
constexpr size_t kSweptWords = 64;

// Used by the random rounds alone; the binary sweep writes 32-bit words. 2147483648.0 and
// -2147483649.0 lie one past either end of a 32-bit int, where a plain conversion to int is
// undefined.
const double kDoubleExtremes[] = {
    0.0, -1.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(), 2147483648.0, -2147483649.0, 1e-320,
};

// A sign or point counts only with a digit right after it. In "-.5" the number therefore starts at
// the point, and the minus stays in the text when it is swapped.
bool NumberStart(const std::vector<uint8_t>& t, size_t i)
{
    unsigned char c = t[i];
    bool digit = std::isdigit(c) || ((c == '-' || c == '+' || c == '.') && i + 1 < t.size() && std::isdigit(t[i + 1]));
    if (!digit)
        return false;
    // Not the tail of a name ("mustrack1", "x2").
    if (i > 0) {
        unsigned char p = t[i - 1];
        if (std::isalnum(p) || p == '_' || p == '.')
            return false;
    }
    return true;
}

// Expects t[i] to have passed NumberStart and returns one past the number. Digits and points are
// taken as one run, so "1.2.3" is a single number.
size_t NumberEnd(const std::vector<uint8_t>& t, size_t i)
{
    size_t j = i;
    if (t[j] == '-' || t[j] == '+')
        ++j;
    while (j < t.size() && (std::isdigit(t[j]) || t[j] == '.'))
        ++j;
    if (j < t.size() && (t[j] == 'e' || t[j] == 'E')) {
        // The exponent belongs to the number only when a digit follows it: "1e-5" is taken whole,
        // while "12em" ends after "12" and keeps its "em".
        size_t k = j + 1;
        if (k < t.size() && (t[k] == '-' || t[k] == '+'))
            ++k;
        if (k < t.size() && std::isdigit(t[k])) {
            j = k;
            while (j < t.size() && std::isdigit(t[j]))
                ++j;
        }
    }
    return j;
}

// The [start, end) ranges of the numbers in a text.
std::vector<std::pair<size_t, size_t>> Numbers(const std::vector<uint8_t>& t)
{
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (NumberStart(t, i)) {
            size_t end = NumberEnd(t, i);
            out.push_back({ i, end });
            // The loop's ++i then skips the byte at end. Nothing is lost: it is neither a digit
            // nor a point, and a sign there follows a digit or point, which NumberStart refuses
            // anyway.
            i = end;
        }
    }
    return out;
}

// Ranges after end shift by the difference in length, while those before start stay valid. An
// empty replacement simply removes the number.
void Replace(std::vector<uint8_t>& t, size_t start, size_t end, const char* with)
{
    std::vector<uint8_t> out(t.begin(), t.begin() + std::ptrdiff_t(start));
    out.insert(out.end(), with, with + std::strlen(with));
    out.insert(out.end(), t.begin() + std::ptrdiff_t(end), t.end());
    t.swap(out);
}

void FlipBits(std::vector<uint8_t>& t, size_t limit, FuzzRandom& r)
{
    if (limit == 0)
        return;
    // One to four flips. The same bit may be drawn twice and cancel out, so the result can equal
    // the input.
    int n = 1 + int(r.Below(4));
    for (int k = 0; k < n; ++k)
        t[r.Below(limit)] ^= uint8_t(1u << r.Below(8));
}

void InsertBytes(std::vector<uint8_t>& t, size_t limit, FuzzRandom& r)
{
    // The + 1 lets the insertion land right after the last changeable byte, and makes an empty
    // file work: limit 0 gives position 0.
    size_t at = r.Below(limit + 1);
    size_t n = 1 + r.Below(8);
    std::vector<uint8_t> bytes;
    for (size_t k = 0; k < n; ++k) {
        // Half of them from the file's own alphabet of markup.
        static const char kMarkup[] = "<>\"=/ &;-.0123456789eE";
        // The - 1 leaves out the terminating zero of kMarkup. The number and order of draws are
        // part of what makes a round repeatable, so an extra draw here would change later choices
        // too.
        bytes.push_back(r.Below(2) ? uint8_t(r.Next()) : uint8_t(kMarkup[r.Below(sizeof kMarkup - 1)]));
    }
    t.insert(t.begin() + std::ptrdiff_t(at), bytes.begin(), bytes.end());
}

void DeleteBytes(std::vector<uint8_t>& t, size_t limit, FuzzRandom& r)
{
    if (limit == 0)
        return;
    size_t at = r.Below(limit);
    // Clamped to what the file still holds: with 3 bytes left from at, a draw of 10 removes 3. A
    // deletion may empty the file, which the later changes of the round accept.
    size_t n = std::min<size_t>(1 + r.Below(16), t.size() - at);
    t.erase(t.begin() + std::ptrdiff_t(at), t.begin() + std::ptrdiff_t(at + n));
}

// One number of the text, or every number with a chance of one in four.
void SwapNumbers(std::vector<uint8_t>& t, size_t limit, FuzzRandom& r)
{
    // The ranges come in ascending order, so dropping from the back removes exactly those that end
    // past limit.
    auto numbers = Numbers(t);
    while (!numbers.empty() && numbers.back().second > limit)
        numbers.pop_back();
    if (numbers.empty()) {
        FlipBits(t, limit, r);
        return;
    }
    const size_t extremes = kTextExtremeCount;
    // Three times in four a single number is swapped. Otherwise each number has its own chance,
    // and it can happen that none is picked.
    if (r.Below(4) != 0) {
        auto [s, e] = numbers[r.Below(numbers.size())];
        Replace(t, s, e, kTextExtremes[r.Below(extremes)]);
        return;
    }
    // From the back, so that the earlier ranges stay valid.
    for (size_t k = numbers.size(); k-- > 0;)
        if (r.Below(4) == 0)
            Replace(t, numbers[k].first, numbers[k].second, kTextExtremes[r.Below(extremes)]);
}

void SwapFields(std::vector<uint8_t>& t, size_t limit, FuzzRandom& r)
{
    // A double needs 8 bytes, and the subtraction of 8 from limit below would wrap for anything
    // shorter.
    if (limit < 8) {
        FlipBits(t, limit, r);
        return;
    }
    if (r.Below(3) != 0) {
        size_t at = r.Below(limit / 4) * 4;
        if (at + 4 > limit)
            return;
        uint32_t v = kWordExtremes[r.Below(sizeof kWordExtremes / sizeof kWordExtremes[0])];
        std::memcpy(&t[at], &v, 4);
    } else {
        // Doubles are placed on 4-byte steps and must fit whole: limit 8 allows offset 0 only,
        // limit 12 allows 0 and 4. Such an offset need not be aligned for a double, hence the
        // memcpy.
        size_t at = r.Below((limit - 8) / 4 + 1) * 4;
        double v = kDoubleExtremes[r.Below(sizeof kDoubleExtremes / sizeof kDoubleExtremes[0])];
        std::memcpy(&t[at], &v, 8);
    }
}

} // namespace

// This is the SplitMix64 generator. The state only advances by a fixed step and the mixing works
// on a copy, so the sequence depends on the starting state alone, and a state of zero works as
// well as any other.
uint64_t FuzzRandom::Next()
{
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A limit of 0 means that the whole file may change. The seed is copied first and stays as it was
// for the next round.
std::vector<uint8_t> FuzzMutate(const std::vector<uint8_t>& seed, bool binary, size_t limit, FuzzRandom& random)
{
    std::vector<uint8_t> t = seed;
    // One to three changes, each of one kind.
    int changes = 1 + int(random.Below(3));
    for (int k = 0; k < changes; ++k) {
        // Worked out anew for each change, because an insertion or deletion before it may have
        // altered the size. A span from before a deletion could index past the end.
        size_t span = limit == 0 || limit > t.size() ? t.size() : limit;
        // Half of the changes swap numbers: the point of the pass.
        switch (random.Below(6)) {
        case 0:
            FlipBits(t, span, random);
            break;
        case 1:
            InsertBytes(t, span, random);
            break;
        case 2:
            DeleteBytes(t, span, random);
            break;
        default:
            if (binary)
                SwapFields(t, span, random);
            else
                SwapNumbers(t, span, random);
            break;
        }
    }
    return t;
}

// Gives the number of (place, extreme) pairs that FuzzSweep can be asked for. A binary file of 40
// bytes has 10 words and so 120 pairs; from 256 bytes up it stays at 64 words, 768 pairs.
size_t FuzzSweepCount(const std::vector<uint8_t>& seed, bool binary, size_t limit)
{
    size_t span = limit == 0 || limit > seed.size() ? seed.size() : limit;
    if (binary)
        return std::min(span / 4, kSweptWords) * kWordExtremeCount;
    size_t numbers = 0;
    for (const auto& n : Numbers(seed))
        numbers += n.second <= span;
    return numbers * kTextExtremeCount;
}

// The index counts through all extremes of one place before moving to the next. In a binary file
// index 30 is word 2 (bytes 8 to 11) set to entry 6, 24000; in a text index 21 is the second
// number replaced by "2147483647". An index past the end returns the seed unchanged.
std::vector<uint8_t> FuzzSweep(const std::vector<uint8_t>& seed, bool binary, size_t limit, size_t index)
{
    std::vector<uint8_t> t = seed;
    if (binary) {
        size_t word = index / kWordExtremeCount;
        uint32_t v = kWordExtremes[index % kWordExtremeCount];
        if (word * 4 + 4 <= t.size())
            std::memcpy(&t[word * 4], &v, 4);
        return t;
    }
    auto numbers = Numbers(seed);
    // Numbers are in ascending order, so the ones FuzzSweepCount counted are the first of this
    // list and the two functions agree on what an index means.
    size_t number = index / kTextExtremeCount;
    if (number < numbers.size() && (limit == 0 || numbers[number].second <= limit))
        Replace(t, numbers[number].first, numbers[number].second, kTextExtremes[index % kTextExtremeCount]);
    return t;
}

namespace {

// The [start, end) of the element that starts at the tag at t[at]: up to
// its "/>" when it closes itself, else up to its first closing tag; 0, 0
// when it has neither.
std::pair<size_t, size_t> ElementAt(const std::string& t, size_t at)
{
    size_t close = t.find('>', at);
    if (close == std::string::npos)
        return { 0, 0 };
    if (t[close - 1] == '/')
        return { at, close + 1 };
    size_t nameEnd = at + 1;
    while (nameEnd < close && !std::isspace(static_cast<unsigned char>(t[nameEnd])))
        ++nameEnd;
    const std::string closing = "</" + t.substr(at + 1, nameEnd - at - 1) + ">";
    // Nesting is not tracked: for "<a><a></a></a>" the outer element ends at the inner closing
    // tag, and repeating it leaves the tags unbalanced.
    size_t end = t.find(closing, close);
    if (end == std::string::npos)
        return { 0, 0 };
    return { at, end + closing.size() };
}

} // namespace

// The copies go in right after the chosen span, so it ends up in the file copies + 1 times with
// the rest of the text untouched.
std::vector<uint8_t> FuzzRepeat(const std::vector<uint8_t>& seed, FuzzRandom& random)
{
    const std::string t(seed.begin(), seed.end());
    // The elements of the text (a tag that starts with a letter), or, in a
    // text without markup, its lines.
    std::vector<std::pair<size_t, size_t>> spans;
    // The search goes on from the next byte rather than from the end of the element, so nested
    // elements are candidates too. The letter test passes over closing tags, comments and
    // declarations.
    for (size_t at = t.find('<'); at != std::string::npos; at = t.find('<', at + 1))
        if (at + 1 < t.size() && std::isalpha(static_cast<unsigned char>(t[at + 1]))) {
            auto span = ElementAt(t, at);
            if (span.second > span.first)
                spans.push_back(span);
        }
    if (spans.empty())
        for (size_t at = 0; at < t.size();) {
            // A line includes its newline, so even a blank one has length 1 and the division by
            // length further down never meets a zero.
            size_t end = t.find('\n', at);
            end = end == std::string::npos ? t.size() : end + 1;
            spans.push_back({ at, end });
            at = end;
        }
    if (spans.empty())
        return seed;
    auto [start, end] = spans[random.Below(spans.size())];
    const size_t length = end - start;
    // Bounded both by a count and by the total bytes added. The lower bound of 1 still doubles a
    // span that is longer than kFuzzRepeatBytes on its own.
    const size_t copies = std::max<size_t>(1, std::min(kFuzzRepeatCopies, kFuzzRepeatBytes / length));
    std::string out = t.substr(0, end);
    out.reserve(t.size() + copies * length);
    for (size_t k = 0; k < copies; ++k)
        out.append(t, start, length);
    out.append(t, end, std::string::npos);
    return std::vector<uint8_t>(out.begin(), out.end());
}
