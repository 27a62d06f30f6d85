// The SNMP manager access dialog of the SNMP manager edition.

#include "points_fixture.h"

#include "controls/button/pbbutton.h"

#include "support/golden.h"
#include "tables/points/snmp_manager_form.h"

namespace {

// Checks what the SNMP manager dialog saves, refuses and loads. Show opens the form on whatever
// SNMP_Manager_File holds, the tests type rows into its grid and call the OK handler directly, and
// the outcome is read from the modal result, the faked message boxes and the saved file. That file
// is the state shared between one Show and the next.
class SNMPManagerTest : public PointsTest
{
protected:
    TFSNMPManagerAccess *Show()
    {
        Converter_Type = 19;
        // The form is created once, but FormShow runs every time, because that is what loads the
        // table from the file.
        if (!FSNMPManagerAccess)
            FSNMPManagerAccess.Create();
        FSNMPManagerAccess->FormShow(nullptr);
        return FSNMPManagerAccess;
    }
    // A row that passes every rule. Cell 0 of the list is grid column 1, so the OID at index 4 is
    // column 5.
    static QStringList Row_V3()
    {
        return {"Y",    "192.168.0.20", "3",    "Ravine",  "1.3.6.1.2.1.1.3.0", "Int",      "Get",       "N",
                "N",    "Y",            "2000", "4",       "4",                 "Float * 10", "N",      "ops",
                "secret1", "secret2",   "Auth Priv", "SHA", "AES",             "Uptime"};
    }
    QString OK_With(const QStringList &row)
    {
        TFSNMPManagerAccess *form = Show();
        // Messages raised while loading are dropped, so only those from OK are returned.
        Boxes.Calls.clear();
        Type_Row(form->ACG_SNMP(), 1, row);
        form->SetModalResult(mrNone);
        form->Btn_OKClick(nullptr);
        // Without this, the next Show would load the row that an accepted case has just saved.
        QFile::remove(SNMP_Manager_File);
        return Errors().join(QLatin1Char('|'));
    }
};

TEST_F(SNMPManagerTest, SavedTableMatchesTheGoldenFile)
{
    TFSNMPManagerAccess *form = Show();
    // 496 rows for data plus the header row.
    EXPECT_EQ(form->ACG_SNMP()->RowCount(), 497);
    Type_Row(form->ACG_SNMP(), 1, Row_V3());
    QStringList off(22);
    off[0] = QStringLiteral("N");
    // Not a valid address, but the row is disabled, so OK must still succeed.
    off[1] = QStringLiteral("10.0.0.300");
    Type_Row(form->ACG_SNMP(), 2, off);
    form->Btn_OKClick(nullptr);
    ASSERT_EQ(form->ModalResult(), mrOk) << Errors().join('|').toStdString();
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("SNMP_Manager.xml"), Read(SNMP_Manager_File)));
}

TEST_F(SNMPManagerTest, RulesOfARow)
{
    // Changes use grid column numbers, hence col - 1. Each text is copied into the row during the
    // call, so the pointer into the temporary array of 129 digits is not needed afterwards.
    auto with = [](std::initializer_list<std::pair<int, const char *>> changes) {
        QStringList row = Row_V3();
        for (const auto &[col, text] : changes)
            row[col - 1] = QLatin1String(text);
        return row;
    };
    const QString p = QStringLiteral("Error row 1");
    // An empty message means that OK accepts the row. Messages are joined with "|", so a second
    // box for the same row would also fail the comparison. Some rules depend on other cells: time
    // -1 passes when column 10 is "N", version 2 needs no security cells, and "Auth NoPriv" needs
    // only the Auth Mode. Position 1439 passes with a count of 4, so the end of the range is not
    // checked.
    const std::pair<QStringList, QString> cases[] = {
        {with({}), QString()},
        {with({{2, "192.168.0.20 "}}), p + "!! IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {with({{5, "1.3.6."}}), p + "!! OID string cannot finish with a \".\""},
        {with({{5, "1..3"}}), p + "!! OID string cannot contains two or more consecutive \".\""},
        {with({{5, ".1.3"}}), p + "!! OID string cannot start with a \".\""},
        {with({{5, "1.a"}}), p + "!! OID string can contains only number and \".\""},
        {with({{5, "1.4294967296"}}), p + "!! OID string cannot contains number major of 65535 between two \".\""},
        {with({{5, "1.65536"}}), QString()},
        {with({{5, QByteArray(129, '1').constData()}}), p + "!! OID string is too much length"},
        {with({{5, ""}}), p + "!! OID string cannot be empty"},
        {with({{11, "-1"}}), p + "!! Time must be between 0 and 100000000 ms"},
        {with({{10, "N"}, {11, "-1"}}), QString()},
        {with({{13, "255"}}), QString()},
        {with({{12, "1439"}}), QString()},
        {with({{12, "1440"}}), p + "!! Position must be between 0 and 1439"},
        {with({{12, "100000000"}}), p + "!! Position must be between 0 and 1439"},
        // The image keeps the count in one byte.
        {with({{13, "256"}}), p + "!! Number bytes must be between 0 and 255"},
        {with({{13, "1024"}}), p + "!! Number bytes must be between 0 and 255"},
        {with({{13, "1025"}}), p + "!! Number bytes must be between 0 and 1024"},
        {with({{14, " "}}), p + "!! Convertion not selected"},
        {with({{19, ""}}), p + "!! Security Level must be selected"},
        {with({{19, "NoAuth NoPriv"}, {20, ""}, {21, ""}}), QString()},
        {with({{19, "Auth NoPriv"}, {21, ""}}), QString()},
        {with({{19, "Auth NoPriv"}, {20, ""}}), p + "!! Auth Mode must be selected"},
        {with({{21, ""}}), p + "!! Priv Mode must be selected"},
        {with({{3, "2"}, {19, ""}, {20, ""}, {21, ""}}), QString()},
        {with({{1, "N"}, {2, "1.2.3"}}), QString()},
    };
    for (const auto &[row, message] : cases)
        EXPECT_EQ(OK_With(row), message) << row.join(',').toStdString();
}

