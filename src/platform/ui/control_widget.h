#pragma once

// The widget side of a control. Every control shows itself through one
// QWidget (its "window handle"); that widget is a TWidgetBridge over the Qt
// class that does the native work (QWidget for painted controls, QLineEdit
// for an edit, ...). The bridge hands every Qt event to its control first;
// the control translates it into messages and, where a handler leaves it to
// the default, gives it back to the Qt class (CallDefault).

#include <QEvent>
#include <QWidget>

class TControl;

class TControlBridge
{
public:
    virtual ~TControlBridge() = default;
    TControl *Control() const { return FControl; }
    virtual QWidget *Widget() = 0;
    // Qt's own handling of the event by the widget class.
    virtual bool CallDefault(QEvent *event) = 0;

private:
    friend class TControl;
    TControl *FControl = nullptr;
};

// Defined with TControl: runs the control's dispatch for a Qt event.
bool DeliverToControl(TControl *control, QEvent *event);

template <class W>
class TWidgetBridge : public W, public TControlBridge
{
public:
    using W::W;
    QWidget *Widget() override { return this; }
    bool CallDefault(QEvent *event) override { return W::event(event); }

protected:
    bool event(QEvent *event) override
    {
        if (TControl *c = Control())
            return DeliverToControl(c, event);
        return W::event(event);
    }
    // Focus moves by Tab are the form's job (tab order, dialog keys), never Qt's.
    bool focusNextPrevChild(bool) override { return false; }
};

// The control a widget stands for: the widget itself or its nearest ancestor
// that is a control's widget. Null when there is none.
TControl *FindControl(const QWidget *widget);
