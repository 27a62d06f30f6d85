#include "app/project/pargen_file.h"

#include "app/project/build_error.h"

#include "app/project/pargen_values.h"
#include "app/project/project_values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"

#include <QFileInfo>

namespace {

using R = TParGen_Field_Rule;

// The twelve octets of an address block, a byte each.
#define OCTETS(p)                                                                                          \
    R{p "IP1", 1}, R{p "IP2", 1}, R{p "IP3", 1}, R{p "IP4", 1}, R{p "SM1", 1}, R{p "SM2", 1}, R{p "SM3", 1}, \
        R{p "SM4", 1}, R{p "GAT1", 1}, R{p "GAT2", 1}, R{p "GAT3", 1}, R{p "GAT4", 1}

// Seconds the image stores as milliseconds.
constexpr int64_t Ms = 1000;

// The ranges are those the dialog accepts for every edition and every choice
// (the BACnet/IP device instance goes up to 65536 where the dialog shows no
// BACnet type; the wait and idle times depend on the meters' rate, the
// slowest one gives the narrowest range). A number outside its range is
// checked against the dialog's verdict on the whole file.
const TParGen_Field_Rule Rules[] = {
    OCTETS(u"BACnet_"),
    {u"BACnet_PORT", 2},
    {u"BACnet_DEV_IDE", 4, 0, 65536},
    {u"BACnet_Ser_Baudrate", 1},
    {u"BACnet_Ser_Parity", 1},
    {u"BACnet_Ser_ID", 1, 0, 127},
    {u"BACnet_Ser_Max_Master", 1, 1, 127},
    {u"BACnet_Ser_Max_Info_Frames", 1, 1, 100},
    {u"BACnet_Ser_DEV_IDE", 4, 0, 4194303},
    {u"BACnet_Ser_Network", 2, 1, 65534},
    OCTETS(u"Eth2_"),
    {u"ModbusM_TIMEOUT", 4, 0, 100000},
    {u"ModbusM_CYCLIC", 4, 0, 10000},
    {u"ModbusM_Slaves_Present_Array_Position", 4, 0, 1422},
    {u"Meter_Baud", 1},
    {u"Meter_Par", 1},
    // Whole in the 32-bit fields; the trailers' 16-bit copy takes its low half.
    {u"Meter_Req_Delay", 4, 0, 864000},
    {u"Meter_NS_Error_Code", 1},
    {u"Meter_Extention_TimeOut", 4, 0, 5000},
    {u"wMBus_Radio_Channel", 1},
    {u"Wait_Answer", 4, 1150, 2000},
    {u"Idle_Time", 4, 110, 2000},
    {u"MODBUS_SLAVE_IDDEVICE", 4, 1, 247},
    OCTETS(u"Modbus_TCP_Master_"),
    {u"ModbusTCPM_PORT", 2},
    {u"ModbusTCPM_TIMEOUT", 4, 0, 100000},
    {u"ModbusTCPM_CYCLIC", 4, 0, 10000},
    OCTETS(u"Modbus_TCP_Slave_"),
    {u"ModbusTCPS_PORT", 2},
    {u"PROFIBUS_SLAVE_ID_DEV", 1, 1, 125},
    {u"PROFIBUS_SLAVE_NB_IN", 4, 0, 244},
    {u"PROFIBUS_SLAVE_NB_OUT", 4, 0, 244},
    {u"CANopen_IDDev", 4, 1, 127},
    {u"CANopen_Delay", 4, 0, 255, Ms},
    {u"CANopen_SDO_TimeOut", 4, 0, 100000},
    {u"PROFINET_NB_IN", 4, 1, 1439},
    {u"PROFINET_NB_OUT", 4, 1, 1439},
    OCTETS(u"PROFINET_"),
    {u"DNETS_ID_DEV", 4, 0, 63},
    {u"DNETS_NB_IN", 4, 0, 455},
    {u"DNETS_NB_OUT", 4, 0, 455},
    OCTETS(u"EtherNetIP_"),
    {u"EtherNetIP_NB_IN", 4, 0, 496},
    {u"EtherNetIP_NB_OUT", 4, 0, 500},
    {u"J1939_TIMEOUT", 4, 0, 100000, Ms},
    {u"J1939_Device_ID", 4},
    {u"DMX_Num_Channels", 2, 24, 512},
    OCTETS(u"SNMP_Agent_"),
};

#undef OCTETS

int64_t Width_High(int bytes)
{
    return bytes == 1 ? 0xFF : bytes == 2 ? 0xFFFF : 0xFFFFFFFFll;
}

} // namespace

std::span<const TParGen_Field_Rule> ParGen_Field_Rules()
{
    return Rules;
}

const TParGen_Field_Rule *Find_ParGen_Field_Rule(const QString &element)
{
    for (const TParGen_Field_Rule &r : Rules)
        if (element == QStringView(r.Element))
            return &r;
    return nullptr;
}

int64_t Field_High(const TParGen_Field_Rule &rule)
{
    return Width_High(rule.Bytes) / rule.Scale;
}

int64_t Range_High(const TParGen_Field_Rule &rule)
{
    return rule.High >= 0 ? rule.High : Field_High(rule);
}

QString ParGen_Field_Message(const QString &element, int64_t value, int64_t high)
{
    return QStringLiteral("%1 = %2 does not fit its field in the configuration image (0 to %3).")
        .arg(element)
        .arg(qlonglong(value))
        .arg(qlonglong(high));
}

