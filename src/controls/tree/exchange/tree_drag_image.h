#pragma once

// The picture that follows the pointer while nodes are dragged. Qt's drag
// loop owns the pointer, so the picture is a window of our own: it keeps a
// copy of the screen under the picture, blends the picture onto that copy
// and shows the result where the picture stands. Moving it keeps the part of
// the saved screen that the new place still covers and captures only the
// strips that come newly under it.

#include "platform/gfx/graphics.h"
#include "controls/tree/tree_types.h"
#include "platform/gfx/types.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>

class QMimeData;
class QWidget;

enum class TTreeDragMoveRestriction { dmrNone, dmrHorizontalOnly, dmrVerticalOnly };
using enum TTreeDragMoveRestriction;

enum class TTreeDragImageState { disHidden, disInDrag, disPrepared, disSystemSupport };
using enum TTreeDragImageState;
using TTreeDragImageStates = TEnumSet<TTreeDragImageState, uint8_t>;

class TTreeDragImage
{
public:
    TTreeDragImage();
    ~TTreeDragImage();
    TTreeDragImage(const TTreeDragImage &) = delete;
    TTreeDragImage &operator=(const TTreeDragImage &) = delete;

    // The constant alpha of the blend (0..255).
    uint8_t Transparency() const { return FTransparency; }
    void SetTransparency(uint8_t value) { FTransparency = value; }
    // Brightness added to the picture before the blend, and to the blended
    // result after it (-128..127).
    int8_t PreBlendBias() const { return FPreBlendBias; }
    void SetPreBlendBias(int8_t value) { FPreBlendBias = value; }
    int8_t PostBlendBias() const { return FPostBlendBias; }
    void SetPostBlendBias(int8_t value) { FPostBlendBias = value; }
    // Blend with the picture's own alpha, opaque in the middle and fading
    // towards the border.
    bool Fade() const { return FFade; }
    void SetFade(bool value) { FFade = value; }
    TTreeDragMoveRestriction MoveRestriction() const { return FRestriction; }
    void SetMoveRestriction(TTreeDragMoveRestriction value) { FRestriction = value; }
    // A colour of the picture that becomes fully transparent (clNone: none).
    TColor ColorKey() const { return FColorKey; }
    void SetColorKey(TColor value) { FColorKey = value; }

    // Sets up a drag: `picture` shown with its top-left at `imagePosition`
    // (screen), the pointer at `hotSpot` (screen). The picture shows with
    // the first ShowDragImage.
    void PrepareDrag(const QImage &picture, TPoint imagePosition, TPoint hotSpot, const QMimeData *dataObject);
    // Moves the picture for the pointer at `p` (screen); true when anything
    // had to be moved or repainted.
    bool DragTo(TPoint p, bool forceRepaint);
    void ShowDragImage();
    void HideDragImage();
    // Hides the picture and forgets the drag.
    void EndDrag();
    // The picture's screen rectangle while visible, else empty.
    TRect GetDragImageRect() const;
    // The part `r` (screen) of what lies under the picture changed: `paint`
    // draws it anew into the saved background (the painter is set so that
    // it draws in screen coordinates).
    void RecaptureBackground(const TRect &r, const std::function<void(QPainter &)> &paint, bool reshowDragImage);
    bool WillMove(TPoint p) const;
    bool Visible() const;
    TTreeDragImageStates States() const { return FStates; }
    TPoint ImagePosition() const { return FImagePosition; }

    // The saved screen under the picture, and what is shown (the picture
    // blended onto it).
    const QImage &BackImage() const { return FBackImage; }
    const QImage &AlphaImage() const { return FAlphaImage; }
    // The window that shows the picture (nil before the first show).
    QWidget *Window() const;

    // Reads a rectangle of the screen (replaceable, e.g. by tests). The
    // default grabs the primary screen; what it cannot read is white.
    static std::function<QImage(const QRect &screenRect)> GrabScreen;

private:
    class TPictureWindow;
    void Capture(const QRect &screenRect, const QPoint &into);
    void Compose();
    void Present();

    uint8_t FTransparency = 128;
    int8_t FPreBlendBias = 0;
    int8_t FPostBlendBias = 0;
    bool FFade = false;
    TTreeDragMoveRestriction FRestriction = dmrNone;
    TColor FColorKey = clNone;
    TTreeDragImageStates FStates;
    QImage FBackImage;
    QImage FAlphaImage;
    QImage FDragImage;
    TPoint FImagePosition;
    TPoint FLastPosition;
    std::unique_ptr<TPictureWindow> FWindow;
};
