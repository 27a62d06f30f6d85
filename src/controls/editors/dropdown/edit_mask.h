#pragma once

// TEditMask: what an edit mask lets the user type. A mask such as
// "!90:00:00;1; " has three parts: the picture, whether literals are kept
// (not used here: the text always shows them) and the blank character that
// stands for an empty place. In the picture "0" is a digit that must be
// given, "9" a digit that may be left blank, "#" a digit or a sign, "L" and
// "l" a letter, "A" and "a" a letter or a digit, "C" and "c" any character;
// "!", ">" and "<" shape storing and casing and take no place; "\" makes the
// next character a literal; every other character is a literal.
//
// The text of a masked edit always has one character per place. Typing
// overwrites the next place from the caret on (literals are passed over),
// and a character the place does not take is refused; Backspace and Delete
// blank places instead of removing them. The engine holds no window: the
// edit hands it its text and caret and writes the result back.

#include <QString>
#include <vector>

class TEditMask
{
public:
    TEditMask() = default;
    explicit TEditMask(const QString &Mask);

    bool Empty() const { return FPlaces.empty(); }
    // Characters of a masked text.
    int Length() const { return int(FPlaces.size()); }
    QChar Blank() const { return FBlank; }
    // Whether the place takes typed characters (not a literal).
    bool IsSlot(int Pos) const;
    // Whether the place takes the character.
    bool Accepts(int Pos, QChar C) const;
    // The text fitted to the mask: literals in their places, the text's own
    // characters in the others, blanks where the text is too short.
    QString Fit(const QString &Text) const;
    // The selection (SelLength places from Caret) is blanked first. Then C
    // goes into the first place from the caret on that takes typing, and the
    // caret moves on past it (and past the literals after it); typing the
    // literal that stands at the caret only moves past it. False, with
    // nothing changed, when C is refused.
    bool Type(QString &Text, int &Caret, int SelLength, QChar C) const;
    // A selection is blanked; otherwise the place before the caret that
    // takes typing is blanked and the caret moves to it.
    void Backspace(QString &Text, int &Caret, int SelLength) const;
    // A selection, or else the place at the caret, is blanked; the caret stays.
    void Delete(QString &Text, int &Caret, int SelLength) const;

private:
    struct TPlace
    {
        QChar Kind;   // the picture's character; 0 for a literal
        QChar Literal;
    };
    void BlankRange(QString &Text, int From, int Count) const;
    std::vector<TPlace> FPlaces;
    QChar FBlank = u' ';
};
