// TLoomStringGrid: what a press does on the interactive content of a cell
// text: anchors (a link opened, or a jump to a cell with "CELL://RnCm") and
// CONTROL tags (check boxes and radio items toggled in the text, buttons
// held, edits and combos opened over the control to change its VALUE).

#include "controls/grid/core/grid_text.h"
#include "controls/grid/edit/cell_editor_registry.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/html/html_draw.h"
#include "controls/html/html_text.h"

#include "platform/services/url_opener.h"
#include "platform/ui/stdctrls.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Links the grid opens by itself: a cell text comes from project files, so
// only what a browser or mail program takes is handed to the desktop, never
// a program or a local path.
bool SafeToOpen(const QString &anchor)
{
    const QUrl url(anchor.trimmed());
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                             || scheme == QLatin1String("mailto"));
}

// "R3C2" (any case) after "CELL://": row 3, column 2.
bool ParseCellAnchor(const QString &rest, int &ACol, int &ARow)
{
    // Anchored at the start only, so "R3C2 and more" still gives row 3, column 2. The numbers are
    // taken as they stand, counted from 0 like the grid's own indexes.
    static const QRegularExpression re(QStringLiteral("^[Rr](\\d+)[Cc](\\d+)"));
    if (rest.size() < 4)
        return false;
    const QRegularExpressionMatch m = re.match(rest);
    if (!m.hasMatch())
        return false;
    // A number too large for an int matches the pattern but fails in toInt, which then returns 0.
    // Without the two flags such an anchor would jump to row or column 0.
    bool ok1 = false, ok2 = false;
    ARow = m.captured(1).toInt(&ok1);
    ACol = m.captured(2).toInt(&ok2);
    return ok1 && ok2;
}

} // namespace

bool TLoomStringGrid::HitCellText(int ACol, int ARow, int X, int Y, THTMLDrawResult &Out)
{
    // ACol is the column as displayed, while texts and check boxes are looked up under the real
    // column. Out also carries input: EditNextCellControl puts a control's ID into it beforehand
    // to get that control's rectangle back.
    const int RCol = RealColIndex(ACol);
    const QString text = Cells(RCol, ARow);
    TRect R = CellRect(ACol, ARow);
    R = TRect(R.Left + FXYOffset.X + 1, R.Top + FXYOffset.Y + 1, R.Right - FXYOffset.X, R.Bottom);
    if (HasCheckBox(RCol, ARow))
        R.Left += ControlLook()->CheckSize();
    TCanvas &c = *Canvas();
    // The hit depends on the widths of the characters, so the canvas needs the font of this kind
    // of cell before the text is laid out.
    const bool fixed = ACol < FixedCols() || ARow < FixedRows();
    c.Font()->Assign(fixed ? FFixedFont : *Font());
    THTMLDrawArgs args;
    args.HitX = X;
    args.HitY = Y;
    args.HitTestOnly = true;
    args.Window = this;
    if (!UseRightToLeftOrientation())
        return HTMLDrawText(c, text, R, args, Out);
    // The text stands upright in the mirrored cell: it is hit there, and
    // what it reports is taken back to the grid's coordinates.
    args.HitX = MirrorX(X);
    args.ReadingOrder = 1;
    const bool hit = HTMLDrawText(c, text, MirrorRect(R), args, Out);
    if (!Out.HitAnchorRect.IsEmpty())
        Out.HitAnchorRect = MirrorRect(Out.HitAnchorRect);
    if (!Out.HitControlRect.IsEmpty())
        Out.HitControlRect = MirrorRect(Out.HitControlRect);
    return hit;
}

