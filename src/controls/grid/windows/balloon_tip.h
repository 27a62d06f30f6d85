#pragma once

// The table control's balloon: a tip window with an optional icon (none,
// information, warning, error) beside its bold title and its text. It shows
// the balloon of the cell under the pointer and the balloon that tells why
// an entry was refused.

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QPaintEvent;

// The icon kinds in the order both balloon settings count them.
enum class TBalloonTipIcon { None, Info, Warning, Error };

class TBalloonTip : public QLabel
{
public:
    // A tip window owned by Owner; it never takes the focus, and the pointer
    // passes through it to the window below.
    explicit TBalloonTip(QWidget *Owner);

    void SetContent(const QString &Title, const QString &Text, TBalloonTipIcon Icon);
    TBalloonTipIcon Icon() const { return FIcon; }

    // The system's picture for an icon kind, at the size a balloon shows it
    // (a null pixmap for None).
    static QPixmap IconPixmap(TBalloonTipIcon Icon, const QWidget *Owner);
    // Where the icon stands in the tip, in its own coordinates (empty
    // without one).
    QRect IconRect() const;

    // The tip goes when Anchor takes a key, a press, loses the focus, hides
    // or goes away, as a balloon pointing at an edit field does.
    void HideWith(QWidget *Anchor);

protected:
    void paintEvent(QPaintEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TBalloonTipIcon FIcon = TBalloonTipIcon::None;
    QPixmap FPixmap;
    QPointer<QWidget> FAnchor;
};
