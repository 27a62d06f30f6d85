// The picture groups an edit keeps as they came.

#include "controls/grid/files/formats/rtf/rtf_picture_groups.h"

#include "controls/grid/files/formats/rtf/rtf_codec.h"

#include <QAbstractTextDocumentLayout>
#include <QObject>
#include <QSizeF>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextObjectInterface>

#include <algorithm>
#include <cstring>

namespace rtf {

namespace {

// Lays out a picture left out (KeptGroupObject) as nothing: no room, no
// ink. Without a handler Qt gives an object an item one pixel narrower than
// none, which moved the text after it. (Registered without a meta-object of
// its own, as TKeptPictures in rtf_codec.cpp.)
class TNoRoom : public QObject, public QTextObjectInterface
{
public:
    explicit TNoRoom(QObject *parent) : QObject(parent) {}

    void *qt_metacast(const char *name) override
    {
        if (name && std::strcmp(name, qobject_interface_iid<QTextObjectInterface *>()) == 0)
            return static_cast<QTextObjectInterface *>(this);
        return QObject::qt_metacast(name);
    }
    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &) override { return QSizeF(0, 0); }
    void drawObject(QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &) override {}
};

} // namespace

// The walk mirrors the reader's: a control word of letters, an optional
// sign and digits and one blank; \binN then N raw bytes (none for a
// negative N), counted from the first ten digits as the reader counts.
bool IsPictureGroup(const QByteArray &Group)
{
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!Group.startsWith("{\\pict") || (Group.size() > 6 && letter(Group[6])))
        return false;
    const qsizetype size = Group.size();
    qsizetype depth = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = Group[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                return i == size - 1;
        } else if (c == '\\' && i + 1 < size) {
            if (!letter(Group[i + 1])) {
                ++i; // a control symbol
                continue;
            }
            qsizetype at = i + 1;
            const qsizetype start = at;
            while (at < size && letter(Group[at]))
                ++at;
            const bool bin = at - start == 3 && Group.mid(start, 3) == "bin";
            const bool negative = at < size && Group[at] == '-';
            if (negative)
                ++at;
            const qsizetype digits = at;
            long long arg = 0;
            while (at < size && Group[at] >= '0' && Group[at] <= '9') {
                if (at - digits < 10)
                    arg = arg * 10 + (Group[at] - '0');
                ++at;
            }
            if (at < size && Group[at] == ' ')
                ++at;
            if (bin && !negative)
                at += std::min<long long>(arg, size - at);
            i = at - 1;
        }
    }
    return false;
}

void LayLeftOutGroupsAsNothing(QTextDocument &Doc)
{
    QAbstractTextDocumentLayout *layout = Doc.documentLayout();
    if (!layout->handlerForObject(KeptGroupObject))
        layout->registerHandler(KeptGroupObject, new TNoRoom(&Doc));
}

} // namespace rtf
