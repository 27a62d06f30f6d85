#pragma once

// The device list of the special M-Bus editions (M_Bus_Custom_RV.xml): each
// device is made from a device template plus its address, two optional device
// objects and the three numbers put into its object names. The list is checked
// against the limits of the converter variant and, for the PROFINET edition,
// against the PROFINET output bytes of ParGen.xml.

#include "mbus/editor/device_template.h"

#include <QString>
#include <QStringList>
#include <vector>

struct TDevice_RV
{
    QString Template_File;   // file name in the template folder, without folder
    QString Description;
    int ID_Type = 0;         // 0 primary, 1 secondary
    QString ID_MBus = QStringLiteral("1");
    bool Node_State = false;
    bool Ide_Number = false;
    QString MSB = QStringLiteral("0");
    QString SST = QStringLiteral("0");
    QString Third_Field = QStringLiteral("0");
    int Device_Type = 0;
    std::vector<TVar_Dev> Vars_List;

    bool Is_Heating_Controller() const { return Device_Type == 1 || Device_Type > 5; }
};

struct TMBus_Configuration
{
    int Variant = 0;   // converter variant index
    std::vector<TDevice_RV> Devices;
};

// The five variants of an edition ("GT52229-IP-B2-1-10" ...).
QStringList Converter_Variants(int converterType);
// Limits of a variant (an index outside 0..4 has the limits of 0).
int Max_Heating_Controllers(int variant);
int Max_Devices(int variant);

// 4 bytes per device object wanted and per variable of object type 2, 13 or 23.
int Used_Bytes(const std::vector<TDevice_RV> &devices);

// The check run by OK: empty when the list passes, else the message (1280,
// 1281, or for the PROFINET edition 1927 followed by the limit).
QString Check_Configuration(const TMBus_Configuration &config, int converterType, int numByteMax);

// The field check of a device: 0, or 1215..1220.
int Controllo_Dati_Device(const QString &templateName, int idType, const QString &idMBus, const QString &msb,
                          const QString &sst, const QString &third);

// The device with its variables from its template (a missing template leaves it
// without variables and with device type 0). Raises EXmlError for a template
// that cannot be read.
void Apply_Template(TDevice_RV &device, const QString &templateFolder);
// Modifying a device: the k-th template variable overwrites the k-th variable
// but keeps its Enable; variables beyond are added enabled, surplus ones removed.
void Reapply_Template(TDevice_RV &device, const QString &templateFolder);

// The template files of the folder ("*.xml", regular writable files), sorted
// without regard to case.
QStringList Load_Template(const QString &templateFolder);

// Reads the device file. A missing file is an empty configuration; a device
// whose template file is missing is dropped. Raises EXmlError naming the file
// when it cannot be read.
TMBus_Configuration Load_Configuration(const QString &fileName, const QString &templateFolder);
void Build_Configuration(TXmlDocument &doc, const TMBus_Configuration &config);
void Save_Configuration(const QString &fileName, const TMBus_Configuration &config);

// The PROFINET byte limit from ParGen.xml (1439 without the file, without the
// element, or in automatic mode).
struct TPROFINET_Bytes
{
    int Num_Byte_Max = 1439;
    bool Auto_Calc_Byte = false;
};
TPROFINET_Bytes Load_Num_Byte_ParGen(const QString &parGenFile);
// In automatic mode, writes the bytes used as PROFINET_NB_OUT (added when
// missing); every other element stays as it was.
void Save_Num_Byte_ParGen(const QString &parGenFile, const TPROFINET_Bytes &bytes, int usedBytes);
