#pragma once

// Pictures of controls and forms, for tests and for looking at a window.
//
//     QImage image = RenderControl(*form);      // the whole form, children included
//     SaveControlPng(*form, "/tmp/form.png");   // the same, written as PNG
//
// Works offscreen and for hidden controls: the widget is laid out and painted
// into an image of its own size (Qt's own rendering, the same paint passes
// as on screen).

#include <QImage>
#include <QString>

class TControl;
class QWidget;

QImage RenderWidget(QWidget &widget);
QImage RenderControl(TControl &control);
// False (with nothing written) when the file cannot be written.
bool SaveControlPng(TControl &control, const QString &fileName);
