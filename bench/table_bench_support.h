#pragma once

// What the table benchmarks share: the offscreen application, the thread's
// processor time, a grid that
// counts the cells it paints, and a key pressed and released on the widget
// that has the focus.

#include "platform/grid/grid_types.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <ctime>

// The calling thread's processor time in ms: what the work itself costs,
// steadier than wall time on a busy machine.
inline double BenchThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline QApplication &BenchApplication(const char *programName)
{
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(programName), nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// A grid of type TGrid that counts the cells it paints.
template <class TGrid> class TPaintCountingGrid : public TGrid
{
public:
    using TGrid::TGrid;
    long long Painted = 0;

protected:
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override
    {
        ++Painted;
        TGrid::DrawCell(ACol, ARow, ARect, AState);
    }
};

inline void SendKey(int key, const QString &text)
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return;
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &down);
    if ((w = QApplication::focusWidget())) {
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &up);
    }
}
