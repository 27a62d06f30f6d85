// Engineering-unit names and the unit picker.

#include "points_fixture.h"

#include "tables/points/eng_unit_form.h"
#include "tables/points/eng_units.h"

#include "platform/ui/stdctrls.h"

#include <set>

namespace {

// Checks the unit names against a golden table, the category lists against those names, and the
// picker form that turns a category and a position into a unit number. The picker's handlers are
// called directly after an index is set, in the order a user would trigger them: category, unit,
// select.
class EngUnitsTest : public PointsTest
{
};

TEST_F(EngUnitsTest, DescUnitOverEveryNumberEqualsTheGoldenTable)
{
    QFile golden(Golden("desc_unit.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly | QIODevice::Text));
    int count = 0;
    while (!golden.atEnd()) {
        // Each line is a number, a space and the name. The split is at the first space, so names
        // may contain spaces; chopped(1) takes off the line end, which the last line therefore
        // needs as well.
        const QString line = QString::fromUtf8(golden.readLine()).chopped(1);
        const int space = line.indexOf(QLatin1Char(' '));
        const int unit = line.left(space).toInt();
        EXPECT_EQ(Desc_Unit(unit), line.mid(space + 1)) << unit;
        ++count;
    }
    EXPECT_EQ(count, 237);
    // Both neighbours of the range 0 to 236 and both ends of int. The smallest int is written as a
    // subtraction because 2147483648 doesn't fit an int literal.
    for (int unit : {-1, 237, 1000, -2147483647 - 1, 2147483647})
        EXPECT_EQ(Desc_Unit(unit), QStringLiteral("unknown")) << unit;
}

TEST_F(EngUnitsTest, CategoriesHoldEveryUnitOnceAndDifferFromTheNamesAtThreeNumbers)
{
    std::set<int> seen;
    int differ = 0;
    ASSERT_EQ(Eng_Unit_Categories().size(), 23u);
    for (const TEng_Unit_Category &category : Eng_Unit_Categories())
        for (const TEng_Unit_Entry &entry : category.Units) {
            // insert reports false for a number already seen, so a unit listed in two categories
            // fails here by its number.
            EXPECT_TRUE(seen.insert(entry.Unit).second) << entry.Unit;
            if (Desc_Unit(entry.Unit) != QLatin1String(entry.Name))
                ++differ;
        }
    EXPECT_EQ(seen.size(), 237u);
    EXPECT_EQ(*seen.rbegin(), 236);
    // One of the three is unit 172, "ohms-meters" in the category list and "ohm-meters" from
    // Desc_Unit; the picker test below sees both spellings.
    EXPECT_EQ(differ, 3);
}

TEST_F(EngUnitsTest, PickerSelectsByCategoryAndPosition)
{
    FBACnet_Eng_Unit.Create();
    TFBACnet_Eng_Unit *f = FBACnet_Eng_Unit;
    EXPECT_EQ(f->Caption(), QStringLiteral("Select the BACnet Engineering Unit"));
    f->FormShow(nullptr);
    EXPECT_EQ(f->CB_Select_Unit->Items()->Count(), 1);   // Acceleration
    f->CB_Select_Type->SetItemIndex(3);                    // Electrical
    // The handler refills the unit list for the new category, so it has to run before a unit index
    // is set.
    f->CB_Select_TypeSelect(nullptr);
    f->CB_Select_Unit->SetItemIndex(11);
    EXPECT_EQ(f->CB_Select_Unit->Text(), QStringLiteral("ohms-meters"));
    f->Btn_Select_Eng_UnitClick(nullptr);
    EXPECT_EQ(f->E_Selected_EU->Text(), QStringLiteral("172"));
    EXPECT_EQ(f->Label5->Caption(), QStringLiteral("-> ohm-meters"));
    // The category stays for the next showing, its first unit chosen.
    f->FormShow(nullptr);
    EXPECT_EQ(f->CB_Select_Type->ItemIndex(), 3);
    EXPECT_EQ(f->CB_Select_Unit->ItemIndex(), 0);
    // Index 22 is the last of the 23 categories. Position 29 in its list gives unit 207, so the
    // result comes from the entry and not from the position.
    f->CB_Select_Type->SetItemIndex(22);
    f->CB_Select_TypeSelect(nullptr);
    f->CB_Select_Unit->SetItemIndex(29);
    f->Btn_Select_Eng_UnitClick(nullptr);
    EXPECT_EQ(f->E_Selected_EU->Text(), QStringLiteral("207"));
}

} // namespace
