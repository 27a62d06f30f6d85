#pragma once

// Device templates of the special M-Bus editions: one XML file per template in
// the TEMPLATE folder (root "Template"), made by the template editor from two
// tables (objects and requests), and read by the device configuration.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class TXmlDocument;

// One object row.
struct TStruct_BACnet
{
    int FrameNumber = 0;
    int PositionInFrame = 0;
    int Dimension = 0;
    int UsedInMoreVars = 0;
    int ObjectType = 0;
    int PostOperation = 0;
    int LengthWriteFrame = 0;
    QByteArray WriteFrame;
    int Units = 95;
    int Options = 0;
    QString ObjectName;
    QString ON_Split1, ON_Split2, ON_Split3, ON_Split4;
    QString Description;
};

// One request row.
struct TStruct_MBus
{
    int Step = 0;
    int FrameNumber = 0;
    int FrameLength = 0;
    QByteArray Frame;
    int ByteToChange = 0;
    int Reply = 0;
    int NextStep = 0;
    int VariablesForFrame = 0;
};

// A cell of a table: (column, row), rows from 1.
using TCellText = std::function<QString(int col, int row)>;

constexpr int Template_Table_Rows = 2000;

// The bytes of a hexadecimal frame cell ("ABC" -> 0A BC); false when a pair is
// not a byte in hexadecimal.
bool Parse_Hex_Frame(const QString &cell, QByteArray &bytes);

// Cuts an object name at its placeholders xx' yy' zzz'; 0 on success, else the
// text of the placeholder that is missing (1478, 1477, 1476).
int Split_Object_Name(const QString &name, QString split[4]);

// The validation of both tables. On the first bad cell it answers the message
// ("[BACnet Objects] Error row 3!! ..."); an empty text when both pass, with
// the records in the lists.
QString Controllo_Dati_Template(const TCellText &objects, const TCellText &requests,
                                std::vector<TStruct_BACnet> &listBACnet, std::vector<TStruct_MBus> &listMBus);

// The template file of the two lists (no declaration, no comment).
void Build_Template_XML(TXmlDocument &doc, const std::vector<TStruct_BACnet> &listBACnet,
                        const std::vector<TStruct_MBus> &listMBus);
void Create_Template_XML_File(const QString &fileName, const std::vector<TStruct_BACnet> &listBACnet,
                              const std::vector<TStruct_MBus> &listMBus);

// ---- reading a template for a device ----------------------------------------------------------

// One variable of a device, from a template Var whose FrameNumber is not "0".
struct TVar_Dev
{
    bool Enable = true;
    int Frame_Num = 1;
    int Position = 1;
    int Object_Type = 0;
    int Post_Ope = 0;
    QString Frame;        // "0A BC "
    int Units = 0;
    QString ObjectName;
    QString Description;
};

struct TTemplate_Vars
{
    int Device_Type = 0;
    std::vector<TVar_Dev> Vars;
};

// The text padded on the left with "0" to `length` (a longer text unchanged).
QString AddZeroStr(const QString &text, int length);

// The device variables of a template with the object names made for the device.
// Raises EXmlError (naming the file) for a file that cannot be read.
TTemplate_Vars Read_Template_Vars(const QString &fileName, const QString &msb, const QString &sst,
                                  const QString &third);
TTemplate_Vars Read_Template_Vars(const TXmlDocument &doc, const QString &msb, const QString &sst,
                                  const QString &third);