TEST_F(SNMPManagerTest, TextRoomIsCheckedAfterEveryRowPassed)
{
    TFSNMPManagerAccess *form = Show();
    QStringList row = Row_V3();
    // Version 1 keeps user and passwords out of the sum: the totals worked out below hold OID
    // texts only, each with one extra byte.
    row[2] = QStringLiteral("1");
    // 90 characters: digit groups joined by single dots.
    QString oid = QStringLiteral("11");
    // Starts at 2 characters and adds 2 each time, so it stops at exactly 90 after 44 rounds and
    // ends in a digit.
    while (oid.size() < 90)
        oid += QStringLiteral(".1");
    oid.truncate(90);
    ASSERT_FALSE(oid.endsWith(u'.'));
    row[4] = oid;
    // Fills every data row of the grid.
    for (int r = 1; r <= 496; ++r)
        Type_Row(form->ACG_SNMP(), r, row);
    // 1 + 496 * 91 = 45137 > 45056; the last row alone would pass.
    row[4] = QStringLiteral("1.");
    // The message must name row 496, which shows that the row check reaches the last row.
    Type_Row(form->ACG_SNMP(), 496, row);
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors().join('|'), QStringLiteral("Error row 496!! OID string cannot finish with a \".\""));
    Boxes.Calls.clear();
    // With the last OID valid again no single row is wrong, and only the total is left to refuse.
    row[4] = oid;
    Type_Row(form->ACG_SNMP(), 496, row);
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(Errors().join('|'), QStringLiteral("Error!! Too many charaters used for User, AuthPass and PrivPass"));
    // A refused OK must not leave a file behind.
    EXPECT_FALSE(QFileInfo::exists(SNMP_Manager_File));
    // A shorter OID on one row makes room: 1 + 495 * 91 + 2 = 45048.
    Boxes.Calls.clear();
    // The OID shrinks from 90 characters to 1, which takes 89 off the total: 45137 - 89 = 45048.
    form->ACG_SNMP()->SetAllCells(5, 1, QStringLiteral("1"));
    form->Btn_OKClick(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk) << Errors().join('|').toStdString();
}

TEST_F(SNMPManagerTest, MissingAttributesLoadTheirDefaultsAndHintsFollowTheColumns)
{
    // Only address and OID are given, so every other cell shows what the loader puts in for a
    // missing attribute. Version is left empty, while enable becomes "Y".
    Write(SNMP_Manager_File, "<SNMP_Agent_Access><row IP_Address=\"10.0.0.1\" OID=\"1.3\"/></SNMP_Agent_Access>");
    TFSNMPManagerAccess *form = Show();
    TLoomColumnGrid *g = form->ACG_SNMP();
    EXPECT_TRUE(Errors().isEmpty());
    EXPECT_EQ(g->AllCells(1, 1), QStringLiteral("Y"));
    EXPECT_EQ(g->AllCells(14, 1), QStringLiteral("None"));
    EXPECT_EQ(g->AllCells(15, 1), QStringLiteral("N"));
    EXPECT_EQ(g->AllCells(3, 1), QString());
    QString hint = QStringLiteral("x");
    // The hint handler takes row before column, the reverse of AllCells and SetAllCells. Row 0 is
    // the header.
    g->OnGridHint(g, 0, 2, hint);
    EXPECT_EQ(hint, QStringLiteral("IP Address of SNMP device where to send the request"));
    g->OnGridHint(g, 0, 22, hint);
    EXPECT_EQ(hint, QStringLiteral("Description of the SNMP Request"));
    EXPECT_EQ(form->Btn_OK->Left(), 18);

    // A file of another dialog is reported with its name.
    Write(SNMP_Manager_File, "<SNMP_Trap/>");
    Boxes.Calls.clear();
    Show();
    // Must stop here on a wrong count, because the next line reads the first entry.
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("SNMP_Manager.xml")));
}

} // namespace
