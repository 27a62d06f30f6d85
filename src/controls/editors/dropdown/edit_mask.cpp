/*
 * Turns a mask string into a row of places, each either a literal or a slot with a kind, and edits
 * text against that row by index. Each edit first passes the caller's text through Fit, so
 * character i belongs to place i, then works on that copy and writes text and caret back.
 */
#include "controls/editors/dropdown/edit_mask.h"

#include <QStringList>

#include <algorithm>

TEditMask::TEditMask(const QString &Mask)
{
    // The picture ends at the first ";" that is not escaped.
    QString picture;
    qsizetype end = 0;
    for (; end < Mask.size(); ++end) {
        // The backslash stays in the picture so that the second loop can still tell an escaped "0"
        // or ";" from a slot or a separator.
        if (Mask[end] == u'\\' && end + 1 < Mask.size()) {
            picture += Mask[end];
            picture += Mask[++end];
            continue;
        }
        if (Mask[end] == u';')
            break;
        picture += Mask[end];
    }
    // The remainder starts at the ";", so rest[0] is empty: ";1;_" gives "", "1", "_", and the
    // blank is rest[2].
    const QStringList rest = Mask.mid(end).split(u';');
    if (rest.size() > 2 && !rest[2].isEmpty())
        FBlank = rest[2][0];
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        switch (c.unicode()) {
        case u'!':
        case u'>':
        case u'<': break;
        case u'\\':
            if (i + 1 < picture.size())
                FPlaces.push_back({QChar(), picture[++i]});
            break;
        case u'0':
        case u'9':
        case u'#':
        case u'L':
        case u'l':
        case u'A':
        case u'a':
        case u'C':
        case u'c': FPlaces.push_back({c, QChar()}); break;
        default: FPlaces.push_back({QChar(), c}); break;
        }
    }
}

bool TEditMask::IsSlot(int Pos) const
{
    return Pos >= 0 && Pos < Length() && !FPlaces[size_t(Pos)].Kind.isNull();
}

bool TEditMask::Accepts(int Pos, QChar C) const
{
    if (!IsSlot(Pos))
        return false;
    const bool digit = C >= u'0' && C <= u'9';
    switch (FPlaces[size_t(Pos)].Kind.unicode()) {
    case u'0':
    case u'9': return digit;
    case u'#': return digit || C == u'+' || C == u'-';
    case u'L':
    case u'l': return C.isLetter();
    case u'A':
    case u'a': return C.isLetter() || digit;
    default: return !C.isNull() && C.unicode() >= 32;
    }
}

QString TEditMask::Fit(const QString &Text) const
{
    QString r;
    r.reserve(Length());
    for (int i = 0; i < Length(); ++i) {
        const TPlace &p = FPlaces[size_t(i)];
        // Matching is by index, without Accepts: for the picture "90:00", "1234" becomes "12:4 ",
        // the "3" lost under the colon.
        if (p.Kind.isNull())
            r += p.Literal;
        else
            r += i < Text.size() ? Text[i] : FBlank;
    }
    return r;
}

void TEditMask::BlankRange(QString &Text, int From, int Count) const
{
    // Text must already be fitted, since it is indexed up to Length() - 1.
    for (int i = std::max(From, 0); i < std::min(From + Count, Length()); ++i)
        if (IsSlot(i))
            Text[i] = FBlank;
}

bool TEditMask::Type(QString &Text, int &Caret, int SelLength, QChar C) const
{
    QString text = Fit(Text);
    int at = std::clamp(Caret, 0, Length());
    BlankRange(text, at, SelLength);
    if (at < Length() && !IsSlot(at) && FPlaces[size_t(at)].Literal == C) {
        Text = text;
        Caret = at + 1;
        return true;
    }
    while (at < Length() && !IsSlot(at))
        ++at;
    // Also refuses when no slot was left and at equals Length(); the blanked selection is dropped
    // with the copy.
    if (!Accepts(at, C))
        return false;
    text[at] = C;
    ++at;
    while (at < Length() && !IsSlot(at))
        ++at;
    Text = text;
    Caret = at;
    return true;
}

void TEditMask::Backspace(QString &Text, int &Caret, int SelLength) const
{
    QString text = Fit(Text);
    int at = std::clamp(Caret, 0, Length());
    if (SelLength > 0) {
        BlankRange(text, at, SelLength);
    } else {
        // With "12:34" and the caret at 3, the colon is skipped, the "2" is blanked and the caret
        // lands on 1.
        int prev = at - 1;
        while (prev >= 0 && !IsSlot(prev))
            --prev;
        if (prev >= 0) {
            text[prev] = FBlank;
            at = prev;
        }
    }
    Text = text;
    Caret = at;
}

void TEditMask::Delete(QString &Text, int &Caret, int SelLength) const
{
    QString text = Fit(Text);
    const int at = std::clamp(Caret, 0, Length());
    // On a literal or at the end nothing is blanked.
    BlankRange(text, at, SelLength > 0 ? SelLength : 1);
    Text = text;
    Caret = at;
}
