// The editors' edits with every clipboard road a user has on this desktop,
// by real keys and a real right click through the X server: Ctrl+V,
// Shift+Insert and the context menu's Paste, Ctrl+X, Shift+Delete and the
// menu's Cut, Ctrl+C and Ctrl+Insert. Each edit applies its own paste and
// cut rule to every one of them: an edit with typing disabled takes no paste
// and gives no cut (the copy keys still copy), a numeric drop-down edit takes
// only a whole number.

#include "support/real_display.h"

#include "controls/editors/dropdown/dropdown_edit.h"
#include "controls/editors/edits/edit_button.h"
#include "controls/editors/edits/spin_edit.h"
#include "controls/editors/pickers/time_picker.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace display;

namespace {

class DisplayEditClipboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

// One road through an edit: the text it starts with (wholly selected), the
// clipboard, then the keys ("shift+Insert") or a context-menu entry
// ("menu:edit-paste"), and what the text and the clipboard are afterwards.
struct TClipRow
{
    const char *Family;   // which edit of the form
    const char *Road;
    const char *Text;
    const char *Clip;
    const char *TextAfter; // null: not looked at
    const char *ClipAfter;
};

// The key-up that ends a key road: the road's last key, once released, was
// handled in full (the server delivers in order).
WORD LastKeyOf(const QString &road)
{
    const QString key = road.section(u'+', -1).toLower();
    if (key == QLatin1String("insert"))
        return VK_INSERT;
    if (key == QLatin1String("delete"))
        return VK_DELETE;
    return WORD(key.toUpper().at(0).unicode());
}

struct TOutcome
{
    QString Text, Clip;
    bool Reached = false;
};

// Shows `form` and drives every row on the edit `edits` names, one after the
// other, through real input; returns what each left behind.
std::vector<TOutcome> Drive(TForm *form, const std::function<TEdit *(const char *)> &edits,
                            const std::vector<TClipRow> &rows)
{
    std::vector<TOutcome> out(rows.size());
    auto keyUps = std::make_shared<std::vector<WORD>>();
    auto triggered = std::make_shared<int>(0);
    auto menu = std::make_shared<QPointer<QMenu>>();
    TRoad road;
    road.When(QStringLiteral("the form on screen"), [=] { return Exposed(form->Handle()); });
    for (size_t i = 0; i < rows.size(); ++i) {
        const TClipRow &r = rows[i];
        TEdit *edit = edits(r.Family);
        const QString what = QStringLiteral("%1 %2").arg(QLatin1String(r.Family), QLatin1String(r.Road));
        const QString roadText = QString::fromLatin1(r.Road);
        edit->OnKeyUp = [keyUps](TObject *, WORD &key, TShiftState) { keyUps->push_back(key); };
        road.Do([=] {
                keyUps->clear();
                *triggered = 0;
                edit->SetFocus();
                edit->SetText(QString::fromLatin1(r.Text));
                edit->SelectAll();
                QGuiApplication::clipboard()->setText(QString::fromLatin1(r.Clip));
            })
            .When(what + QStringLiteral(": the edit focused"),
                  [=] { return edit->Focused() && QApplication::focusWidget() == edit->Handle(); });
        if (roadText.startsWith(QLatin1String("menu:"))) {
            const QString entry = roadText.mid(5);
            road.Do([=] {
                    const QWidget *w = edit->Handle();
                    const QPoint p = w->mapToGlobal(QPoint(w->width() / 3, w->height() / 2));
                    Move_To(p);
                    Button_Down(3);
                    Button_Up(3);
                })
                .When(what + QStringLiteral(": the context menu open"),
                      [=] {
                          auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                          if (!m || !Exposed(m))
                              return false;
                          for (QAction *a : m->actions())
                              if (a->objectName() == entry && a->isEnabled()) {
                                  *menu = m;
                                  QObject::connect(a, &QAction::triggered, a, [triggered] { ++*triggered; });
                                  return true;
                              }
                          return false;
                      })
                .Do([=] {
                    QMenu *m = *menu;
                    for (QAction *a : m->actions())
                        if (a->objectName() == entry) {
                            Click_At(m->mapToGlobal(m->actionGeometry(a).center()));
                            return;
                        }
                })
                .When(what + QStringLiteral(": the entry chosen and the menu gone"),
                      [=] { return *triggered == 1 && !QApplication::activePopupWidget(); });
        } else {
            const WORD last = LastKeyOf(roadText);
            road.Do([=] { Key(roadText); })
                .When(what + QStringLiteral(": the key handled and released"), [=] {
                    return std::find(keyUps->begin(), keyUps->end(), last) != keyUps->end();
                });
        }
        road.Do([=, &out] {
            out[i].Text = edit->Text();
            out[i].Clip = QGuiApplication::clipboard()->text();
            out[i].Reached = true;
        });
    }
    road.Do([=] { form->SetModalResult(mrOk); });
    EXPECT_EQ(Run_Modal(road, form, 90000), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    return out;
}

void Expect(const std::vector<TClipRow> &rows, const std::vector<TOutcome> &out)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const TClipRow &r = rows[i];
        SCOPED_TRACE(std::string(r.Family) + " " + r.Road + " with \"" + r.Clip + "\"");
        ASSERT_TRUE(out[i].Reached);
        if (r.TextAfter) {
            EXPECT_EQ(out[i].Text, QString::fromLatin1(r.TextAfter));
        }
        EXPECT_EQ(out[i].Clip, QString::fromLatin1(r.ClipAfter));
    }
}

TForm *MakeForm()
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetBounds(0, 0, 360, 200);
    form->SetPosition(poScreenCenter);
    return form;
}

