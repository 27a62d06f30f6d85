// A look that sets its own colours hands the plain component style to the
// drop-down cell editors the grid has made; the styled looks and the custom
// look leave them as they are, and no editor is made for it.

#include "controls/grid_edit/cell_editor_fixture.h"

#include "controls/editors/dropdown/dropdown_edit.h"

#include <vector>

namespace {

using celleditortest::CellEditorFixture;

class LookEditorStyles : public CellEditorFixture
{
protected:
    TLoomCustomDropDown *DropDownOf(TEditorType Kind) const
    {
        return dynamic_cast<TLoomCustomDropDown *>(CellEditorsOf(*Grid).Control(Kind));
    }
};

TEST_F(LookEditorStyles, PlainLooksGiveTheMadeDropDownsTheXPStyle)
{
    // Made: one of each kind that takes a style but the detail picker,
    // which stays unmade.
    TGridCellEditors &set = CellEditorsOf(*Grid);
    set.ColorPickerDropDown();
    set.ImagePickerDropDown();
    set.GridDropDown();
    set.TimePickerDropDown();
    set.CalculatorDropDown();
    set.MemoDropDown();
    const std::vector<TEditorType> made = {edColorPickerDropDown, edImagePickerDropDown, edGridDropDown,
                                           edTimePickerDropDown,  edCalculatorDropDown,  edMemoDropDown};
    for (TEditorType k : made)
        ASSERT_NE(DropDownOf(k), nullptr) << int(k);
    ASSERT_EQ(set.Control(edDetailDropDown), nullptr);

    struct Case
    {
        TGridLook Look;
        bool Plain; // the editors take tsWindowsXP
    };
    const Case cases[] = {
        {glStandard, true}, {glSoft, true},   {glClassic, true},      {glLoom, true},    {glXP, true},
        {glListView, true}, {glVista, false}, {glWin7, false}, {glOffice2007, false}, {glCustom, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Look));
        // From a look that touches no editor, with a style of their own.
        Grid->SetLook(glCustom);
        for (TEditorType k : made)
            DropDownOf(k)->SetComponentStyle(tsOffice2010Blue);
        Grid->SetLook(c.Look);
        for (TEditorType k : made)
            EXPECT_EQ(DropDownOf(k)->GetComponentStyle(), c.Plain ? tsWindowsXP : tsOffice2010Blue) << int(k);
        EXPECT_EQ(set.Control(edDetailDropDown), nullptr);
    }

    // The detail picker, made later, takes the style of the next plain look too.
    set.DetailPickerDropDown();
    Grid->SetLook(glCustom);
    DropDownOf(edDetailDropDown)->SetComponentStyle(tsOffice2010Blue);
    Grid->SetLook(glSoft);
    EXPECT_EQ(DropDownOf(edDetailDropDown)->GetComponentStyle(), tsWindowsXP);
}

} // namespace
