// The text rules of the drop-down edits on pasted and typed text (the
// clipboard is anybody's). Byte 0 picks the edit type, byte 1 the precision,
// byte 2 sign, prefix and suffix; the rest (UTF-8) is pasted whole, then
// typed character by character. Invariants:
//  - the selection always lies inside the text, and typing, deleting and
//    pasting never eat into the prefix or the suffix;
//  - a refused paste changes no character of the text;
//  - an accepted paste into a numeric edit leaves an integer;
//  - a value set with SetText keeps the prefix in front and the suffix behind.

#include "controls/editors/dropdown/dropdown_text.h"
#include "fuzz_target.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace dropdown_text_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "drop-down text invariant failed: %s [%s]\n", what, qPrintable(detail.left(200)));
    std::abort();
}

void CheckSelection(const TDropDownTextRules &r)
{
    if (r.SelStart() < 0 || r.SelLength() < 0 || r.SelStart() + r.SelLength() > r.Raw().size())
        Fail("selection outside the text", r.Raw());
    if (!r.Raw().startsWith(r.Prefix) || !r.Raw().endsWith(r.Suffix))
        Fail("prefix or suffix lost", r.Raw());
}

} // namespace

extern "C" int LW_FUZZ_TEST(dropdown_text)(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 1 << 16)
        return 0;
    TDropDownTextRules r;
    r.SetEditType(TDropDownEditType(data[0] % 12));
    r.SetPrecision(int(data[1] % 6) - 1);
    r.Signed = data[2] & 1;
    if (data[2] & 2)
        r.Prefix = QStringLiteral("$ ");
    if (data[2] & 4)
        r.Suffix = QStringLiteral(" kg");
    if (data[2] & 8)
        r.MaxLength = 12;
    r.ValidChars = QStringLiteral("abc123");
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));

    r.SetText(QStringLiteral("1"));
    if (!r.Raw().startsWith(r.Prefix) || !r.Raw().endsWith(r.Suffix))
        Fail("prefix or suffix lost by SetText", r.Raw());
    const QString before = r.Raw();
    const bool accepted = r.Paste(text);
    CheckSelection(r);
    if (!accepted && r.Raw() != before)
        Fail("a refused paste changed the text", r.Raw());
    if (accepted && r.EditType() == etNumeric && ClassifyNumberText(r.GetText()) != 0)
        Fail("a numeric edit took a non-integer", r.Raw());

    for (QChar c : text) {
        r.TypeChar(c);
        CheckSelection(r);
        if (r.KeyDown(0x2E, false) == TDropDownTextRules::TKeyResult::Pass)
            r.DeleteForward();
        CheckSelection(r);
    }
    r.FormatMoney();
    CheckSelection(r);
    (void)r.GetFloatValue();
    (void)ClassifyNumberText(text);
    return 0;
}

} // namespace dropdown_text_fuzz
