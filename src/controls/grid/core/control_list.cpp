#include "controls/grid/core/control_list.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/wincontrol.h"

void TControlList::AddControl(int X, int Y, TControl *AObject)
{
    auto item = std::make_unique<TControlItem>();
    item->FX = X;
    item->FY = Y;
    item->FObject = AObject;
    FItems.push_back(std::move(item));
}

int TControlList::ControlIndex(int X, int Y) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->FX == X && FItems[i]->FY == Y)
            return int(i);
    return -1;
}

void TControlList::RemoveControl(int i)
{
    if (i < 0 || i >= Count())
        throw EListError::OutOfBounds(i);
    FItems.erase(FItems.begin() + i);
}

TControlItem *TControlList::Control(int i) const
{
    if (i < 0 || i >= Count())
        throw EListError::OutOfBounds(i);
    return FItems[std::size_t(i)].get();
}

bool TControlList::HasHandle(const void *Handle) const
{
    if (Handle == nullptr)
        return false;
    for (const auto &item : FItems) {
        auto *win = dynamic_cast<TWinControl *>(item->FObject);
        if (win && win->HandleAllocated() && static_cast<const void *>(win->Handle()) == Handle)
            return true;
    }
    return false;
}

namespace {

// A cell lies inside the grid's window, on one screen: a file picture no
// screen holds is not decoded (it is loaded again at every paint).
constexpr TPictureLimits CellPictureLimits = ScreenPictureLimits;

} // namespace

void TFilePicture::SetFilename(const QString &name)
{
    FFilename = name;
    TPicture picture;
    picture.LoadFromFile(name, CellPictureLimits);
    FWidth = picture.Width();
    FHeight = picture.Height();
}

void TFilePicture::DrawPicture(TCanvas &Canvas, const TRect &r) const
{
    if (FFilename.isEmpty())
        return;
    // A file gone, turned into a folder or no picture at all since it was
    // named paints nothing: a paint must not fail.
    TPicture picture;
    try {
        picture.LoadFromFile(FFilename, CellPictureLimits);
    } catch (const std::exception &) {
        return;
    }
    if (picture.Graphic())
        Canvas.StretchDraw(r, *picture.Graphic());
}

void TFilePicture::Assign(const TPersistent *Source)
{
    if (const auto *other = dynamic_cast<const TFilePicture *>(Source)) {
        FFilename = other->FFilename;
        FWidth = other->FWidth;
        FHeight = other->FHeight;
        return;
    }
    TPersistent::Assign(Source);
}
