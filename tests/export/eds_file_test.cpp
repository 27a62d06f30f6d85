// The CANopen EDS export: the golden sheet of one receive PDO and one
// manufacturer object, the time and date forms, the section names a strict
// reader needs, and the refusals. Every sheet of tests/export_check is also
// read by a strict INI reader.

#include "app/project/build_error.h"
#include "app/project/project_values.h"
#include "ede_test_util.h"
#include "export/eds_file.h"
#include "support/golden.h"

#include <QFileInfo>

using ede_test::Golden;
using ede_test::TProject;

namespace {

// Feeds PDO and SDO server tables to Write_EDS_File and checks the sheet against a golden file, by
// single sections, or by the error raised. The fixture EdsFile holds a temporary project and the
// output path; a test writes its tables first, exports, then reads the lines back. Refusal tests
// put "old" into the output beforehand to prove that a failed export leaves it alone. Sdo_Row
// writes its numbers in decimal, so 0x2000 reaches the table as 8192.
QString Sdo_Row(int index, int sub, int bytes)
{
    return QStringLiteral("<row Index=\"%1\" SubIndex=\"%2\" NByte=\"%3\"/>").arg(index).arg(sub).arg(bytes);
}

class EdsFile : public ::testing::Test
{
protected:
    // The fixed clock keeps the date and time of a sheet equal from run to run, which a comparison
    // byte for byte needs.
    TProject Project{8, QDateTime(QDate(2025, 3, 7), QTime(12, 30))};
    // Must stay below Project: members are initialised in the order of declaration, and this one
    // calls Project.Path.
    QString Out = Project.Path(QStringLiteral("out.eds"));

    // Both sections are written even when empty, and the file is replaced on each call, so a loop
    // over cases carries no row over from the one before.
    void Write_PDO(const QString &rx, const QString &tx = QString())
    {
        Project.Write(PDO_CANopen_File, (QStringLiteral("<EtherNetIP_to_SDO_CANopen><Receive_PDO>") + rx
                                         + QStringLiteral("</Receive_PDO><Transmit_PDO>") + tx
                                         + QStringLiteral("</Transmit_PDO></EtherNetIP_to_SDO_CANopen>"))
                                            .toUtf8());
    }
    // The root element is the same as in the PDO file; only the path and the section names tell
    // the two tables apart.
    void Write_SDO(const QString &read, const QString &write = QString())
    {
        Project.Write(SDO_Server_CANopen_File, (QStringLiteral("<EtherNetIP_to_SDO_CANopen><SDO_Read>") + read
                                                + QStringLiteral("</SDO_Read><SDO_Write>") + write
                                                + QStringLiteral("</SDO_Write></EtherNetIP_to_SDO_CANopen>"))
                                                   .toUtf8());
    }
    // The split leaves an empty piece after the last CR LF, which is dropped here. A missing file
    // gives an empty list.
    QStringList Out_Lines() const
    {
        QStringList lines = QString::fromLatin1(TProject::Read(Out)).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }
};

TEST_F(EdsFile, OneReceivePdoAndOneObjectGiveTheGoldenSheet)
{
    // COB-ID 513 is 0x201. The SDO rows below name sub-index 3 before 1, so the golden sheet also
    // fixes how rows out of order come out.
    Write_PDO(QStringLiteral("<row COB-ID=\"513\" Dimension=\"2\"/>"));
    Write_SDO(Sdo_Row(0x2000, 3, 1) + Sdo_Row(0x2000, 1, 2));
    Write_EDS_File(Out);
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("eds_rpdo513_sdo2000.eds"), TProject::Read(Out)));
}

TEST_F(EdsFile, TimeIsTwelveHourWithItsNoonRule)
{
    // Exactly 12:00 stays AM and keeps its 12. Past that the mark is PM and twelve hours are taken
    // off, so 12:30 becomes 00:30PM and 13:10 becomes 01:10PM. Midnight is hour 00, not 12.
    const struct
    {
        int H, M;
        const char *Text;
    } cases[] = {{12, 30, "00:30PM"}, {12, 0, "12:00AM"}, {0, 5, "00:05AM"}, {13, 10, "01:10PM"}, {23, 59, "11:59PM"},
                 {11, 59, "11:59AM"}};
    for (const auto &c : cases)
        EXPECT_EQ(eds::EDS_Time(QTime(c.H, c.M)), QLatin1String(c.Text)) << c.H << ":" << c.M;
    // The month comes first, and day and month are padded to two digits.
    EXPECT_EQ(eds::EDS_Date(QDate(2025, 3, 7)), QStringLiteral("03-07-2025"));
    EXPECT_EQ(eds::EDS_Date(QDate(2026, 12, 31)), QStringLiteral("12-31-2026"));
}