// Returns true when the press is used up here, false when the cell has nothing interactive for it.
// ACol is the displayed column; edits to the text go to RCol.
bool TLoomStringGrid::CellTextPress(int ACol, int ARow, int X, int Y)
{
    const int RCol = RealColIndex(ACol);
    QString text = Cells(RCol, ARow);
    gridtext::TLongTextFacts &facts = LongTextFacts();
    const bool html = facts.Kind(text, FEnableHTML) == 1;
    // Plain text matters only while FURLShow is on, and then only if the whole text counts as a
    // URL.
    if (!FURLShow && !html)
        return false;
    QString anchor;
    THTMLDrawResult hit;
    if (!html) {
        if (facts.IsURL(text))
            anchor = text;
    } else {
        HitCellText(ACol, ARow, X, Y, hit);
        anchor = hit.HitAnchor;
        // A control without an anchor lends its ID to the variable, just to enter the branch
        // below. There hit.HitControlID tells a control from a link.
        if (anchor.isEmpty() && !hit.HitControlID.isEmpty())
            anchor = hit.HitControlID;
    }

    if (!anchor.isEmpty()) {
        bool autoHandle = true;
        bool editable = (Options().Contains(goEditing) || FEditDisable) && !ReadOnly(RCol, ARow);
        const QString id = hit.HitControlID;
        if (!id.isEmpty())
            DoCanEditCell(RCol, ARow, editable);
        if (!id.isEmpty() && editable) {
            if (FCtrlEditing) {
                EndCellControlEdit();
                // Closing the open control editor may have written its value into this same cell.
                // Going on with the earlier copy would put the old text back in SetCells below.
                text = Cells(RCol, ARow);
            }
            const QString type = hit.HitControlType.toUpper();
            QString value = hit.HitControlValue;
            if (type == QLatin1String("BUTTON")) {
                // FCtrlXY holds the real column, but RepaintCell takes the displayed one.
                FCtrlXY = TPoint(RCol, ARow);
                FCtrlDown = true;
                RepaintCell(ACol, ARow);
            } else if (type == QLatin1String("CHECK")) {
                // A checked box is "TRUE" in any case; anything else is unchecked.
                value = value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? QStringLiteral("FALSE")
                                                                                        : QStringLiteral("TRUE");
                SetHTMLControlValue(text, id, value);
                SetCells(RCol, ARow, text);
            } else if (type == QLatin1String("RADIO")) {
                static const QRegularExpression tag(QStringLiteral("<CONTROL\\b[^>]*>"),
                                                    QRegularExpression::CaseInsensitiveOption);
                static const QRegularExpression radio(QStringLiteral("TYPE\\s*=\\s*\"?RADIO\"?"),
                                                      QRegularExpression::CaseInsensitiveOption);
                static const QRegularExpression idAttr(QStringLiteral("ID\\s*=\\s*\"([^\"]*)\""),
                                                       QRegularExpression::CaseInsensitiveOption);
                // All radio items of a cell form one group. With A, B and C in the text and a
                // press on B, the three are set to "FALSE" and then B to "TRUE". An item whose ID
                // is not in double quotes is not collected.
                QStringList radios;
                for (auto it = tag.globalMatch(text); it.hasNext();) {
                    const QString t = it.next().captured(0);
                    const QRegularExpressionMatch m = idAttr.match(t);
                    if (radio.match(t).hasMatch() && m.hasMatch())
                        radios << m.captured(1);
                }
                for (const QString &r : radios)
                    SetHTMLControlValue(text, r, QStringLiteral("FALSE"));
                value = QStringLiteral("TRUE");
                SetHTMLControlValue(text, id, value);
                SetCells(RCol, ARow, text);
            }
            // The handler hears the value after the toggle for CHECK and RADIO, and the value
            // found by the hit test for the other types.
            if (OnControlClick)
                OnControlClick(this, ARow, ACol, id, type, value);
            // Called for every type: it returns at once unless the type is one of the edits or a
            // combo. The text passed already holds a toggled value.
            ShowCellControlEditor(text, type, ARow, RCol, ACol, hit.HitControlRect, value, id);
            autoHandle = false;
        } else if (!hit.HitAnchor.isEmpty() || !html) {
            if (OnAnchorClick)
                OnAnchorClick(this, ARow, ACol, anchor, autoHandle);
        } else {
            // A control that may not be edited uses the press up. Its ID stands in the anchor
            // variable and must not be taken for a link.
            autoHandle = false;
        }
        if (autoHandle) {
            const int at = anchor.toUpper().indexOf(QLatin1String("CELL://"));
            if (at < 0) {
                if (SafeToOpen(anchor))
                    UrlOpener().Open(QUrl(anchor.trimmed()));
            } else {
                int c = -1, r = -1;
                // A jump outside the grid is ignored: with 10 rows, R9 is the last one reached.
                if (ParseCellAnchor(anchor.mid(at + 7), c, r) && c >= 0 && r >= 0 && c < ColCount()
                    && r < RowCount()) {
                    SetRow(r);
                    SetCol(c);
                    ScrollInView(c, r);
                }
            }
        }
        // True even if nothing was opened, so a refused link does not turn into an ordinary click
        // on the cell.
        return true;
    }
    // The press fell beside the controls of the cell. It counts as a click and moves the focus,
    // but no inplace editor is to show the raw tags.
    if (html && text.toUpper().contains(QLatin1String("<CONTROL"))) {
        if (OnClickCell)
            OnClickCell(this, ARow, ACol);
        HideInplaceEdit();
        if (ACol >= FixedCols() && ARow >= FixedRows())
            TBaseGrid::FocusCell(ACol, ARow, true);
        return true;
    }
    return false;
}