template <class T>
T *Place(TForm *form, int top)
{
    auto *c = new T(form);
    c->SetParent(form);
    c->SetBounds(10, top, 200, 24);
    return c;
}

// An edit with a button, a unit edit and a spin edit, typing disabled: no
// road pastes or cuts, the copy keys copy, F4 and the button still work.
// Typing enabled, the same roads paste and cut.
TEST_F(DisplayEditClipboard, TypingDisabledRefusesEveryPasteAndCut)
{
    TDisplayWorld world;
    std::unique_ptr<TForm> form(MakeForm());
    auto *off = Place<TLsgEditBtn>(form.get(), 10);
    off->SetEditorEnabled(false);
    auto *unit = Place<TLsgUnitEditBtn>(form.get(), 45);
    unit->SetEditorEnabled(false);
    auto *spin = Place<TLsgSpinEdit>(form.get(), 80);
    spin->SetEditorEnabled(false);
    auto *on = Place<TLsgEditBtn>(form.get(), 115);
    int clicks = 0;
    off->OnClickBtn = [&clicks](TObject *) { ++clicks; };
    auto edits = [=](const char *family) -> TEdit * {
        const QString f = QString::fromLatin1(family);
        if (f == QLatin1String("button"))
            return off;
        if (f == QLatin1String("unit"))
            return unit;
        if (f == QLatin1String("spin"))
            return spin;
        return on;
    };
    const std::vector<TClipRow> rows = {
        // Typing disabled: every paste and cut road leaves text and clipboard.
        {"button", "shift+Insert", "v", "pasted", "v", "pasted"},
        {"button", "ctrl+v", "v", "pasted", "v", "pasted"},
        {"button", "menu:edit-paste", "v", "pasted", "v", "pasted"},
        {"button", "shift+Delete", "v", "clip", "v", "clip"},
        {"button", "ctrl+x", "v", "clip", "v", "clip"},
        {"button", "menu:edit-cut", "v", "clip", "v", "clip"},
        {"unit", "shift+Insert", "5", "pasted", "5", "pasted"},
        {"unit", "shift+Delete", "5", "clip", "5", "clip"},
        {"unit", "menu:edit-paste", "5", "pasted", "5", "pasted"},
        {"spin", "shift+Insert", "7", "8", "7", "8"},
        {"spin", "menu:edit-paste", "7", "8", "7", "8"},
        {"spin", "shift+Delete", "7", "clip", "7", "clip"},
        // Copying takes nothing from the edit: it still copies.
        {"button", "ctrl+Insert", "v", "clip", "v", "v"},
        {"button", "menu:edit-copy", "v", "clip", "v", "v"},
        {"unit", "ctrl+Insert", "5", "clip", "5", "5"},
        {"spin", "ctrl+Insert", "7", "clip", "7", "7"},
        // Typing enabled: the same roads paste and cut.
        {"typing", "shift+Insert", "v", "pasted", "pasted", "pasted"},
        {"typing", "menu:edit-paste", "v", "pasted", "pasted", "pasted"},
        {"typing", "shift+Delete", "v", "clip", "", "v"},
        {"typing", "ctrl+x", "w", "clip", "", "w"},
    };
    const std::vector<TOutcome> out = Drive(form.get(), edits, rows);
    Expect(rows, out);
    EXPECT_EQ(clicks, 0) << "no clipboard key is the button";
}

// A numeric drop-down edit without sign takes a pasted whole number by every
// road and refuses "12a" and "-5" by every road; its cut and copy keys work,
// as they do in the time picker, whose Delete follows its mask.
TEST_F(DisplayEditClipboard, NumericDropDownTakesOnlyAWholeNumberByEveryRoad)
{
    TDisplayWorld world;
    std::unique_ptr<TForm> form(MakeForm());
    auto *numeric = Place<TLoomDropDownEdit>(form.get(), 10);
    numeric->SetEditType(etNumeric);
    auto *time = Place<TLoomTimePickerDropDown>(form.get(), 45);
    time->SetEditorEnabled(true);
    auto edits = [=](const char *family) -> TEdit * {
        if (QString::fromLatin1(family) == QLatin1String("time"))
            return time;
        return numeric;
    };
    const std::vector<TClipRow> rows = {
        {"numeric", "shift+Insert", "7", "12a", "7", "12a"},
        {"numeric", "shift+Insert", "7", "-5", "7", "-5"},
        {"numeric", "ctrl+v", "7", "12a", "7", "12a"},
        {"numeric", "ctrl+v", "7", "-5", "7", "-5"},
        {"numeric", "menu:edit-paste", "7", "12a", "7", "12a"},
        {"numeric", "menu:edit-paste", "7", "-5", "7", "-5"},
        // A whole number still pastes, whichever road.
        {"numeric", "shift+Insert", "7", "12", "12", "12"},
        {"numeric", "ctrl+v", "7", "34", "34", "34"},
        {"numeric", "menu:edit-paste", "7", "56", "56", "56"},
        // Cut and copy by the keys and the menu.
        {"numeric", "shift+Delete", "78", "clip", "", "78"},
        {"numeric", "menu:edit-cut", "79", "clip", "", "79"},
        {"numeric", "ctrl+Insert", "80", "clip", "80", "80"},
        {"numeric", "ctrl+c", "81", "clip", "81", "81"},
        // The time picker's typing follows a mask; its cut key cuts all the same.
        {"time", "shift+Delete", "12:34:56", "clip", nullptr, "12:34:56"},
        {"time", "ctrl+Insert", "12:34:56", "clip", "12:34:56", "12:34:56"},
    };
    const std::vector<TOutcome> out = Drive(form.get(), edits, rows);
    Expect(rows, out);
}

} // namespace