std::optional<TParGen_Field_Refusal> Check_ParGen_Fields(const TParGen_Values &values)
{
    // Elements the converter type does not read hold their defaults here,
    // and every default fits.
    for (const TParGen_Element &e : ParGen_Elements()) {
        if (e.Kind != TParGen_Kind::Text || !e.Text)
            continue;
        const TParGen_Field_Rule *rule = Find_ParGen_Field_Rule(QString::fromUtf16(e.Element));
        int64_t value = 0;
        if (!rule || !TryStrToInt64(values.*e.Text, value))
            continue;
        if (value < 0 || value > Field_High(*rule))
            return TParGen_Field_Refusal{QString::fromUtf16(e.Element), QString::fromUtf16(e.Control),
                                         ParGen_Field_Message(QString::fromUtf16(e.Element), value, Field_High(*rule))};
    }
    return std::nullopt;
}

std::optional<TParGen_Field_Refusal> Check_ParGen_File_Fields(const QString &path, int type)
{
    TParGen_Values values;
    try {
        values.Load_ParGen(path, type);
    } catch (const EProjectValueError &) {
        return std::nullopt; // none of the type's elements: every value is a default
    }
    return Check_ParGen_Fields(values);
}

namespace {

// The rule of an element read into a field of `bytes` bytes. A field read
// without a rule, or narrower than its rule, could take a number cut to its
// low bits: that is a fault of the reader, not of the file.
const TParGen_Field_Rule &Rule_For(const QString &element, int bytes)
{
    const TParGen_Field_Rule *rule = Find_ParGen_Field_Rule(element);
    if (!rule || rule->Bytes > bytes)
        throw Exception(QStringLiteral("%1 is read into a field of %2 bytes without a rule that fits it").arg(element).arg(bytes));
    return *rule;
}

void Check_Fits(const QString &path, const QString &element, int64_t value, const TParGen_Field_Rule &rule)
{
    if (value < 0 || value > Field_High(rule))
        throw EImageBuildError(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(),
                                                             ParGen_Field_Message(element, value, Field_High(rule))));
}

} // namespace

uint32_t ParGen_Field_Value(const QString &path, const QString &element, const QString &text, int64_t defaultValue,
                            int bytes)
{
    const TParGen_Field_Rule &rule = Rule_For(element, bytes);
    int64_t value = 0;
    if (!TryStrToInt64(text, value))
        value = defaultValue;
    Check_Fits(path, element, value, rule);
    return static_cast<uint32_t>(value);
}

// ---- TParGenFile ----------------------------------------------------------------------

TParGenFile::TParGenFile(const TXmlDocument *doc, const QString &path, int converterType)
    : FRoot(doc ? doc->Root() : TXmlNode()), FPath(path.isEmpty() ? QStringLiteral("ParGen.xml") : path),
      FType(converterType)
{
}

TXmlNode TParGenFile::Node(const char *element) const
{
    return FRoot.IsNull() ? TXmlNode() : FRoot.FindChild(QLatin1String(element));
}

bool TParGenFile::Has(const char *element) const
{
    return !Node(element).IsNull();
}

int TParGenFile::Int(const char *element, int defaultValue) const
{
    const TXmlNode node = Node(element);
    return node.IsNull() ? defaultValue : StrToIntDef(node.Text(), defaultValue);
}

bool TParGenFile::Flag(const char *element) const
{
    return Text_Is(element, "1");
}

QString TParGenFile::Text(const char *element, const QString &defaultValue) const
{
    const TXmlNode node = Node(element);
    return node.IsNull() ? defaultValue : node.Text();
}

bool TParGenFile::Text_Is(const char *element, const char *text) const
{
    const TXmlNode node = Node(element);
    return !node.IsNull() && node.Text() == QLatin1String(text);
}

uint32_t TParGenFile::Fit(const char *element, int64_t defaultValue, int bytes) const
{
    const QString name = QLatin1String(element);
    const TParGen_Field_Rule &rule = Rule_For(name, bytes);
    const TXmlNode node = Node(element);
    int64_t value = 0;
    // A default is the builder's own value, not the file's.
    if (node.IsNull() || !TryStrToInt64(node.Text(), value))
        return static_cast<uint32_t>(defaultValue);
    Check_Fits(FPath, name, value, rule);
    if ((value < rule.Low || value > Range_High(rule)) && !FChecked) {
        // The dialog limits this element somewhere; whether it does for this
        // edition and these choices, only its check on the file can say.
        Check_ParGen_Accepted(FPath, FType);
        FChecked = true;
    }
    return static_cast<uint32_t>(value);
}

uint32_t TParGenFile::Field(const char *element, int64_t defaultValue) const
{
    return Fit(element, defaultValue, 4);
}

uint8_t TParGenFile::U8(const char *element, int64_t defaultValue) const
{
    return static_cast<uint8_t>(Fit(element, defaultValue, 1));
}

uint16_t TParGenFile::U16(const char *element, int64_t defaultValue) const
{
    return static_cast<uint16_t>(Fit(element, defaultValue, 2));
}

uint32_t TParGenFile::Required(const char *element) const
{
    const QString name = QLatin1String(element);
    const TXmlNode node = Node(element);
    if (node.IsNull())
        throw EProjectValueError(Project_Value_Message(FPath, name, name, QStringLiteral("the element is missing")));
    int64_t value = 0;
    if (!TryStrToInt64(node.Text(), value))
        throw EConvertError(Project_Value_Message(FPath, name, name,
                                                  QStringLiteral("'%1' is not a valid integer value").arg(node.Text())));
    return Fit(element, value, 4);
}

TOctets TParGenFile::Octets(const char *prefix, TOctets defaults) const
{
    TOctets octets;
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = QByteArray(prefix) + QByteArray::number(i + 1);
        octets[i] = U8(name.constData(), defaults[i]);
    }
    return octets;
}

TOctets TParGenFile::Gateway(const char *prefix, const char *enable) const
{
    if (!Flag(enable))
        return {255, 255, 255, 255};
    return Octets(prefix, {192, 168, 0, 1});
}
