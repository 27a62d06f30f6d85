#pragma once

// The BACnet objects map: a semicolon-separated list, for people, of the
// BACnet objects the converter serves - name, instance, object kind, unit and
// direction of each. Windows-1252 text, CR LF line ends, written whole.
//
// Three builders by converter type: the M-Bus editions (1, 20, 21) list the
// objects of M_Bus.xml, the Modbus slave editions (2, 4) and the other
// editions with a BACnet object table those of the table. The DeviceNet
// master, NMEA 2000, Ethernet and J1939 editions (10, 13, 14, 15) show the
// step too; their object tables have the same form, so they are listed like
// the others rather than leaving the step without a file.
//
// Errors are raised and nothing is written after one: a project file that
// does not parse or a table row without Data_Type or Mnemonic (EXmlError), an
// Eng_Unit that is no integer (EConvertError), a name or kind that holds ";",
// a double quote or a line break, which would shift the columns (EProjectValueError naming
// file, row and field), a file that cannot be written (EFileError).

#include <QString>
#include <QStringList>

namespace objmap {

// Object rows of the M-Bus editions.
struct TBACnet_Obj_210
{
    QString ID_Node, Name_Var_BACnet, Instance, Type_Var, Unit_Var, Read_Write;
};

// Object rows of the other editions.
struct TBACnet_Obj_216
{
    QString Name_Var_BACnet, Instance, Type_Var, Unit_Var, Read_Write;
};

// The unit number's name, or "unknown (<number>)" when it has none.
QString Unit_Text(int unit);

// Where a run takes its input from.
struct TObjectsMapSources
{
    int Converter_Type = 0;
    QString ParGen_File;
    QString Table_File; // the BACnet object table (BACnet_SetAccess_File or _2)
    QString MBus_File;

    // The converter type and the paths of the shared state.
    static TObjectsMapSources From_Shared_State();
};

enum class TObjectsMapKind { None, MBus, Slave_Tables, Tables };
TObjectsMapKind Objects_Map_Kind(int converterType);

// The file's lines for the sources (the header alone for a type without a
// builder).
QStringList Objects_Map_Lines(const TObjectsMapSources &sources);

// Builds and writes the map; false, writing nothing, for a type without a builder.
bool Build_Objects_Map(const TObjectsMapSources &sources, const QString &fileName);

} // namespace objmap

// The map of the open project, overwriting fileName.
bool Build_Objects_Map(const QString &fileName);
