// The clipboard keys of the editors' edits as key messages sent by code (a
// control handing a key on to an edit), which carry no native event: each
// goes through the edit's clipboard rule as the keys typed do.

#include "dropdown_test_util.h"

#include "controls/editors/dropdown/dropdown_edit.h"
#include "controls/editors/edits/edit_button.h"
#include "controls/editors/edits/spin_edit.h"

#include "platform/ui/keys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace dropdowntest;

namespace {

// Keys sent by code with Shift or Ctrl held, as the layer last saw them.
void HeldKey(TWinControl *c, Qt::KeyboardModifiers held, WORD vk, QChar ch = QChar())
{
    NoteInputState(held, Qt::NoButton);
    c->KeyStroke(vk, 0, ch, nullptr);
    c->KeyRelease(vk, 0, nullptr);
    NoteInputState(Qt::NoModifier, Qt::NoButton);
}

struct TCodeKeyRoad
{
    const char *Name;
    std::function<void(TWinControl *)> Go;
    bool Pastes; // else it cuts
};

const TCodeKeyRoad Roads[] = {
    {"Shift+Insert sent by code", [](TWinControl *c) { HeldKey(c, Qt::ShiftModifier, VK_INSERT); }, true},
    {"Ctrl+V sent by code", [](TWinControl *c) { HeldKey(c, Qt::ControlModifier, 'V', QChar(22)); }, true},
    {"Shift+Delete sent by code", [](TWinControl *c) { HeldKey(c, Qt::ShiftModifier, VK_DELETE); }, false},
    {"Ctrl+X sent by code", [](TWinControl *c) { HeldKey(c, Qt::ControlModifier, 'X', QChar(24)); }, false},
};

class EditClipboardRoads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Form->Show();
    }
    void TearDown() override { delete Form; }
    template <class T>
    T *Place()
    {
        auto *c = new T(Form);
        c->SetParent(Form);
        c->SetBounds(10, 10, 150, 24);
        return c;
    }
    // Runs `road` on `edit` holding `text` wholly selected with `clip` on the
    // clipboard.
    void Run(const TCodeKeyRoad &road, TEdit *edit, const char *text, const char *clip)
    {
        edit->SetFocus();
        edit->SetText(QString::fromLatin1(text));
        edit->SelectAll();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(clip));
        road.Go(edit);
    }
    QString Clip() const { return QGuiApplication::clipboard()->text(); }
    TForm *Form = nullptr;
};

TEST_F(EditClipboardRoads, TypingDisabledRefusesThemAll)
{
    auto *button = Place<TLsgEditBtn>();
    button->SetEditorEnabled(false);
    auto *spin = Place<TLsgSpinEdit>();
    spin->SetEditorEnabled(false);
    auto *typing = Place<TLsgEditBtn>();
    for (const TCodeKeyRoad &road : Roads) {
        SCOPED_TRACE(road.Name);
        for (TEdit *off : {static_cast<TEdit *>(button), static_cast<TEdit *>(spin)}) {
            Run(road, off, "7", "8");
            EXPECT_EQ(off->Text(), QStringLiteral("7"));
            EXPECT_EQ(Clip(), QStringLiteral("8"));
        }
        Run(road, typing, "7", "8");
        EXPECT_EQ(typing->Text(), road.Pastes ? QStringLiteral("8") : QString()) << "typing enabled";
        EXPECT_EQ(Clip(), road.Pastes ? QStringLiteral("8") : QStringLiteral("7"));
    }
}

// An edit with a clipboard rule of its own sees every clipboard key as its
// clipboard message, whether the key is a character (Ctrl+C, Ctrl+V, Ctrl+X)
// or a key-down (Ctrl+Insert, Shift+Insert, Shift+Delete); refusing them all,
// it keeps its text and the clipboard.
class TRuledEdit : public TEdit
{
public:
    using TEdit::TEdit;
    std::vector<UINT> Seen;

protected:
    void NativeClipboard(UINT Msg) override { Seen.push_back(Msg); }
};

TEST_F(EditClipboardRoads, EveryClipboardKeyIsTheEditsClipboardMessage)
{
    auto *edit = Place<TRuledEdit>();
    const struct
    {
        const char *Name;
        Qt::KeyboardModifiers Held;
        WORD Key;
        QChar Char;
        UINT Msg;
    } cases[] = {
        {"Ctrl+V", Qt::ControlModifier, 'V', QChar(22), WM_PASTE},
        {"Shift+Insert", Qt::ShiftModifier, VK_INSERT, QChar(), WM_PASTE},
        {"Ctrl+X", Qt::ControlModifier, 'X', QChar(24), WM_CUT},
        {"Shift+Delete", Qt::ShiftModifier, VK_DELETE, QChar(), WM_CUT},
        {"Ctrl+C", Qt::ControlModifier, 'C', QChar(3), WM_COPY},
        {"Ctrl+Insert", Qt::ControlModifier, VK_INSERT, QChar(), WM_COPY},
        {"Insert", Qt::NoModifier, VK_INSERT, QChar(), 0},
        {"Ctrl+Shift+Insert", Qt::ControlModifier | Qt::ShiftModifier, VK_INSERT, QChar(), 0},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Name);
        edit->Seen.clear();
        Run(TCodeKeyRoad{k.Name, [&k](TWinControl *c) { HeldKey(c, k.Held, k.Key, k.Char); }, true}, edit, "7", "8");
        EXPECT_EQ(edit->Seen, k.Msg ? std::vector<UINT>{k.Msg} : std::vector<UINT>{});
        EXPECT_EQ(edit->Text(), QStringLiteral("7"));
        EXPECT_EQ(Clip(), QStringLiteral("8"));
    }
}

TEST_F(EditClipboardRoads, NumericDropDownTakesOnlyAWholeNumber)
{
    auto *numeric = Place<TLoomDropDownEdit>();
    numeric->SetEditType(etNumeric);
    for (const TCodeKeyRoad &road : Roads) {
        SCOPED_TRACE(road.Name);
        if (!road.Pastes)
            continue;
        for (const char *bad : {"12a", "-5"}) {
            Run(road, numeric, "7", bad);
            EXPECT_EQ(numeric->Text(), QStringLiteral("7")) << bad;
        }
        Run(road, numeric, "7", "12");
        EXPECT_EQ(numeric->Text(), QStringLiteral("12"));
    }
}

} // namespace
