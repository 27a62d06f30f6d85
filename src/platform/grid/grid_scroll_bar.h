#pragma once

// The grid's scroll bars. A window shown again repaints all of itself, and
// the application style's scroll bar is among the dearest things on it to
// paint (gradients and long lines that Qt hands to its worker threads): a
// drop-down table reopened with its 100,000 rows spent more time on its
// scroll bar than on its cells. Such a bar paints its picture once and shows
// that picture again for as long as nothing it is drawn from has changed: its
// size, range, position, page, state and palette, and the style. Under the
// mouse or while one of its parts is pressed it paints as Qt does, since the
// style then draws hot and pressed parts from state the bar does not show.
// A bar given a style of its own (the grid's flat looks, whose colours change
// without a new style) is always painted afresh. Used by the grid sources only.

#include <QPixmap>
#include <QScrollBar>
#include <QStyleOptionSlider>

class QStyle;

class TGridScrollBar : public QScrollBar
{
public:
    explicit TGridScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Whether the next paint may show the kept picture (for tests).
    bool KeepsPicture() const { return !FPicture.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool MayKeepPicture(const QStyleOptionSlider &option) const;
    bool PictureShows(const QStyleOptionSlider &option, qreal ratio) const;

    QPixmap FPicture;
    QStyleOptionSlider FPictureOption;
    const QStyle *FPictureStyle = nullptr;
    qreal FPictureRatio = 0;
    bool FPressed = false;
};
