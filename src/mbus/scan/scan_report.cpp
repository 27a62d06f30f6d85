/*
 * Writes the wired or the wireless scan results as an XML report, with one Node element per meter
 * and one Variable element per decoded record below it. Both save functions build the whole
 * document in memory, share Add_Variables for the records, and touch the file only in the final
 * SaveToFile. They take no lock, so the lists must stay unchanged during the call.
 */
#include "mbus/scan/scan_report.h"

#include "platform/xml/xml_document.h"

namespace {

// Writes every record of the list, in decoding order; Enable and Real_Wireless_Var are not
// consulted, so unticked variables and idle-filler placeholders are written too. Value and Type
// appear both as attributes and as child elements.
void Add_Variables(TXmlNode node, const TVariableList &vars)
{
    for (const auto &p : vars) {
        const TVariable_MBus &v = *p;
        TXmlNode x = node.AddChild(QStringLiteral("Variable"));
        x.SetAttribute(QStringLiteral("Value"), v.ValueStr());
        x.SetAttribute(QStringLiteral("Type"), v.Desc_Type_Data);
        // Subunit 0, storage number 1 and tariff 2 give "(U0S1T2)".
        x.SetAttribute(QStringLiteral("UST"),
                       QStringLiteral("(U%1S%2T%3)").arg(v.device).arg(v.storage_number).arg(v.tarif));
        x.AddChild(QStringLiteral("Storage_Number"), QString::number(v.storage_number));
        x.AddChild(QStringLiteral("Tariff"), QString::number(v.tarif));
        x.AddChild(QStringLiteral("Unit"), QString::number(v.device));
        x.AddChild(QStringLiteral("Data_Field"), v.DataFieldStr);
        x.AddChild(QStringLiteral("Function_Field"), v.FunctionFieldStr);
        x.AddChild(QStringLiteral("Type"), v.Desc_Type_Data);
        x.AddChild(QStringLiteral("Value"), v.ValueStr());
        x.AddChild(QStringLiteral("DIF"), v.DIF);
        // Padded to two digits, so a VIF of 0x0B becomes "$0B". DIF, DIFE and VIFE need no such
        // step because their texts already carry the "$".
        x.AddChild(QStringLiteral("VIF"), QStringLiteral("$%1").arg(v.VIF, 2, 16, QLatin1Char('0')).toUpper());
        x.AddChild(QStringLiteral("DIFE"), v.DIFE);
        x.AddChild(QStringLiteral("VIFE"), v.VIFE);
        x.AddChild(QStringLiteral("DATA"), QStringLiteral("$") + v.totdati());
    }
}

} // namespace

void Save_XML_File_DLL(const QString &fileName, const TSlaveMBusList &slaves)
{
    TXmlDocument doc;
    TXmlNode root = doc.AddRoot(QStringLiteral("SCAN_M-Bus_Wired"));
    for (const auto &p : slaves) {
        const TSlave_MBus &s = *p;
        TXmlNode node = root.AddChild(QStringLiteral("Node"));
        node.SetAttribute(QStringLiteral("Primary_Address"), QString::number(s.Primary_Addresss));
        node.SetAttribute(QStringLiteral("Secondary_Address"), s.Secondary_Addresss);
        node.SetAttribute(QStringLiteral("Manufacturer"),
                          s.descManufacture + QStringLiteral(" (") + QString::number(s.Manufacture) + u')');
        node.SetAttribute(QStringLiteral("Version"), QString::number(s.Version));
        node.SetAttribute(QStringLiteral("Type"), QString::number(s.Medium));
        Add_Variables(node, s.List_Var);
    }
    doc.SaveToFile(fileName);
}

void Save_Wireless_XML_File_DLL(const QString &fileName, const TSlaveWMBusList &slaves)
{
    TXmlDocument doc;
    TXmlNode root = doc.AddRoot(QStringLiteral("SCAN_M-Bus_Wireless"));
    for (const auto &p : slaves) {
        const TSlave_wMBus &s = *p;
        TXmlNode node = root.AddChild(QStringLiteral("Node"));
        node.SetAttribute(QStringLiteral("Manufacturer"), s.ALA_Manu_str);
        // Eight upper-case hex digits with leading zeros: 0x12AB is written as "000012AB".
        node.SetAttribute(QStringLiteral("Address"),
                          QStringLiteral("%1").arg(uint32_t(s.ALA_Address), 8, 16, QLatin1Char('0')).toUpper());
        node.SetAttribute(QStringLiteral("Version"), QString::number(s.ALA_Version));
        node.SetAttribute(QStringLiteral("Device_Type"), QString::number(s.ALA_DeviceType));
        node.SetAttribute(QStringLiteral("Cripted"), s.Cripted ? QStringLiteral("True") : QStringLiteral("False"));
        Add_Variables(node, s.List_Var);
    }
    doc.SaveToFile(fileName);
}
