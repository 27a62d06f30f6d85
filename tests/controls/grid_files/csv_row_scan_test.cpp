// The one-pass look at a row's texts the CSV writer takes: each character
// of either set, and a character from 0x80 on, found at every place of a
// text (the eight-wide steps and the tail), and nothing found where there
// is none.

#include "controls/grid/files/formats/csv/grid_char_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CsvRowScan, EachCharacterOfEitherSetIsFoundAtEveryPlace)
{
    const struct
    {
        char16_t Ch;
        bool Wide, Listed;
    } cases[] = {
        {u'<', true, false},  {u'{', true, false},    {0x80, true, false}, {0x20AC, true, false},
        {0xFFFF, true, false}, {u'"', false, true},   {u'\r', false, true}, {u'\n', false, true},
        {u';', false, true},  {u'a', false, false},   {u'}', false, false}, {0x7F, false, false},
    };
    for (std::ptrdiff_t n : {0, 1, 7, 8, 9, 16, 23, 40}) {
        const std::u16string plain(std::size_t(n), u'x');
        const gridscan::TTwoSets none =
            gridscan::AnyWideOrTwoSets(plain.data(), n, u'<', u'{', u'"', u'\r', u'\n', u';');
        EXPECT_FALSE(none.Wide || none.Listed) << n;
        for (std::ptrdiff_t at = 0; at < n; ++at)
            for (const auto &c : cases) {
                std::u16string text = plain;
                text[std::size_t(at)] = c.Ch;
                const gridscan::TTwoSets found =
                    gridscan::AnyWideOrTwoSets(text.data(), n, u'<', u'{', u'"', u'\r', u'\n', u';');
                EXPECT_EQ(found.Wide, c.Wide) << "length " << n << " at " << at << " char " << int(c.Ch);
                EXPECT_EQ(found.Listed, c.Listed) << "length " << n << " at " << at << " char " << int(c.Ch);
            }
    }
    // Both at once, and only the length counts.
    const std::u16string both = u"ab\"cdefghijklm<op";
    const gridscan::TTwoSets found =
        gridscan::AnyWideOrTwoSets(both.data(), std::ptrdiff_t(both.size()), u'<', u'{', u'"', u'\r', u'\n', u';');
    EXPECT_TRUE(found.Wide && found.Listed);
    const gridscan::TTwoSets head = gridscan::AnyWideOrTwoSets(both.data(), 2, u'<', u'{', u'"', u'\r', u'\n', u';');
    EXPECT_FALSE(head.Wide || head.Listed);
}

} // namespace
