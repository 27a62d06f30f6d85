#pragma once

// Attribute reader of one mini-HTML tag: NAME="value" pairs separated by
// blanks. Names are matched without regard to case; a value is the text
// between its two double quotes (to the end of the tag when the closing quote
// is missing). A value written without quotes is kept apart, because most
// attributes read it as empty and only a few accept it.

#include <QString>
#include <QStringView>
#include <vector>

class THTMLTagAttributes
{
public:
    struct TAttribute
    {
        QString Name;
        QString Value;
        bool Quoted = false;
    };

    THTMLTagAttributes() = default;
    // text: the tag's text after its name, without the closing ">".
    explicit THTMLTagAttributes(QStringView text)
    {
        const qsizetype n = text.size();
        qsizetype i = 0;
        const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
        while (i < n) {
            while (i < n && blank(text[i]))
                ++i;
            if (i >= n)
                break;
            if (text[i] == u'"') { // a stray quoted string: skip it whole
                const qsizetype q = text.indexOf(u'"', i + 1);
                i = q < 0 ? n : q + 1;
                continue;
            }
            TAttribute a;
            const qsizetype nameStart = i;
            while (i < n && !blank(text[i]) && text[i] != u'=' && text[i] != u'"')
                ++i;
            a.Name = text.mid(nameStart, i - nameStart).toString();
            qsizetype j = i;
            while (j < n && blank(text[j]))
                ++j;
            if (j < n && text[j] == u'=') {
                ++j;
                while (j < n && blank(text[j]))
                    ++j;
                if (j < n && text[j] == u'"') {
                    const qsizetype q = text.indexOf(u'"', j + 1);
                    const qsizetype end = q < 0 ? n : q;
                    a.Value = text.mid(j + 1, end - j - 1).toString();
                    a.Quoted = true;
                    i = q < 0 ? n : q + 1;
                } else {
                    const qsizetype valueStart = j;
                    while (j < n && !blank(text[j]))
                        ++j;
                    a.Value = text.mid(valueStart, j - valueStart).toString();
                    i = j;
                }
            } else if (i == nameStart) {
                ++i; // a lone "=": nothing to name
                continue;
            }
            FItems.push_back(std::move(a));
        }
    }

    const TAttribute *Find(QStringView name) const
    {
        for (const TAttribute &a : FItems)
            if (QStringView(a.Name).compare(name, Qt::CaseInsensitive) == 0)
                return &a;
        return nullptr;
    }
    bool Has(QStringView name) const { return Find(name) != nullptr; }
    // The quoted value; empty when absent or written without quotes.
    QString Quoted(QStringView name) const
    {
        const TAttribute *a = Find(name);
        return a && a->Quoted ? a->Value : QString();
    }
    // The value, quoted or not.
    QString Any(QStringView name) const
    {
        const TAttribute *a = Find(name);
        return a ? a->Value : QString();
    }
    // The first attribute whose name starts with the letter (either case).
    const TAttribute *FirstStartingWith(QChar letter) const
    {
        for (const TAttribute &a : FItems)
            if (!a.Name.isEmpty() && a.Name.at(0).toUpper() == letter.toUpper())
                return &a;
        return nullptr;
    }
    const std::vector<TAttribute> &Items() const { return FItems; }

private:
    std::vector<TAttribute> FItems;
};
