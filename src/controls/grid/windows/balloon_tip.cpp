/*
 * Shows a small tip window with an optional bold title, a text and a standard icon, without taking
 * focus or mouse input. SetContent prepares everything the tip shows: it fetches the icon,
 * reserves room for it on the left, sets the text and sizes the window; paintEvent then draws the
 * icon over the label's own output. HideWith ties the tip to one widget at a time, and eventFilter
 * hides the tip on that widget's events.
 */
#include "controls/grid/windows/balloon_tip.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>

namespace {

// The small icon of a tip's title line, and the room around it.
constexpr int BalloonIconSize = 16;
constexpr int BalloonIconGap = 4;

} // namespace

TBalloonTip::TBalloonTip(QWidget *Owner)
    : QLabel(Owner, Qt::ToolTip | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput)
{
    setWordWrap(true);
    setMaximumWidth(300);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setTextFormat(Qt::RichText);
    setMargin(2);
}

QPixmap TBalloonTip::IconPixmap(TBalloonTipIcon Icon, const QWidget *Owner)
{
    QStyle::StandardPixmap which;
    switch (Icon) {
    case TBalloonTipIcon::Info: which = QStyle::SP_MessageBoxInformation; break;
    case TBalloonTipIcon::Warning: which = QStyle::SP_MessageBoxWarning; break;
    case TBalloonTipIcon::Error: which = QStyle::SP_MessageBoxCritical; break;
    default: return QPixmap();
    }
    const QStyle *style = Owner ? Owner->style() : nullptr;
    if (!style)
        return QPixmap();
    return style->standardIcon(which, nullptr, Owner).pixmap(BalloonIconSize, BalloonIconSize);
}

void TBalloonTip::SetContent(const QString &Title, const QString &Text, TBalloonTipIcon Icon)
{
    FIcon = Icon;
    FPixmap = IconPixmap(Icon, parentWidget() ? parentWidget() : this);
    // The text stands right of the icon; without one it starts at the edge.
    setContentsMargins(FPixmap.isNull() ? 0 : BalloonIconSize + 2 * BalloonIconGap, 0, 0, 0);
    // The label reads rich text, so title and text are escaped: a < in them shows as a character,
    // and only the b and br written here act as markup.
    QString html;
    if (!Title.isEmpty())
        html = QStringLiteral("<b>%1</b>").arg(Title.toHtmlEscaped());
    if (!Text.isEmpty())
        html += (html.isEmpty() ? QString() : QStringLiteral("<br>")) + Text.toHtmlEscaped();
    setText(html);
    adjustSize();
    // A one-line tip is still as tall as its icon.
    if (!FPixmap.isNull() && height() < BalloonIconSize + 2 * BalloonIconGap)
        resize(width(), BalloonIconSize + 2 * BalloonIconGap);
    update();
}

QRect TBalloonTip::IconRect() const
{
    if (FPixmap.isNull())
        return QRect();
    return QRect(BalloonIconGap, BalloonIconGap, BalloonIconSize, BalloonIconSize);
}

void TBalloonTip::paintEvent(QPaintEvent *Event)
{
    QLabel::paintEvent(Event);
    if (FPixmap.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(IconRect(), FPixmap);
}

void TBalloonTip::HideWith(QWidget *Anchor)
{
    if (FAnchor == Anchor)
        return;
    // One widget is watched at a time: the old filter goes before the new one comes, and a null
    // Anchor just ends the watch.
    if (FAnchor)
        FAnchor->removeEventFilter(this);
    FAnchor = Anchor;
    if (Anchor)
        Anchor->installEventFilter(this);
}

bool TBalloonTip::eventFilter(QObject *Watched, QEvent *Event)
{
    // Hiding does not use the event up: it goes on to the base class, so the key or click that
    // closes the tip still reaches the anchor.
    if (Watched == FAnchor.data()) {
        switch (Event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::Destroy: hide(); break;
        default: break;
        }
    }
    return QLabel::eventFilter(Watched, Event);
}
