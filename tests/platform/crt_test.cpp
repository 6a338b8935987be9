/*
 * Pins down the random sequence, the shuffle and index draws built on it, file name wildcards and
 * the translation of keys to characters. The random tests share one global generator, so each
 * seeds it before drawing, and two of them take one more value afterwards to count how many draws
 * were used up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/crt.h"
#include "platform/files.h"
#include "platform/keys.h"

TEST(CrtRand, TheWindowsRuntimeSequence)
{
    crt_srand(1);
    const int expected[] = { 41, 18467, 6334, 26500, 19169 };
    for (int v : expected)
        EXPECT_EQ(crt_rand(), v);
}

TEST(CrtRand, ShuffleDrawsOneValuePerStep)
{
    // With seed 1: j = 41 % 2, 18467 % 3, 6334 % 4, 26500 % 5 = 1, 2, 2, 0.
    crt_srand(1);
    // The first two steps swap an element with itself. Step 3 swaps positions 3 and 2, giving 0 1
    // 3 2 4, and step 4 swaps positions 4 and 0, giving 4 1 3 2 0.
    std::vector<int> v { 0, 1, 2, 3, 4 };
    crt_random_shuffle(v.begin(), v.end());
    EXPECT_EQ(v, (std::vector<int> { 4, 1, 3, 2, 0 }));
    EXPECT_EQ(crt_rand(), 19169); // exactly four draws were used
}

TEST(CrtRand, LargeRangesTakeTwoDraws)
{
    crt_srand(1);
    // A single draw has 15 bits and ends at 32767, too small for 40000, so two are joined. The
    // bound itself is a possible result, hence the modulus 40001.
    size_t j = crt_random_index(40000);
    // 41 << 15 | 18467 = 1361955; 2^30 - 1 = m; 1361955 % 40001.
    EXPECT_EQ(j, size_t(1361955 % 40001));
    // This is the third value of the sequence, so exactly two were consumed.
    EXPECT_EQ(crt_rand(), 6334);
}

TEST(Wildcard, WindowsStyleMatching)
{
    EXPECT_TRUE(WildcardMatch("shot???.bmp", "shot001.bmp"));
    EXPECT_TRUE(WildcardMatch("shot???.bmp", "SHOT001.BMP"));
    // A question mark stands for exactly one character, so three of them do not match two digits.
    EXPECT_FALSE(WildcardMatch("shot???.bmp", "shot01.bmp"));
    EXPECT_TRUE(WildcardMatch("*.png", "a.png"));
    // The pattern must cover the whole name, not just a part of it.
    EXPECT_FALSE(WildcardMatch("*.png", "a.png.jpg"));
    EXPECT_TRUE(WildcardMatch("*", ""));
}

TEST(KeyChars, TranslationAsWindowsGivesIt)
{
    // A chr of 0 means the key gives no character. Ctrl with a letter gives its place in the
    // alphabet, so Z is 26.
    struct Case {
        int vk;
        bool shift, ctrl, alt, caps;
        int chr;
    } cases[] = {
        { VK_A, false, false, false, false, 'a' },
        { VK_A, true, false, false, false, 'A' },
        { VK_A, false, false, false, true, 'A' },
        { VK_A + 25, false, true, false, false, 26 },
        { VK_0 + 2, true, false, false, false, '@' },
        { VK_0 + 1, true, false, false, false, '!' },
        { VK_0 + 4, true, false, false, false, '$' },
        { VK_0 + 7, true, false, false, false, '&' },
        { VK_0 + 8, true, false, false, false, '*' },
        { VK_OEM_PLUS, true, false, false, false, '+' },
        { VK_OEM_MINUS, false, false, false, false, '-' },
        { VK_OEM_PERIOD, false, false, false, false, '.' },
        { VK_BACK, false, false, false, false, 8 },
        { VK_RETURN, false, false, false, false, 13 },
        { VK_ESCAPE, false, false, false, false, 27 },
        { VK_DELETE, false, false, false, false, 0 },
        { VK_F4, false, false, true, false, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateKeyToChar(c.vk, c.shift, c.ctrl, c.alt, c.caps), c.chr) << "vk " << c.vk;
}
