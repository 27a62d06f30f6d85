#pragma once

// The DeviceNet master offset assignment without any window: the slaves of
// the network table (DNETM_Net.xml) and, for every input and output byte of
// each, its position in the exchange memory ("None" or a number) and a
// mnemonic, kept in DNETM_DefOff.xml. The n-th slave of the offset file is
// the n-th row of the network file.

#include "tables/points/table_file.h"

#include <cstdint>
#include <vector>

namespace def_offset {

// Positions of the exchange memory an output byte may claim.
constexpr int Memory_Size = 6000;
// The network table holds at most this many slaves.
constexpr int Max_Slaves = 64;
inline QString None() { return QStringLiteral("None"); }
inline QString Root_Name() { return QStringLiteral("Define_Offset"); }
inline QString Version_Comment() { return QStringLiteral("SW_VERSION = 1.000"); }

// The texts of a slave's bytes, one per byte. A byte never set holds the
// list's fill text, so a slave of 65535 untouched bytes costs nothing.
class TByte_Texts
{
public:
    explicit TByte_Texts(QString fill = QString()) : FFill(std::move(fill)) {}
    int Count() const { return FCount; }
    // `count` bytes, each back at the fill text.
    void Reset(int count);
    QString Strings(int i) const;
    void Set(int i, const QString &text);
    // Bytes up to the last one ever set; the rest hold the fill text.
    int Stored() const { return int(FTexts.size()); }

private:
    QString FFill;
    int FCount = 0;
    std::vector<QString> FTexts;
};

} // namespace def_offset

class TSlave_DN
{
public:
    uint8_t ID = 0;
    uint16_t ByteIN = 0;
    uint16_t ByteOUT = 0;
    def_offset::TByte_Texts SL_ByteIN{def_offset::None()};
    def_offset::TByte_Texts SL_ByteIN_M;
    def_offset::TByte_Texts SL_ByteOUT{def_offset::None()};
    def_offset::TByte_Texts SL_ByteOUT_M;
};

namespace def_offset {

struct TNetwork_Load
{
    std::vector<TSlave_DN> Slaves;
    // The slave grid's cells of each slave: ID, NB_IN, NB_OUT, Mnemonic.
    TTable_Rows Rows;
    // Empty when the file was read whole; else what stopped the load, naming the file.
    QString Error;
};

// Reads the network file: one slave per row, every byte at "None" with an
// empty mnemonic. A row whose ID or byte counts are no number or do not fit
// (ID 0..255, counts 0..65535), or that lacks an attribute, stops the load
// there. A missing file gives no slave and no error.
TNetwork_Load Load_Slave_DN(const QString &path);
TNetwork_Load Read_Network_Bytes(const QByteArray &bytes, const QString &source);

// Fills the slaves' byte texts from the offset file; gives the error that
// stopped the load (naming the file), empty when read whole or missing.
QString Load_Offset_Slave_DN(const QString &path, std::vector<TSlave_DN> &slaves);
QString Read_Offset_Bytes(const QByteArray &bytes, const QString &source, std::vector<TSlave_DN> &slaves);

// No exchange-memory position may be claimed by two output bytes. Offsets
// that are no position ("None", other text, numbers outside the memory) claim
// nothing. Input bytes are not looked at.
TRefusal Check_Data(const std::vector<TSlave_DN> &slaves, int maxOut = Memory_Size);

void Save_Offset_Slave_DN(const QString &path, const std::vector<TSlave_DN> &slaves);
QByteArray Offset_File_Bytes(const std::vector<TSlave_DN> &slaves);

} // namespace def_offset