void TLoomStringGrid::TrackAnchor(int ACol, int ARow, int X, int Y)
{
    // The anchor under the mouse is compared with FAnchor, the one entered last, so the exit and
    // enter events come only when it changes. A position outside the cells leaves the anchor empty
    // and thereby ends the last one.
    QString anchor, title;
    if (ACol >= 0 && ARow >= 0 && ACol < ColCount() && ARow < RowCount()) {
        // At every move of the mouse: a long text is searched once while it
        // stays the same (see TLongTextFacts).
        gridtext::TLongTextFacts &facts = LongTextFacts();
        const QString text = Cells(RealColIndex(ACol), ARow);
        if (facts.Kind(text, FEnableHTML) == 1) {
            THTMLDrawResult hit;
            if (HitCellText(ACol, ARow, X, Y, hit)) {
                anchor = hit.HitAnchor;
                title = hit.HitTitle;
            }
        } else if (FURLShow && facts.IsURL(text)) {
            // A plain URL raises the flag only: it has no enter, exit or hint events. Nothing in
            // this method lowers the flag again.
            FOverAnchor = true;
        }
    }
    if (!anchor.isEmpty()) {
        FOverAnchor = true;
        if (anchor != FAnchor) {
            if (!FAnchor.isEmpty() && OnAnchorExit)
                OnAnchorExit(this, ARow, ACol, FAnchor);
            FAnchor = anchor;
            // An anchor without a title of its own may get its hint here.
            if (title.isEmpty() && OnAnchorHint) {
                // The hint starts as the anchor itself, which is what shows if the handler leaves
                // it alone.
                QString hint = anchor;
                OnAnchorHint(this, ARow, ACol, hint);
                ClientWidget()->setToolTip(hint);
            }
            if (OnAnchorEnter)
                OnAnchorEnter(this, ARow, ACol, anchor);
        }
    } else if (!FAnchor.isEmpty()) {
        // FAnchor is cleared before the event, so a handler that brings the mouse tracking back
        // here does not get a second exit for the same anchor.
        const QString left = FAnchor;
        FAnchor.clear();
        if (OnAnchorExit)
            OnAnchorExit(this, ARow, ACol, left);
    }
}

// ---- control editors ---------------------------------------------------------------------

