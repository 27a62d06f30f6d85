#include "platform/ui/dock_float.h"

#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/wincontrol.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace {

// The smallest client a floating window is made for.
constexpr int Float_Min_Width = 50;
constexpr int Float_Min_Height = 30;

TSize Float_Client_Size(const TControl *client)
{
    return TSize{std::max(client->Width(), Float_Min_Width), std::max(client->Height(), Float_Min_Height)};
}

} // namespace

// The caption of a floating window: its text, a close box, and the drag.
class TFloatingDockCaption : public TCustomControl
{
public:
    explicit TFloatingDockCaption(TFloatingDockForm *form) : TCustomControl(form), FForm(form) {}

protected:
    void Paint() override
    {
        TCanvas &c = *Canvas();
        c.Brush()->SetColor(clActiveCaption);
        c.FillRect(ClientRect());
        c.Font()->Assign(*Font());
        c.Font()->SetColor(clCaptionText);
        c.SetBkMode(TRANSPARENT);
        const TRect box = FForm->CloseBox();
        c.TextRect(TRect(0, 0, box.Left - 2, Height()), 4, (Height() - c.TextHeight(QStringLiteral("Ag"))) / 2,
                   FForm->Caption());
        c.Pen()->SetColor(clCaptionText);
        c.MoveTo(box.Left + 2, box.Top + 2);
        c.LineTo(box.Right - 2, box.Bottom - 2);
        c.MoveTo(box.Right - 3, box.Top + 2);
        c.LineTo(box.Left + 1, box.Bottom - 2);
    }

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        TCustomControl::MouseDown(button, shift, x, y);
        if (button != mbLeft)
            return;
        FDown = TPoint(x, y);
        FCloseDown = FForm->CloseBox().Contains(FDown);
        FPressed = !FCloseDown;
        FDragBegun = false;
    }

    void MouseMove(TShiftState shift, int x, int y) override
    {
        TCustomControl::MouseMove(shift, x, y);
        if (!FPressed)
            return;
        const bool dragging = DockDragging() && DockDragSource() == this;
        if (!shift.Contains(ssLeft)) {
            // The button came up where this caption did not see it.
            if (dragging)
                CancelDockDrag();
            FPressed = false;
        } else if (dragging) {
            DockDragMove(ClientToScreen(TPoint(x, y)));
        } else if (FDragBegun) {
            // The drag ended without the button (Escape): nothing more until
            // the button comes up.
            FPressed = false;
        } else if (std::abs(x - FDown.X) + std::abs(y - FDown.Y)
                   >= QGuiApplication::styleHints()->startDragDistance()) {
            FDragBegun = true;
            FForm->Begin_Caption_Drag(ClientToScreen(FDown));
            if (DockDragging() && DockDragSource() == this)
                DockDragMove(ClientToScreen(TPoint(x, y)));
        }
    }

    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override
    {
        TCustomControl::MouseUp(button, shift, x, y);
        if (button != mbLeft)
            return;
        const bool closing = FCloseDown && FForm->CloseBox().Contains(TPoint(x, y));
        FCloseDown = false;
        FPressed = false;
        if (DockDragging() && DockDragSource() == this)
            EndDockDrag(ClientToScreen(TPoint(x, y)));
        else if (closing)
            FForm->Close();
    }

private:
    TFloatingDockForm *FForm;
    TPoint FDown;
    bool FPressed = false;
    bool FCloseDown = false;
    bool FDragBegun = false;
};

TFloatingDockForm::TFloatingDockForm(TComponent *owner) : TForm(owner)
{
    SetBorderStyle(bsNone);
    FCaptionBar = new TFloatingDockCaption(this);
    FCaptionBar->SetParent(this);
    FCaptionBar->SetAlign(alTop);
    FCaptionBar->SetHeight(CaptionHeight());
}

TFloatingDockForm::~TFloatingDockForm()
{
    if (DockDragSource() == FCaptionBar)
        CancelDockDrag();
    if (FClient)
        FClient->RemoveFreeNotification(this);
}

