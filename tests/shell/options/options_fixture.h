#pragma once

// Shared set-up of the options and about tests: the shell state of AppTest with
// the English texts, a LANGUAGE folder, every outside effect faked, and the
// maker's server pointed at a loopback address nobody listens on unless a test
// starts a server there.

#include "app/app_fixture.h"

#include "app/texts/lang_table.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "shell/version_check.h"
#include "support/fake_services.h"

#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QCoreApplication>

class OptionsTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Use_Type(0);
        Set_Default_Texts();
        Folder->MakeDir(QStringLiteral("LANGUAGE"));
        Set_Maker_Web_Server(QStringLiteral("127.0.0.1"), 9);   // discard port: never a real server
    }

    void TearDown() override
    {
        Set_Maker_Web_Server(QString(), 0);
        Application->Reset();
        AppTest::TearDown();
    }

    // LANGUAGE/<file> with the given lines, UTF-8 with a byte-order mark.
    void Write_Language(const QString &file, const QStringList &lines = {}) const
    {
        Folder->WriteFile(QStringLiteral("LANGUAGE/") + file,
                          "\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8());
    }

    // LANGUAGE/<file>: a 48 x 48 picture of one colour.
    void Write_Flag(const QString &file, QColor colour, const char *format = "BMP") const
    {
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(Folder->FilePath(QStringLiteral("LANGUAGE/") + file), format));
    }

    // A press and release of the left button inside the control, as the user clicks it.
    static void Click(TControl *control)
    {
        QWidget *widget = control->Handle();
        const QPointF pos(3, 3);
        QMouseEvent down(QEvent::MouseButtonPress, pos, widget->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, pos, widget->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &up);
    }

    TScopedMessageBoxes Boxes;
    TScopedHttpClient Http;
    TScopedUrlOpener Urls;
    TScopedModalRunner Modal;
};
