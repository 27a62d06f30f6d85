#pragma once

// The sum of a text's character advances in one font, from a table of the
// Latin-1 advances (fractional, as the font lays them out) filled on first
// use. Far cheaper than laying the text out, and within a pixel or two of it.

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>

#include <array>

class TAdvanceTable
{
public:
    explicit TAdvanceTable(const QFont &font) : FMetrics(font) { FAdvance.fill(-1); }
    // -1 for a text with characters outside the table.
    qreal Width(QStringView text)
    {
        qreal sum = 0;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u >= 256)
                return -1;
            qreal &a = FAdvance[u];
            if (a < 0)
                a = FMetrics.horizontalAdvance(ch);
            sum += a;
        }
        return sum;
    }
    // Rounded to whole pixels; -1 as Width.
    int Estimate(QStringView text)
    {
        const qreal w = Width(text);
        return w < 0 ? -1 : qRound(w);
    }
    const QFontMetricsF &Metrics() const { return FMetrics; }

private:
    QFontMetricsF FMetrics;
    std::array<qreal, 256> FAdvance;
};
