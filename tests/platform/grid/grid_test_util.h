#pragma once

// Shared by the grid tests: a form with one string grid, typing and clicking
// through Qt events as the window system delivers them.

#include "platform/ui/ui_test_util.h"

#include "platform/grid/grid.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWheelEvent>

namespace gridtest {

using namespace uitest;

// The middle of a cell in client coordinates.
inline QPoint Middle(const TRect &r) { return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

inline QWidget *Viewport(TCustomGrid &grid) { return grid.ScrollArea()->viewport(); }

inline void MouseAt(TCustomGrid &grid, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
                    Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *vp = Viewport(grid);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), vp->mapToGlobal(QPointF(pos)), button, buttons, mods);
    QCoreApplication::sendEvent(vp, &e);
}

// Press and release at a client point of the grid.
inline void ClickAt(TCustomGrid &grid, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    MouseAt(grid, QEvent::MouseButtonPress, pos, Qt::LeftButton, mods);
    MouseAt(grid, QEvent::MouseButtonRelease, pos, Qt::NoButton, mods);
    // A second click soon after would count as a double click.
    QApplication::processEvents();
}

inline void ClickCell(TCustomGrid &grid, int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    ClickAt(grid, Middle(grid.CellRect(col, row)), mods);
}

inline void Drag(TCustomGrid &grid, QPoint from, QPoint to)
{
    MouseAt(grid, QEvent::MouseButtonPress, from, Qt::LeftButton);
    MouseAt(grid, QEvent::MouseMove, to, Qt::LeftButton);
    MouseAt(grid, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QApplication::processEvents();
}

inline void Wheel(TCustomGrid &grid, int delta)
{
    QWidget *vp = Viewport(grid);
    const QPointF pos(10, 10);
    QWheelEvent e(pos, vp->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(vp, &e);
}

// A key typed on whatever has the focus, with processing of what it posted.
inline void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
{
    Press(key, mods, text);
    QApplication::processEvents();
}

inline void TypeText(const QString &text)
{
    for (QChar c : text) {
        Type(QString(c));
        QApplication::processEvents();
    }
}

template <class TGrid = TStringGrid>
class GridFixture : public UiTest
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 500, 400);
        Grid = new TGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, 10, 400, 300);
    }
    void TearDown() override
    {
        delete Form;
        UiTest::TearDown();
    }
    // Shows the form active with the grid focused, so focus-bound behaviour runs.
    void ShowFocused()
    {
        ShowActive(Form);
        Grid->SetFocus();
        QApplication::processEvents();
    }

    TForm *Form = nullptr;
    TGrid *Grid = nullptr;
};

} // namespace gridtest
