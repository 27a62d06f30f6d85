#pragma once

// TLoomRichEdit: the rich-text control of the table control. The grid keeps
// two: a hidden one that converts and measures the RTF of rich cells, and the
// in-place editor of edRichEdit cells. Its content loads from and saves to
// RTF through our own reader and writer (rtf_codec).

#include "platform/gfx/types.h"
#include "platform/ui/wincontrol.h"

#include <QByteArray>

class QTextDocument;
class QTextEdit;
class TLoomStringGrid;

class TLoomRichEdit : public TWinControl
{
public:
    explicit TLoomRichEdit(TLoomStringGrid *AGrid);
    ~TLoomRichEdit() override;
    QString ClassName() const override { return QStringLiteral("TLoomRichEdit"); }

    TLoomStringGrid *Grid() const { return FGrid; }
    // Before the grid goes: the control no longer calls it.
    void Detach() { FGrid = nullptr; }
    void ReCreate();

    // The size the content asked for at its last change.
    int ReqWidth() const { return FReqWidth; }
    int ReqHeight() const { return FReqHeight; }
    bool Locked() const { return FLocked; }
    void Lock() { FLocked = true; }
    void Unlock() { FLocked = false; }

    // The selection's character offset: 0, 40 twips down or 40 twips up.
    void SelNormal() { SetSelOffset(0); }
    void SelSubscript() { SetSelOffset(-40); }
    void SelSuperscript() { SetSelOffset(40); }
    bool IsSelNormal() const { return SelOffset() == 0; }
    bool IsSelSubscript() const { return SelOffset() == -40; }
    bool IsSelSuperscript() const { return SelOffset() == 40; }

    // A cell text in the editor: RTF (one byte per character) shown as rich
    // text, its pictures kept as they came (rtf::TReadLimits::
    // KeepPictureGroups), anything else as plain text. CellText gives back
    // the text loaded while nothing was changed, else the content as RTF
    // cell text. An edit the cell would lose by is refused: where the
    // editor shows only the start of the cell (one it could not read, past
    // the plain-text cut) or the RTF would be more than a cell reads
    // (rtf::MaxBytes), CellText gives back the text loaded, and the user is
    // told once why (an error box, after the key that stores).
    void LoadCellText(const QString &Text);
    QString CellText() const;
    // Types the text over the selection, as keys would.
    void TypeText(const QString &Text);
    // True when the bytes were read as RTF; otherwise they show as plain text.
    bool LoadRtf(const QByteArray &Bytes);
    // The same for a cell text (RTF one byte per character), made bytes
    // only as far as the read goes.
    bool LoadCellRtf(const QString &Text);
    QByteArray SaveRtf() const;
    void Clear();
    bool IsEmpty() const;
    void SelectAll();
    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    void SetSelLength(int Value);

    QTextDocument *Document() const;
    QTextEdit *Widget() const { return FEdit; }

    // The selection's start or length changed, by the user or by code; a
    // content loaded anew starts from its own selection without a word.
    TNotifyEvent OnSelectionChange;

protected:
    QString GetText() const override;
    void SetTextBuf(const QString &Text) override;
    void Dispatch(TMessage &Message) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void DoExit() override;
    int ColorRole() const override;

private:
    void SetSelOffset(int Twips);
    int SelOffset() const;
    void RequestResize();
    void TellSelection();
    void ForgetSelection();
    void TellRefusal(const QString &Why) const;
    // After a document was loaded (Read: as RTF): the selection and size anew.
    bool Loaded(bool Read);

    TLoomStringGrid *FGrid;
    QTextEdit *FEdit;
    int FReqWidth = 0;
    int FReqHeight = 0;
    bool FLocked = false;
    QString FCellText;
    // The cell text loaded shows only in part (see LoadCellText); a refused
    // edit was told of.
    bool FCellShownInPart = false;
    mutable bool FRefusalTold = false;
    int FToldSelStart = 0;
    int FToldSelLength = 0;
};
