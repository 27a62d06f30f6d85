// Placeholder renderer: draws the text as it stands, one line, and measures
// it. The tag-aware renderer replaces this file.

#include "controls/html/html_draw.h"

#include "platform/gfx/canvas.h"

bool HTMLDrawText(TCanvas &Canvas, const QString &Text, const TRect &Area,
                  const THTMLDrawArgs &Args, THTMLDrawResult &Out)
{
    const TSize size = Canvas.TextExtent(Text.isEmpty() ? QStringLiteral("gh") : Text);
    Out.MaxLineWidth = Text.isEmpty() ? 0 : size.cx;
    Out.TotalHeight = size.cy;
    Out.PlainText += Text;
    if (!Args.MeasureOnly && !Args.HitTestOnly)
        Canvas.TextRect(Area, Area.Left, Area.Top, Text);
    return false;
}
