/*
 * Checks how a 16-bit macro event word is taken apart, built and turned into a row for the editor.
 * The decoding and building tests use one layout from both sides, so 0x10E9 must split into key
 * code 0x80E9 and come back from it. The display tests then pass words to DescribeEvent, which
 * gives a caption and an image, or nothing for a word that cannot be shown.
 */
#include <gtest/gtest.h>

#include "macros/event_word.h"

using namespace varkel;

namespace {

struct Shown {
    uint16_t word;
    const char* caption;
    EventImage image;
};

}  // namespace

TEST(EventWord, DecodesKindClassAndKey) {
    // The top two bits choose the kind: 0 press, 1 release, 2 reserved, 3 delay. A delay uses the
    // other 14 bits as milliseconds, so 0xC014 is 0xC000 plus 20.
    EXPECT_EQ(EventWord{0x0004}.kind(), EventKind::Press);
    EXPECT_EQ(EventWord{0x4004}.kind(), EventKind::Release);
    EXPECT_EQ(EventWord{0x8004}.kind(), EventKind::Reserved);
    EXPECT_EQ(EventWord{0xC014}.kind(), EventKind::Delay);
    EXPECT_EQ(EventWord{0xC014}.delayMs(), 20);
    EXPECT_EQ(EventWord{0xFFFF}.delayMs(), 16383);

    EXPECT_EQ(EventWord{0x10E9}.keyClass(), EventClass::Consumer);
    EXPECT_EQ(EventWord{0x10E9}.key(), 0x0E9);
    // Bit 15 of a key code marks the consumer class, but in a word that bit belongs to the kind.
    // So 0x5ABC loses its kind and class bits, leaving 0xABC, and gains 0x8000.
    EXPECT_EQ(EventWord{0x10E9}.keyCode(), 0x80E9);
    EXPECT_EQ(EventWord{0x5ABC}.keyCode(), 0x8ABC);
    EXPECT_EQ(EventWord{0x4004}.keyCode(), 0x0004);
    EXPECT_EQ(EventWord{0x6001}.keyClass(), EventClass::Mouse);
    EXPECT_EQ(EventWord{0x6001}.keyCode(), 0);  // mouse buttons have no key code
    EXPECT_EQ(EventWord{0x3004}.keyClass(), EventClass::Reserved);
    EXPECT_EQ(EventWord{0xC004}.keyCode(), 0);
}

TEST(EventWord, BuildsWords) {
    EXPECT_EQ(EventWord::Key(0x0004, true).value, 0x0004);
    EXPECT_EQ(EventWord::Key(0x0004, false).value, 0x4004);
    EXPECT_EQ(EventWord::Key(0x80E9, true).value, 0x10E9);
    EXPECT_EQ(EventWord::Key(0x80E9, false).value, 0x50E9);
    EXPECT_EQ(EventWord::Key(0x822A, true).value, 0x122A);
    EXPECT_EQ(EventWord::Mouse(kMouseLeft, true).value, 0x2001);
    EXPECT_EQ(EventWord::Mouse(kMouseLeft, false).value, 0x6001);
    EXPECT_EQ(EventWord::Mouse(kMouseForward, false).value, 0x6010);
    EXPECT_EQ(EventWord::Delay(20).value, 0xC014);
    EXPECT_EQ(EventWord::Delay(10).value, 0xC00A);
    EXPECT_EQ(EventWord::Delay(16383).value, 0xFFFF);
    // Out-of-range delays are kept in range, never wrapped into another kind.
    EXPECT_EQ(EventWord::Delay(16384).value, 0xFFFF);
    // A negative delay becomes 0 ms. Keeping the low 14 bits of -1 instead would give 0xFFFF, the
    // longest delay.
    EXPECT_EQ(EventWord::Delay(-1).value, 0xC000);
}

TEST(EventWord, DisplayNamesAndImages) {
    const Shown cases[] = {
        {0x0004, "A", EventImage::KeyPress},
        {0x4004, "A", EventImage::KeyRelease},
        {0x10E9, "Volume+", EventImage::KeyPress},
        {0x50E9, "Volume+", EventImage::KeyRelease},
        {0x118A, "E-Mail", EventImage::KeyPress},
        {0x0058, "NPAD Enter", EventImage::KeyPress},
        {0x4058, "NPAD Enter", EventImage::KeyRelease},
        {0x0028, "Enter", EventImage::KeyPress},
        {0x0064, "\\|", EventImage::KeyPress},
        {0x00E7, "R-WIN", EventImage::KeyPress},
        {0x2001, "Left", EventImage::MousePress},
        {0x6001, "Left", EventImage::MouseRelease},
        {0x2002, "Right", EventImage::MousePress},
        {0x2004, "Middle", EventImage::MousePress},
        {0x6008, "Backward", EventImage::MouseRelease},
        {0x2010, "Forward", EventImage::MousePress},
        {0xC014, "20 ms", EventImage::Delay},
        {0xC001, "1 ms", EventImage::Delay},
        {0xFFFF, "16383 ms", EventImage::Delay},
        {0xC000, "0 ms", EventImage::Delay},
    };
    for (const Shown& c : cases) {
        const auto row = DescribeEvent(EventWord{c.word});
        // Ends the test if there is no row, because the next lines read through the optional.
        ASSERT_TRUE(row.has_value()) << std::hex << c.word;
        EXPECT_EQ(row->caption, c.caption) << std::hex << c.word;
        EXPECT_EQ(row->image, c.image) << std::hex << c.word;
    }
}

TEST(EventWord, WordsTheEditorDrops) {
    // Kind, class and usage must all be known: 0x1068 fails although 0x0068 names F13, since the
    // class takes part in the lookup. A mouse word needs exactly one known button bit, so 0x2003,
    // which joins 0x2001 and 0x2002, gives no row.
    const uint16_t dropped[] = {
        0x8004,  // reserved kind
        0x3004,  // reserved class
        0x7004,  // reserved class, release
        0x00FF,  // keyboard usage no row carries
        0x0000,  // usage 0: rows without a code are never shown
        0x1000,  // consumer usage 0
        0x10E8,  // consumer usage no row carries
        0x0068 | 0x1000,  // F13's usage in the consumer class
        0x2000,  // no mouse button
        0x2003,  // two mouse buttons at once
        0x2020,  // unknown mouse button
    };
    for (const uint16_t w : dropped) EXPECT_FALSE(DescribeEvent(EventWord{w}).has_value()) << std::hex << w;
}
