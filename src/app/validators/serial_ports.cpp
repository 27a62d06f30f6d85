#include "app/validators/serial_ports.h"

#include "platform/services/serial_port_list.h"

#include <algorithm>

namespace {

bool Is_Digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Three-way comparison of two port names: runs of digits by their value,
// everything else by character without regard to case.
int Compare_Port_Names(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (Is_Digit(a[i]) && Is_Digit(b[j])) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && Is_Digit(a[i]))
                ++i;
            while (j < b.size() && Is_Digit(b[j]))
                ++j;
            // Compare the runs without their leading zeros: first by length, then digit by digit.
            QStringView runA = QStringView(a).mid(startA, i - startA);
            QStringView runB = QStringView(b).mid(startB, j - startB);
            while (runA.size() > 1 && runA.front() == u'0')
                runA = runA.mid(1);
            while (runB.size() > 1 && runB.front() == u'0')
                runB = runB.mid(1);
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
            if (const int c = runA.compare(runB); c != 0)
                return c < 0 ? -1 : 1;
            continue;
        }
        const QChar ca = a[i].toCaseFolded();
        const QChar cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal under these rules ("COM01" and "COM1", "ttyS0" and "TTYS0"): keep a fixed order anyway.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

QStringList Order_COM_Port_Names(QStringList names)
{
    names.removeAll(QString());
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return Compare_Port_Names(a, b) < 0; });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

QStringList List_COM_Ports()
{
    return Order_COM_Port_Names(SerialPortList().PortNames());
}
