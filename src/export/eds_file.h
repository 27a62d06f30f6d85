#pragma once

// The CANopen EDS export of the BACnet / CANopen edition: an Electronic Data
// Sheet (EDS 4.0) that names the converter's PDOs and the objects it serves
// as an SDO server, built from PDO_CANopen.xml and SDO_Server_CANopen.xml.
//
// Section names follow the rule every EDS reader applies: "[XXXXsubY]" with
// X and Y in hexadecimal, one section per object and sub-index. So the
// manufacturer objects write their sub-indexes in hexadecimal ([2000subA]
// for sub-index 10), and a sub-index named twice - in both SDO lists or twice
// in one - gives one section: read-only only when every row naming it is a
// read row, else read-write, sized for the largest of its rows.
//
// Errors are raised, and no file is written after one: a project file that
// does not parse or a row without a needed attribute (EXmlError), an SDO
// value that is no integer (EConvertError) or does not fit its field
// (EImageBuildError), more than 30 PDOs in a list or a PDO dimension outside
// 0..64 (EProjectValueError), a file that cannot be written (EFileError).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace eds {

constexpr int PDOs_Per_List = 30;

struct SDO_Sub_Type
{
    uint8_t Sub = 0;
    uint8_t Quantity = 0; // NByte
    bool Readonly = false;
    QString Mnemonic;
};

struct SDO_Index
{
    uint16_t Index = 0;
    std::vector<SDO_Sub_Type> Sub_Indexs;
};

// The EDS date "MM-DD-YYYY" and time "hh:mmAM" / "hh:mmPM" of a moment.
QString EDS_Date(const QDate &date);
QString EDS_Time(const QTime &time);

// One export run.
class TEDSExport
{
public:
    struct TPDO
    {
        int32_t COB_ID = 0;
        int32_t Dimension = 0;
    };

    void Load_PDO_Table(const QString &pdoFile);
    void Load_SDO_Server_Table(const QString &sdoFile);
    void Sort_SDO_SubIndexes();
    int Find_SDO_Index(uint16_t index) const;

    // The file's lines for the loaded tables at the given moment.
    QStringList EDS_Lines(const QDateTime &now) const;

    std::vector<TPDO> Receive_PDOs;
    std::vector<TPDO> Transmit_PDOs;
    std::vector<SDO_Index> SDO_Indexes;

private:
    void Add_SDO(uint16_t index, uint8_t sub, uint8_t quantity, bool readonly);
};

// Reads the two files, builds the sheet at the clock's time and writes it
// whole to fileName.
void Write_EDS_File(const QString &pdoFile, const QString &sdoFile, const QString &fileName);

} // namespace eds

// The export of the open project (PDO_CANopen_File, SDO_Server_CANopen_File).
void Write_EDS_File(const QString &fileName);