void TLoomStringGrid::ShowCellControlEditor(const QString &CellText, const QString &CtrlType, int ARow, int RealCol,
                                            int ACol, const TRect &CtrlRect, const QString &CtrlValue,
                                            const QString &CtrlID)
{
    // Opens the edit or combo over the control and records in the FCtrl fields what
    // EndCellControlEdit needs to write the value back. BUTTON, CHECK and RADIO open nothing.
    const QString type = CtrlType.toUpper();
    const bool edit = type == QLatin1String("EDIT") || type == QLatin1String("PASSWORD")
                      || type == QLatin1String("MASK");
    if (!edit && type != QLatin1String("COMBO"))
        return;
    // The editors of CONTROL tags come with the registered cell editors.
    TCellEditorSet *set = CellEditors();
    if (!set)
        return;
    // Set before the editor is filled and focused: its exit handler works from these fields alone.
    FCtrlXY = TPoint(RealCol, ARow);
    FCtrlID = CtrlID;
    FCtrlType = type;
    FCtrlEditing = true;
    const int maxLen = GetHTMLControlMaxLen(CellText, CtrlID);
    if (edit) {
        TEdit *editor = FEditControl = set->ControlEdit();
        editor->OnExit = [this](TObject *) { EndCellControlEdit(); };
        // Password character and mask are set at each opening, also to nothing, because the same
        // editor may have served a control of another type before.
        editor->SetPasswordChar(type == QLatin1String("PASSWORD") ? QChar(u'*') : QChar());
        set->SetControlEditMask(type == QLatin1String("MASK") ? GetHTMLControlProp(CellText, CtrlID) : QString());
        editor->SetText(CtrlValue);
        // A control 60 wide gets an editor of 56; one of 10 would get 6 and is held at 8.
        editor->SetBounds(CtrlRect.Left + 1, CtrlRect.Top + 8, std::max(CtrlRect.Width() - 4, 8), 14);
        editor->SetMaxLength(std::max(maxLen, 0));
        editor->Show();
        editor->BringToFront();
        if (editor->CanFocus())
            editor->SetFocus();
        return;
    }
    TComboBox *combo = FComboControl = set->ControlCombo();
    combo->OnExit = [this](TObject *) { EndCellControlEdit(); };
    // The cell and the ID are read when an item is chosen, not captured at the opening. FCtrlXY.X
    // is a real column and is turned back for the event.
    combo->OnSelect = [this, combo](TObject *) {
        if (OnControlComboSelect)
            OnControlComboSelect(this, FCtrlXY.Y, DisplColIndex(FCtrlXY.X), combo->ItemIndex(), FCtrlID, combo->Text());
    };
    TStringList values;
    bool editable = true;
    int dropCount = 8;
    if (OnControlComboList)
        OnControlComboList(this, ARow, ACol, CtrlID, type, CtrlValue, &values, editable, dropCount);
    combo->SetStyle(editable ? TComboBoxStyle::csDropDown : TComboBoxStyle::csDropDownList);
    combo->Items()->Assign(&values);
    combo->SetDropDownCount(std::max(dropCount, 1));
    // The index is -1 for a value missing from the list. An editable combo still shows it, through
    // the text set after the index.
    const int at = values.IndexOf(CtrlValue);
    combo->SetItemIndex(at);
    if (editable)
        combo->SetText(CtrlValue);
    combo->SetMaxLength(std::max(maxLen, 0));
    // The height of the list: the item height times DropCount + 2.
    const int itemHeight = std::max(combo->Widget()->fontMetrics().height(), 1);
    // The height includes the dropped list: a font height of 16 and 8 rows give 16 * 10 = 160.
    combo->SetBounds(CtrlRect.Left - 1, CtrlRect.Top + 4, std::max(CtrlRect.Width(), 16),
                     itemHeight * (std::max(dropCount, 1) + 2));
    combo->Show();
    combo->BringToFront();
    if (combo->CanFocus())
        combo->SetFocus();
    combo->SetDroppedDown(true);
}

