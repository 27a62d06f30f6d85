#pragma once

// The picture groups an edit keeps as they came (rtf::TReadLimits::
// KeepPictureGroups): what the writer may give back as it stands, and the
// place of a picture left out, which takes no room.

#include <QByteArray>

class QTextDocument;

namespace rtf {

// Whether Group is one whole picture group as the reader reads one
// ("{\pict ...}", its groups closed, a brace escaped or among \bin bytes
// counting for none, ending at its last byte): nothing else goes from a
// document's properties into the written RTF as it stands.
bool IsPictureGroup(const QByteArray &Group);

// Makes Doc lay out its pictures left out (KeptGroupObject) as nothing: no
// room, no ink. Once per document is enough; again does nothing.
void LayLeftOutGroupsAsNothing(QTextDocument &Doc);

} // namespace rtf
