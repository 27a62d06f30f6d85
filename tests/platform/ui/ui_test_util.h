#pragma once

// Helpers shared by the control-layer tests: typing and clicking through Qt
// events (as the window system would deliver them) and a fixture that leaves
// no form behind.

#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace uitest {

inline void Send(QWidget *target, QEvent &event) { QCoreApplication::sendEvent(target, &event); }

// Key press and release on `target` (default: the focus widget).
inline void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString(),
                  QWidget *target = nullptr)
{
    QWidget *w = target ? target : QApplication::focusWidget();
    ASSERT_NE(w, nullptr) << "no focus widget to type into";
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    Send(w, down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    if (QWidget *w2 = target ? target : QApplication::focusWidget())
        Send(w2, up);
}

inline void Type(const QString &text, QWidget *target = nullptr)
{
    for (QChar c : text) {
        const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        Press(key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c), target);
    }
}

inline void Mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::MouseButtons buttons = Qt::NoButton, ulong timestamp = 0)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    e.setTimestamp(timestamp);
    Send(w, e);
}

inline void Click(QWidget *w, QPoint pos = QPoint(3, 3), ulong timestamp = 0)
{
    Mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, timestamp);
    Mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, timestamp);
}

// Shows the form and makes it the active window, so focus changes happen now.
inline void ShowActive(TCustomForm *form)
{
    form->Show();
    QApplication::setActiveWindow(form->Handle());
    QApplication::processEvents();
}

class UiTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Application->Reset();
        QApplication::processEvents();
    }
};

} // namespace uitest
