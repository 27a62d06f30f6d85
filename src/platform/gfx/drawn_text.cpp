/*
 * Judges recorded texts and keeps a thread's logs as a stack linked through FOuter, so they must
 * be destroyed in reverse order of creation.
 */
#include "drawn_text.h"

#include "canvas.h"

#include <QStringList>

namespace {

thread_local TDrawnTextLog *gCurrentLog = nullptr;

} // namespace

bool TDrawnText::Whole() const
{
    const bool ellipsis = Flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
    for (const TDrawnLine &line : Lines) {
        if (!line.Drawn || (!line.Box.isEmpty() && !Shown.contains(line.Box)))
            return false;
        // A line ending in dots that occurs as such in the asked text is taken as unshortened, so
        // it still counts as whole.
        if (ellipsis && line.Text.endsWith(QLatin1String("...")) && !Text.contains(line.Text))
            return false;
    }
    return true;
}

QString TDrawnText::DrawnText() const
{
    QStringList drawn;
    for (const TDrawnLine &line : Lines)
        if (line.Drawn)
            drawn << line.Text;
    return drawn.join(u' ');
}

TDrawnTextLog::TDrawnTextLog() : FOuter(gCurrentLog)
{
    gCurrentLog = this;
}

TDrawnTextLog::~TDrawnTextLog()
{
    gCurrentLog = FOuter;
}

TDrawnTextLog *TDrawnTextLog::Current()
{
    return gCurrentLog;
}