int TFloatingDockForm::CaptionHeight()
{
    return QFontMetrics(TFont().ToQFont()).height() + 6;
}

TRect TFloatingDockForm::FrameFor(const TControl *client, const TPoint &screenAt)
{
    const TSize size = Float_Client_Size(client);
    return TRect(screenAt.X, screenAt.Y, screenAt.X + size.cx, screenAt.Y + size.cy + CaptionHeight());
}

TFloatingDockForm *TFloatingDockForm::Float(TControl *client, const TPoint &screenAt)
{
    // Read before the client leaves its place: a form taken out of its
    // parent is hidden by the move.
    const bool visible = client->Visible();
    const TRect r = FrameFor(client, screenAt);
    // The window the client leaves: the floating window belongs to it, so it
    // stays usable while that window is modal (and stays above it).
    QWidget *origin = client->Handle() && client->Parent() ? client->Handle()->window() : nullptr;
    auto *form = CreateNewForm<TFloatingDockForm>(Application);
    if (origin && origin->windowHandle()) {
        form->Handle()->winId();
        form->Handle()->windowHandle()->setTransientParent(origin->windowHandle());
    }
    form->SetCaption(client->Caption());
    form->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    form->Hold(client, visible);
    if (visible)
        form->Show();
    return form;
}

TRect TFloatingDockForm::CloseBox() const
{
    const int h = FCaptionBar->Height();
    const int side = std::max(h - 6, 6);
    const int right = FCaptionBar->Width() - 3;
    return TRect(right - side, (h - side) / 2, right, (h - side) / 2 + side);
}

void TFloatingDockForm::Hold(TControl *client, bool visible)
{
    FClient = client;
    client->SetParent(this);
    client->SetAlign(alClient);
    // A form shows in the floating window as it showed before (a window put
    // inside another is hidden by the move); until the window shows, it
    // counts as hidden, which the alignment passes over: placed here.
    client->SetBounds(0, FCaptionBar->Height(), ClientWidth(), std::max(ClientHeight() - FCaptionBar->Height(), 0));
    if (dynamic_cast<TCustomForm *>(client) && client->Handle() && visible)
        client->Handle()->setVisible(true);
    client->FreeNotification(this);
}

void TFloatingDockForm::Begin_Caption_Drag(const TPoint &screenDown)
{
    if (!FClient)
        return;
    const TPoint corner = ClientToScreen(TPoint(0, 0));
    FGrab = TPoint(screenDown.X - corner.X, screenDown.Y - corner.Y);
    BeginDockDrag(FClient, this, FCaptionBar);
}

bool TFloatingDockForm::DockOver(TControl *, TRect &) { return false; }

void TFloatingDockForm::DockDrop(TControl *client)
{
    if (!FClient && client)
        Hold(client, client->Visible());
}

void TFloatingDockForm::DockRelease(TControl *client, TDockSite *to, const TPoint &screenAt)
{
    if (!client || client != FClient)
        return;
    if (!to) {
        const TRect r = FloatRect(client, screenAt);
        SetBounds(r.Left, r.Top, Width(), Height());
        return;
    }
    const bool visible = client->Visible();
    client->RemoveFreeNotification(this);
    FClient = nullptr;
    client->SetAlign(alNone);
    try {
        to->DockDrop(client);
    } catch (...) {
        // Refused: the client stays here.
        Hold(client, visible);
        throw;
    }
    // The window goes with its client; not now, its caption is still busy
    // with the release that brought the client away.
    Release();
}

TRect TFloatingDockForm::FloatRect(TControl *client, const TPoint &screenAt)
{
    if (client != FClient)
        return TDockSite::FloatRect(client, screenAt);
    const int left = screenAt.X - FGrab.X, top = screenAt.Y - FGrab.Y;
    return TRect(left, top, left + Width(), top + Height());
}

void TFloatingDockForm::Notification(TComponent *component, TOperation operation)
{
    TForm::Notification(component, operation);
    if (operation != TOperation::opRemove || component != FClient)
        return;
    FClient = nullptr;
    // An empty floating window has nothing left to show.
    if (!HasState(csDestroying))
        Release();
}
