#pragma once

// The semicolon text form of device templates:
//   NOME TEMPLATE = <name>        opens a template (the name up to a ";")
//   ;<frame>;<position>;...       one variable line (15 fields)
//   ;;;                           closes the template
// A template without variables is dropped.

#include <QString>
#include <QStringList>
#include <vector>

struct TMBusVariable
{
    bool fHeader_Frame = false;
    int fFrame = 0;
    int fPosition = 0;
    int fDimension = 0;
    int fPosition_Data = 0;
    bool fCustomer_Spec = false;
    bool fReadWrite = false;
    QString fFrame_Write;
    int fFrameW_Len = 0;
    int fDev_Instance = 0;
    int fObject_Type = 0;
    int fObject_Inst = 0;
    QString fObject_Name;
    QString fDescription;
    int fUnits = 0;
    int fPost_Ope = 0;
};

struct TDevice_MBus
{
    int fID_Dev_MBus = 0;
    bool fID_Type_Primary = false;
    QString fDescription;   // the template name
    std::vector<TMBusVariable> MBusVars;
};

// One variable line (its leading ";" included).
TMBusVariable Parse_Template_Variable(const QString &line);
// Every template of the text, in order.
std::vector<TDevice_MBus> Parse_Devices_Template(const QStringList &lines);
// The templates of a text file (none when it does not exist).
std::vector<TDevice_MBus> Import_Devices_Template(const QString &fileName);
