/*
 * Decides in which form a cell's text is written: as it stands, as its wide encoding or as its
 * decoded characters. OwnFormField serves the grid's own roads, ReaderField chooses for text read
 * elsewhere and hands all but wide cells to OwnFormField, and FieldInCodePage then adapts
 * OwnFormField's result to a single-byte page.
 */
#include "controls/grid/core/grid_wide_form.h"

#include "controls/grid/core/grid_text.h"

#include "platform/rtl/codepage.h"

namespace gridtext {

bool ReadsAsWideForm(QStringView text) { return text.size() > 2 && IsWideText(text); }

namespace {

bool HoldsAny(QStringView text, QStringView chars)
{
    for (QChar c : text)
        if (chars.contains(c))
            return true;
    return false;
}

} // namespace

QString OwnFormField(const QString &text, bool wide, QStringView breaks, bool *changed)
{
    QString out = text;
    if (wide && ReadsAsWideForm(text)) {
        // The two prefix characters are cut off before the search, so only the encoded characters
        // count; ReadsAsWideForm has already proved that more than two are there.
        if (HoldsAny(QStringView(text).sliced(2), breaks))
            out = DecodeWideText(text);
    } else if (ReadsAsWideForm(text)) {
        // A plain text's characters are all below 256 here: its encoding
        // holds a break exactly where the text does, and such a text goes
        // as it stands.
        if (!HoldsAny(text, breaks))
            out = EncodeWideText(text);
    }
    if (changed)
        *changed = out.size() != text.size() || out != text;
    return out;
}

QString ReaderField(const QString &text, bool wide, QStringView breaks, bool *changed)
{
    if (!wide || !ReadsAsWideForm(text))
        return OwnFormField(text, wide, breaks, changed);
    QString out = DecodeWideText(text);
    if (out.startsWith(u"|\\") && ReadsAsWideForm(out) && !HoldsAny(QStringView(text).sliced(2), breaks))
        out = text;
    if (changed)
        *changed = out.size() != text.size() || out != text;
    return out;
}

bool FieldInCodePage(QString &field, const QString &text, bool wide, TFieldCodePage page)
{
    if (!wide || !ReadsAsWideForm(text))
        return true;
    if (field == text) {
        bool ascii = true;
        for (QChar c : QStringView(text).sliced(2))
            ascii &= c.unicode() < 0x80;
        if (ascii)
            return true;
        field = DecodeWideText(text);
    }
    // A character the page lacks does not survive the round trip, so the comparison fails. Field
    // holds the decoded characters by then, whatever the answer.
    if (page == TFieldCodePage::Oem)
        return DecodeOem(EncodeOem(field)) == field;
    return DecodeAnsi(EncodeAnsi(field)) == field;
}

} // namespace gridtext