TEST_F(EdsFile, WithoutTablesTheSheetEndsAfterTheFixedObjects)
{
    // Neither table file exists at this point; the export takes that as empty tables and not as an
    // error.
    Write_EDS_File(Out);
    const QStringList lines = Out_Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("NrOfRXPDO=0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("NrOfTXPDO=0")));
    const int optional = int(lines.indexOf(QStringLiteral("[OptionalObjects]")));
    EXPECT_EQ(lines[optional + 1], QStringLiteral("SupportedObjects=8"));
    const int manufacturer = int(lines.indexOf(QStringLiteral("[ManufacturerObjects]")));
    EXPECT_EQ(lines[manufacturer + 1], QStringLiteral("SupportedObjects=0"));
    // [1280sub3] is followed by the single final empty line.
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines.mid(lines.size() - 7),
              (QStringList{QStringLiteral("[1280sub3]"), QStringLiteral("ParameterName=Node ID of the SDO Server"),
                           QStringLiteral("ObjectType=0x07"), QStringLiteral("DataType=0x0005"),
                           QStringLiteral("AccessType=rw"), QStringLiteral("PDOMapping=0"), QString()}));
}

// Readers take the sub-index of a section name as hexadecimal; a sub-index
// named in both lists is one section, read-write.
TEST_F(EdsFile, SubIndexesAreHexAndASubIndexHasOneSection)
{
    // Sub-index 1 of 0x2000 comes three times, twice with one byte in the read list and once with
    // two bytes in the write list. The single section must take the two-byte form, seen in data
    // type 0x0006 and the high limit 0xFFFF. Sub-indexes 10 and 16 must be named A and 10.
    Write_SDO(Sdo_Row(0x2002, 10, 4) + Sdo_Row(0x2000, 1, 1) + Sdo_Row(0x2000, 1, 1),
              Sdo_Row(0x2000, 1, 2) + Sdo_Row(0x2002, 16, 1));
    Write_EDS_File(Out);
    const QStringList lines = Out_Lines();
    EXPECT_EQ(lines.count(QStringLiteral("[2000sub1]")), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("[2002subA]")));
    EXPECT_TRUE(lines.contains(QStringLiteral("[2002sub10]")));
    const int s = int(lines.indexOf(QStringLiteral("[2000sub1]")));
    EXPECT_EQ(lines.mid(s, 10),
              (QStringList{QStringLiteral("[2000sub1]"), QStringLiteral("ParameterName=Application Variable"),
                           QStringLiteral("ObjectType=0x7"), QStringLiteral("DataType=0x0006"),
                           QStringLiteral("LowLimit=0x0000"), QStringLiteral("HighLimit=0xFFFF"),
                           QStringLiteral("DefaultValue=0x0000"), QStringLiteral("AccessType=rw"),
                           QStringLiteral("PDOMapping=0"), QString()}));
    // [2000] counts sub 0 and sub 1; [2002] sub 0, 0xA and 0x10, with sub 0 naming 0x10.
    const int i2000 = int(lines.indexOf(QStringLiteral("[2000]")));
    EXPECT_EQ(lines[i2000 + 1], QStringLiteral("SubNumber=2"));
    const int i2002 = int(lines.indexOf(QStringLiteral("[2002]")));
    EXPECT_EQ(lines[i2002 + 1], QStringLiteral("SubNumber=3"));
    const int sub0 = int(lines.indexOf(QStringLiteral("[2002sub0]")));
    // This is the highest sub-index, 16 in hex, and differs from the SubNumber 3 above, which
    // counts the sections present.
    EXPECT_EQ(lines[sub0 + 5], QStringLiteral("DefaultValue=0x10"));
}

TEST_F(EdsFile, PdoValuesThatAreNoNumberTakeTheirDefaults)
{
    // Text that is no number is accepted here, whereas a row without any COB-ID is refused in the
    // next test. The COB-ID falls back to 0 and the dimension to 8, which gives SubNumber 9 (sub 0
    // and eight entries) and a last object [7000sub8].
    Write_PDO(QStringLiteral("<row COB-ID=\"x\" Dimension=\"y\"/>"));
    Write_EDS_File(Out);
    const QStringList lines = Out_Lines();
    const int cob = int(lines.indexOf(QStringLiteral("[1400sub1]")));
    EXPECT_EQ(lines[cob + 5], QStringLiteral("DefaultValue=0x00000000"));
    const int map = int(lines.indexOf(QStringLiteral("[1600]")));
    EXPECT_EQ(lines[map + 1], QStringLiteral("SubNumber=9"));
    EXPECT_TRUE(lines.contains(QStringLiteral("[7000sub8]")));
}