TWinControl *TLoomStringGrid::CellControlEditor() const
{
    // The two pointers keep their last values after an edit ends, so FCtrlEditing has to be asked
    // first and the type tells which one is current.
    if (!FCtrlEditing)
        return nullptr;
    if (FCtrlType == QLatin1String("COMBO"))
        return FComboControl;
    return FEditControl;
}

void TLoomStringGrid::FocusNextCellControl(int ACol, int ARow, const QString &CtrlID)
{
    // Takes a real column, unlike EditNextCellControl, and checks it before converting it to the
    // displayed one.
    if (ACol < 0 || ACol >= TotalColCount()) {
        if (CanFocus())
            SetFocus();
        return;
    }
    EditNextCellControl(DisplColIndex(ACol), ARow, CtrlID);
}

void TLoomStringGrid::EditNextCellControl(int ACol, int ARow, const QString &ControlID)
{
    const int RCol = ACol >= 0 && ACol < ColCount() ? RealColIndex(ACol) : -1;
    if (RCol < 0 || RCol >= TotalColCount() || ARow < 0 || ARow >= RowCount()) {
        if (CanFocus())
            SetFocus();
        return;
    }
    // An empty ControlID starts the walk at the first control, as Enter and F2 do. With A, B and C
    // in the text and ControlID A, it tries B, then C, then gives the focus back to the grid.
    const QString text = Cells(RCol, ARow);
    // A text may repeat an ID: the walk never takes more steps than the text
    // has controls, so it cannot circle.
    const int controls = int(text.count(QLatin1String("<CONTROL"), Qt::CaseInsensitive));
    QString id = ControlID;
    for (int step = 0; step < controls; ++step) {
        id = NextHTMLControlID(text, id);
        if (id.isEmpty())
            break;
        // Where the renderer puts the control (the cell moved in by XYOffset
        // + 1, right of a check box); a control cut off below has no place to
        // edit at, and the walk goes on to the one after it.
        THTMLDrawResult hit;
        hit.HitControlID = id;
        // The point lies far outside any cell, so nothing is hit by position and the answer can
        // only be for the ID set above.
        if (HitCellText(ACol, ARow, -1000000, -1000000, hit) && hit.HitControlID == id) {
            QString value;
            GetHTMLControlValue(text, id, value);
            ShowCellControlEditor(text, hit.HitControlType, ARow, RCol, ACol, hit.HitControlRect, value, id);
            // A button, check box or radio item opens no editor, so the state still does not name
            // this ID and the walk goes on.
            if (FCtrlEditing && FCtrlID == id)
                return;
        }
    }
    if (CanFocus())
        SetFocus();
}

void TLoomStringGrid::EndCellControlEdit()
{
    if (!FCtrlEditing)
        return;
    // Cleared first: hiding a focused editor can fire its OnExit, which calls this method again,
    // and that second call must return at once.
    FCtrlEditing = false;
    const bool edit = FCtrlType != QLatin1String("COMBO");
    TWinControl *ctl = edit ? static_cast<TWinControl *>(FEditControl) : FComboControl;
    const QString value = ctl ? ctl->Text() : QString();
    const int RCol = FCtrlXY.X;
    const int ARow = FCtrlXY.Y;
    // Rows or columns may have gone while the editor was open; the value is then not stored, but
    // the editor is still hidden and the event fired.
    if (RCol >= 0 && ARow >= 0 && ARow < RowCount() && RCol < TotalColCount()) {
        QString text = Cells(RCol, ARow);
        if (SetHTMLControlValue(text, FCtrlID, value))
            SetCells(RCol, ARow, text);
    }
    if (ctl)
        ctl->Hide();
    // Copied before the event, because a handler may open the next control and so overwrite the
    // fields.
    const QString id = FCtrlID;
    const QString type = FCtrlType;
    FCtrlType.clear();
    if (OnControlEditDone)
        OnControlEditDone(this, ARow, DisplColIndex(RCol), id, type, value);
}
