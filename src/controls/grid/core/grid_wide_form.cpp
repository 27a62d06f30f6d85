#include "controls/grid/core/grid_wide_form.h"

#include "controls/grid/core/grid_text.h"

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

} // namespace gridtext