// Each refusal raises its error and leaves an existing file as it was.
TEST_F(EdsFile, BadRowsEndTheExportAndWriteNothing)
{
    QString many;
    // Each row is valid by itself, with its own COB-ID from 0x200 to 0x21E, so only their number
    // can cause the refusal.
    for (int i = 0; i < 31; ++i)
        many += QStringLiteral("<row COB-ID=\"%1\" Dimension=\"1\"/>").arg(0x200 + i);
    // Each case fills one table and leaves the other empty, so a single fault is tested at a time.
    // The numbers lie beyond their fields: 70000 is above 0xFFFF and 256 above 0xFF. The row
    // without NByte has the valid index 8192 (0x2000).
    const struct
    {
        const char *Name;
        QString Pdo_Rx, Sdo_Read;
    } cases[] = {
        {"31 receive PDOs", many, QString()},
        {"dimension 65", QStringLiteral("<row COB-ID=\"1\" Dimension=\"65\"/>"), QString()},
        {"no COB-ID", QStringLiteral("<row Dimension=\"1\"/>"), QString()},
        {"index no number", QString(), QStringLiteral("<row Index=\"2000h\" SubIndex=\"1\" NByte=\"1\"/>")},
        {"index too large", QString(), Sdo_Row(70000, 1, 1)},
        {"sub-index 256", QString(), Sdo_Row(0x2000, 256, 1)},
        {"no NByte", QString(), QStringLiteral("<row Index=\"8192\" SubIndex=\"1\"/>")},
    };
    for (const auto &c : cases) {
        // Written anew for each case, so that every refusal is checked against an untouched file.
        Project.Write(Out, "old");
        Write_PDO(c.Pdo_Rx);
        Write_SDO(c.Sdo_Read);
        EXPECT_THROW(Write_EDS_File(Out), Exception) << c.Name;
        EXPECT_EQ(TProject::Read(Out), QByteArray("old")) << c.Name;
    }
}

// An SDO server row naming an object the sheet writes itself (0x1000 on) or
// beyond the manufacturer range is refused with the file, the row and the
// index; the sheet is not written, so it never holds one object twice.
TEST_F(EdsFile, ObjectOutsideTheManufacturerRangeIsRefusedByRow)
{
    // Rows are counted from 1 within their own section: the first case has a good row before the
    // bad one and reports row 2. The message gives the index in decimal and hex. 0x1FFF and 0x6000
    // are the nearest values outside the range on either side.
    const struct
    {
        QString Read, Write, Message;
    } cases[] = {
        {Sdo_Row(0x2000, 1, 1) + Sdo_Row(4096, 1, 4), QString(),
         QStringLiteral("SDO_Server_CANopen.xml, SDO_Read row 2, Index: 4096 (0x1000) is no manufacturer object "
                        "(0x2000 to 0x5FFF)")},
        {QString(), Sdo_Row(0x1400, 0, 1),
         QStringLiteral("SDO_Server_CANopen.xml, SDO_Write row 1, Index: 5120 (0x1400) is no manufacturer object "
                        "(0x2000 to 0x5FFF)")},
        {Sdo_Row(0x6000, 1, 2), QString(),
         QStringLiteral("SDO_Server_CANopen.xml, SDO_Read row 1, Index: 24576 (0x6000) is no manufacturer object "
                        "(0x2000 to 0x5FFF)")},
        {Sdo_Row(0x1FFF, 1, 2), QString(),
         QStringLiteral("SDO_Server_CANopen.xml, SDO_Read row 1, Index: 8191 (0x1FFF) is no manufacturer object "
                        "(0x2000 to 0x5FFF)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        Project.Write(Out, "old");
        Write_PDO(QString());
        Write_SDO(c.Read, c.Write);
        // A try block is used because the message text has to be compared. An exception of another
        // type leaves the test body and is reported as a failure by the framework.
        try {
            Write_EDS_File(Out);
            ADD_FAILURE() << "exported";
        } catch (const EProjectValueError &e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(TProject::Read(Out), QByteArray("old"));
    }
    // A file whose root the table dialog refuses is refused here in its words.
    Project.Write(Out, "old");
    // Written directly, since Write_SDO would put the expected root element around the rows.
    Project.Write(SDO_Server_CANopen_File, "<SDO_Server><SDO_Read/></SDO_Server>");
    try {
        Write_EDS_File(Out);
        ADD_FAILURE() << "exported";
    } catch (const EProjectValueError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("SDO_Server_CANopen.xml: not a table file of this dialog (root element "
                                              "\"SDO_Server\", expected \"EtherNetIP_to_SDO_CANopen\")"));
    }
    EXPECT_EQ(TProject::Read(Out), QByteArray("old"));

    // Both ends of the range are objects of the sheet.
    Write_SDO(Sdo_Row(0x2000, 1, 1), Sdo_Row(0x5FFF, 2, 2));
    // This export must succeed in the same project, now that the table with the wrong root has
    // been replaced.
    Write_EDS_File(Out);
    EXPECT_TRUE(Out_Lines().contains(QStringLiteral("[2000sub1]")));
    EXPECT_TRUE(Out_Lines().contains(QStringLiteral("[5FFFsub2]")));
}

} // namespace
