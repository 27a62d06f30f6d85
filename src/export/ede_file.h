#pragma once

// The BACnet EDE export: the objects the converter serves, written as the
// semicolon-separated point list (layout 2) that BACnet engineering tools
// import.
//
// The file: seven header lines, then one line per object; every line ends
// with CR LF (the last one too); Windows-1252 text without a byte-order mark.
// It is built whole in memory and then written to a temporary file beside the
// target, which replaces the target only when everything was written.
//
// The objects are exactly those of the device image (the image's own reader
// and checks), and ParGen.xml is read and checked as the image build reads it.
//
// Errors are raised, never shown here, and nothing is written after one: a
// project file that does not parse or a table row without a needed attribute
// raises EXmlError; a missing ParGen.xml, a value the dialog or the image
// refuses, or a field that would break the file (";", CR, LF in a mnemonic or
// the project name) raises EProjectValueError naming file, row and field; a
// file that cannot be written raises EFileError. The launcher lets them reach
// the error box.

#include "image/sections/bacnet_objects.h"

#include <QByteArray>
#include <cstdint>
#include <QString>
#include <QStringList>
#include <vector>

// One line of the file, its fields in column order.
struct TBACnet_EDE_Obj
{
    QString Keyname;
    QString DevObjInstance;
    QString ObjectName;
    QString ObjectType;
    QString ObjectInstance;
    QString Description;
    QString UnitCode;
};

namespace ede {

// True when the text holds ";", CR or LF: as a field it would break the file.
bool Breaks_EDE_Field(const QString &text);

// The hardware code the first header line names for a converter type; empty
// for the types without one (1001, 1002, 1003, 2016 and undefined types).
QString Hardware_Code_Of_Type(int converterType);

// The local time of the clock service as "hh:mm:ss dd/mm/yyyy".
QString EDE_Timestamp();

// The BACnet object type number of an object table type text that is already
// trimmed and upper-cased; 0 for a text we do not know.
int BACnet_Object_Type_Number(const QString &typeText);

// True for the converter types whose objects come from a BACnet object table
// file. The M-Bus editions (1, 21) list the objects of their M-Bus network,
// the template edition (1001) those of its devices.
bool Has_Table_Objects(int converterType);

// "W-" + the wireless address in 8 upper-case hexadecimal digits for a
// wireless node, else "S-" (secondary address) or "P-" (primary) + the
// address in decimal.
QString EDE_Node_Key(int idType, uint32_t id, bool wireless, uint32_t wMBusAdd);

// Where an export takes its input from.
struct TEDESources
{
    int Converter_Type = 0;
    QString Project_Name;
    QString ParGen_File;
    QString BACnet_SetAccess_File; // the edition's BACnet object table file
    QString MBus_File;             // M-Bus editions
    QString MBus_Custom_RV_File;   // template edition
    QString Template_Folder;

    // The converter type, project name and file paths of the shared state.
    static TEDESources From_Shared_State();
};

// One export run over the BACnet object table of a table-based edition.
class TEDEExport
{
public:
    explicit TEDEExport(const TEDESources &sources) : FSources(sources) {}

    // Reads ParGen.xml and the object table and fills EDE_Objects with the
    // image's objects, read rows first, then write rows, each in file order.
    void Build_EDE_Objects_SetAccess();
    // The M-Bus editions (1, 21): the objects of the M-Bus image, node by
    // node (wired nodes first), then the four device objects.
    void Build_EDE_Objects_MBus();
    // The template edition (1001): the converter reset object, then the
    // objects of the devices in device order.
    void Build_EDE_Objects_Templates();

    // The header lines followed by one line per row, each without its line end.
    QStringList EDE_Lines() const;
    // The whole file as written.
    QByteArray EDE_File_Bytes() const;
    // Writes the file whole, replacing an existing one.
    void Write_EDE_File(const QString &fileName) const;

    // What the run read and built.
    QString EDE_Device_Instance;    // the checked device instance, as ParGen.xml holds it
    bool EDE_Desc_32_Chars = false; // object names of 32 characters instead of 16
    // The object table sections the image serves (the DMX edition serves one direction).
    image::TObjectRows EDE_Object_Rows = image::TObjectRows::Read_And_Write;
    std::vector<TBACnet_EDE_Obj> EDE_Objects;

private:
    void Load_EDE_ParGen();
    // The device instance text of the M-Bus and template editions (empty
    // without ParGen.xml or the element); `mstpChoices` reads the MS/TP
    // instance when BACnet_Type is 1 or 2.
    void Load_Device_Instance(bool mstpChoices);
    void Make_EDE_SetAccess_Rows();

    TEDESources FSources;
};

// Builds the point list of the sources and writes it to fileName; true when
// it was written.
bool Export_EDE_File(const TEDESources &sources, const QString &fileName);

} // namespace ede

// The export entry of the "BACnet EDE File" step, reading the converter type
// and the open project from the shared state.
bool Export_EDE_File(const QString &fileName);
