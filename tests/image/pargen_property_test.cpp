// What Set Communication saves, Update Device sends. For every edition,
// ParGen.xml files are written as the dialog writes them, each with one
// element changed (to the dialog's limits, one past them, a random value
// inside, or for elements the dialog does not limit a handful of values
// around the field widths; and to texts that are no number), and the two
// sides are compared:
//   - whenever the dialog's check accepts the file, Update Device and every
//     export of the edition that reads ParGen.xml build;
//   - whenever Update Device refuses, the dialog refuses too, with a message;
//     the one exception is a meter element of the M-Bus builders that is no
//     number, which stops their build by design.
// The dialog's limits are written here once more, as the dialog shows them
// to the user, so a rule changed on one side only shows up: a dialog that
// takes more than the builders, or a builder that refuses what the dialog
// takes, fails the test.

#include "app/converter_types.h"
#include "app/project/pargen_check.h"
#include "app/project/pargen_values.h"
#include "app/texts/lang_table.h"
#include "export/ede_file.h"
#include "export/gsd_file.h"
#include "export/gsdml_file.h"
#include "export/objects_map_file.h"
#include "image/build/bin_configuration.h"
#include "image/build/image_build.h"
#include "image_test_util.h"
#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"
#include "support/fake_services.h"

#include <QFileInfo>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

using image_test::TProject;

namespace {

using V = TParGen_Values;

const int All_Editions[] = {converter::Modbus_RTU_Master, converter::MBus,          converter::Modbus_RTU_Slave,
                            converter::Modbus_TCP_Master, converter::Modbus_TCP_Slave, converter::PROFIBUS_Slave,
                            converter::CAN,               converter::CANopen,       converter::PROFINET,
                            converter::DeviceNet_Master,  converter::DeviceNet_Slave, converter::EtherNetIP,
                            converter::NMEA2000,          converter::Ethernet,      converter::J1939,
                            converter::KNX,               converter::SNMP_Agent,    converter::DMX,
                            converter::SNMP_Manager,      converter::MBus_RV,       converter::Wireless_MBus,
                            converter::MBus_BACnet_IP,    converter::MBus_PROFINET, converter::MBus_Modbus_TCP,
                            converter::KNX_OEM};

bool BACnet_Path_A(int type)
{
    return Has_BACnet_Type_Group(type) && type != converter::Wireless_MBus;
}

bool Is_MSTP(const V &v)
{
    return v.CB_BACnet_Type != 0;
}

// A range the dialog gives a number edit. `Applies` says for which editions
// the range is this one; `Checked` names the editions and choices for which
// the dialog always checks the edit (empty: the test finds out itself).
struct TLimit
{
    const char16_t *Control;
    int Low, High;
    std::function<bool(int)> Applies;
    std::function<bool(int, const V &)> Checked;
};

auto Type_Set(std::set<int> types)
{
    return [types](int t, const V &) { return types.count(t) > 0; };
}

std::vector<TLimit> Dialog_Limits()
{
    const auto any = [](int) { return true; };
    const auto pathA_IP = [](int t, const V &v) { return BACnet_Path_A(t) && t != converter::DeviceNet_Master && !Is_MSTP(v); };
    const auto pathA_MSTP = [](int t, const V &v) { return BACnet_Path_A(t) && Is_MSTP(v); };
    std::vector<TLimit> limits = {
        {u"E_BACnet_Dev_Ide", 0, 4194303, [](int t) { return BACnet_Path_A(t); }, pathA_IP},
        {u"E_BACnet_Dev_Ide", 0, 65536, [](int t) { return !BACnet_Path_A(t); }, {}},
        {u"E_BACnet_Ser_ID", 0, 127, any, pathA_MSTP},
        {u"E_BACnet_Ser_MaxMaster", 1, 127, any, pathA_MSTP},
        {u"E_BACnet_Ser_MaxInfoFrames", 1, 100, any, pathA_MSTP},
        {u"E_BACnet_Ser_Dev_Ide", 0, 4194303, any, pathA_MSTP},
        {u"E_BACnet_Ser_Network", 1, 65534, any, pathA_MSTP},
        {u"E_TO_Modbus_Master", 0, 100000, any, Type_Set({converter::Modbus_RTU_Master})},
        {u"E_CD_Modbus_Master", 0, 10000, any, Type_Set({converter::Modbus_RTU_Master})},
        {u"E_Modbus_Master_Array_Pos", 0, 1422, any, {}},
        {u"E_CD_Mbus", 0, 864000, any,
         Type_Set({converter::MBus, converter::MBus_RV, converter::MBus_BACnet_IP, converter::MBus_PROFINET})},
        {u"E_NSE_MBus", 0, 255, any, {}},
        {u"E_MBus_Ext_TimeOut", 0, 5000, any, {}},
        {u"E_ID_Modbus_Slave", 1, 247, any, Type_Set({converter::Modbus_RTU_Slave})},
        {u"E_TO_Modbus_TCP_Master", 0, 100000, any, Type_Set({converter::Modbus_TCP_Master})},
        {u"E_CD_Modbus_TCP_Master", 0, 10000, any, Type_Set({converter::Modbus_TCP_Master})},
        {u"E_ID_DEV_PROFI_Slave", 1, 125, any, Type_Set({converter::PROFIBUS_Slave})},
        {u"E_B_IN_PROFI_Slave", 0, 244, any, Type_Set({converter::PROFIBUS_Slave})},
        {u"E_B_OUT_PROFI_Slave", 0, 244, any, Type_Set({converter::PROFIBUS_Slave})},
        {u"E_ID_CANopen", 1, 127, any, Type_Set({converter::CANopen})},
        {u"E_NO_Delay_CANopen", 0, 255, any, {}},
        {u"E_SDO_TO_CANopen", 0, 100000, any, Type_Set({converter::CANopen})},
        {u"E_B_IN_PROFINET", 1, 1439, any, {}},
        {u"E_B_OUT_PROFINET", 1, 1439, any, Type_Set({converter::PROFINET, converter::MBus_PROFINET})},
        {u"E_ID_DNET_Master", 0, 63, any, Type_Set({converter::DeviceNet_Master})},
        {u"E_ID_DNET_Slave", 0, 63, any, Type_Set({converter::DeviceNet_Slave})},
        {u"E_NB_IN_DNET_Slave", 0, 455, any, Type_Set({converter::DeviceNet_Slave})},
        {u"E_NB_OUT_DNET_Slave", 0, 455, any, Type_Set({converter::DeviceNet_Slave})},
        {u"E_B_IN_EtherNetIP", 0, 496, any, Type_Set({converter::EtherNetIP})},
        {u"E_B_OUT_EtherNetIP", 0, 500, any, Type_Set({converter::EtherNetIP})},
        {u"E_TO_NMEA2000", 0, 100000, any, Type_Set({converter::NMEA2000})},
        {u"E_TO_J1939", 0, 100000, any, Type_Set({converter::J1939})},
        {u"E_DMX_Num_Channel", 24, 512, any, Type_Set({converter::DMX})},
    };
    // The octets of every address block: a byte each.
    for (const char16_t *c :
         {u"E_IP1", u"E_IP2", u"E_IP3", u"E_IP4", u"E_SM1", u"E_SM2", u"E_SM3", u"E_SM4", u"E_GAT1", u"E_GAT2", u"E_GAT3",
          u"E_GAT4", u"E_Eth2_IP1", u"E_Eth2_SM2", u"E_Eth2_GAT3", u"E_Modbus_TCP_Master_IP1", u"E_Modbus_TCP_Slave_SM4",
          u"E_PROFINET_GAT2", u"E_EtherNetIP_IP3", u"E_IP1_SNMP_Manager"})
        limits.push_back({c, 0, 255, any, {}});
    return limits;
}

const TLimit *Limit_Of(const std::vector<TLimit> &limits, const QString &control, int type)
{
    for (const TLimit &l : limits)
        if (QString::fromUtf16(l.Control) == control && l.Applies(type))
            return &l;
    return nullptr;
}

// The choices a file is written with: the dialog's defaults, MS/TP, and every
// switch on (gateways, optional rows).
std::vector<std::pair<const char *, V>> Baselines(int type)
{
    std::vector<std::pair<const char *, V>> out;
    out.emplace_back("defaults", V());
    // Type 20's dialog holds the BACnet type at BACnet/IP.
    if (Has_BACnet_Type_Group(type) && type != converter::MBus_RV) {
        V mstp;
        mstp.CB_BACnet_Type = 1;
        mstp.CB_BACnet_Ser_Baud = 3;
        out.emplace_back("MS/TP", mstp);
    }
    V on;
    for (const TParGen_Element &e : ParGen_Elements())
        if (e.Kind == TParGen_Kind::Flag && e.Flag)
            on.*e.Flag = true;
    out.emplace_back("switches on", on);
    return out;
}

// The Text elements the file of the type holds, each once.
std::vector<const TParGen_Element *> Number_Elements(const QString &path)
{
    TXmlDocument doc;
    doc.LoadFromFile(path);
    std::set<QString> seen;
    std::vector<const TParGen_Element *> out;
    const TXmlNode root = doc.Root();
    for (int i = 0; i < root.ChildCount(); ++i) {
        const QString name = root.Child(i).NodeName();
        for (const TParGen_Element &e : ParGen_Elements())
            if (e.Kind == TParGen_Kind::Text && e.Text && QString::fromUtf16(e.Element) == name && seen.insert(name).second)
                out.push_back(&e);
    }
    return out;
}

// The first- and second-generation M-Bus builders stop on a meter element
// that is missing or no whole number, whatever the dialog of the edition
// checks (the wireless edition's dialog has no M-Bus check).
bool Part_Stops_Build(int type, const QString &element)
{
    const bool mbus = type == converter::MBus || type == converter::MBus_RV || type == converter::Wireless_MBus;
    return mbus && (element == QLatin1String("Meter_Baud") || element == QLatin1String("Meter_Par")
                    || element == QLatin1String("Meter_Req_Delay"));
}

// Update Device's build (the writing of the bank files that follows does not
// look at ParGen.xml): nullopt when the image was built, else the error's text.
std::optional<QString> Update_Device()
{
    try {
        Create_Bin_Configuration();
    } catch (const Exception &e) {
        return e.Message();
    }
    return std::nullopt;
}

// The exports that read ParGen.xml, each run with its output in the project.
struct TExport
{
    const char *Name;
    std::function<void(const TProject &)> Run;
};

std::vector<TExport> Exports(int type)
{
    std::vector<TExport> out = {
        {"EDE", [](const TProject &p) { Export_EDE_File(p.Path(QStringLiteral("out_ede.csv"))); }},
        {"objects map", [](const TProject &p) { Build_Objects_Map(p.Path(QStringLiteral("out_map.csv"))); }},
    };
    if (type == converter::PROFIBUS_Slave)
        out.push_back({"GSD", [](const TProject &p) {
                           TFakeFileDialogs dialogs;
                           TFakeMessageBoxes boxes;
                           dialogs.Choose(p.Path(QStringLiteral("out")));
                           gsd::Create_GSD_File(dialogs, boxes);
                       }});
    if (type == converter::PROFINET)
        out.push_back({"GSDML", [](const TProject &p) {
                           gsdml::Write_GSDML_File(ParGen_File, p.Path(QStringLiteral("out.xml")));
                       }});
    if (type == converter::MBus_PROFINET)
        out.push_back({"GSDML", [](const TProject &p) {
                           gsdml::Write_GSDML_File_MBus(ParGen_File, p.Path(QStringLiteral("out.xml")));
                       }});
    return out;
}

std::optional<QString> Run_Export(const TExport &e, const TProject &p)
{
    try {
        e.Run(p);
    } catch (const Exception &x) {
        return x.Message();
    }
    return std::nullopt;
}

std::optional<TParGen_Refusal> Dialog_Check(const QString &path, int type)
{
    TParGen_Values values;
    values.Load_ParGen(path, type);
    return Validate_ParGen(values, type);
}

// Some thousand files are written and replaced whole (each replacement
// waits for the disk): the project lives in memory when the machine has a
// memory file system, which changes nothing but the time.
class TMemoryTempDir
{
public:
    TMemoryTempDir() : FOld(qgetenv("TMPDIR"))
    {
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            qputenv("TMPDIR", "/dev/shm");
    }
    ~TMemoryTempDir()
    {
        if (FOld.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", FOld);
    }

private:
    QByteArray FOld;
};

class ParGenProperty : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { Set_Default_Texts(); }
};

TEST_P(ParGenProperty, WhatTheDialogAcceptsIsBuiltAndWhatTheBuildRefusesTheDialogRefuses)
{
    const int type = GetParam();
    const std::vector<TLimit> limits = Dialog_Limits();
    std::mt19937 random(0x5EED0000u + unsigned(type));
    const TMemoryTempDir inMemory;
    TProject p(type);

    for (const auto &[baselineName, baseline] : Baselines(type)) {
        SCOPED_TRACE(baselineName);
        baseline.Save_ParGen(ParGen_File, type);
        if (Dialog_Check(ParGen_File, type)) {
            // A choice of switches the dialog itself refuses cannot be saved.
            ASSERT_STRNE(baselineName, "defaults") << "the dialog refuses its own defaults";
            continue;
        }
        V shown; // the choices as the dialog reads them back
        shown.Load_ParGen(ParGen_File, type);
        const std::optional<QString> baseBuild = Update_Device();
        ASSERT_FALSE(baseBuild) << baseBuild->toStdString();
        // Exports that need files this project does not have are left out;
        // the others must build for every file the dialog accepts.
        std::vector<TExport> exports;
        for (const TExport &e : Exports(type))
            if (!Run_Export(e, p))
                exports.push_back(e);

        for (const TParGen_Element *element : Number_Elements(ParGen_File)) {
            const QString control = QString::fromUtf16(element->Control);
            const TLimit *limit = Limit_Of(limits, control, type);
            std::vector<int64_t> values;
            if (limit) {
                std::uniform_int_distribution<int> inside(limit->Low, limit->High);
                values = {limit->Low, limit->High, int64_t(limit->Low) - 1, int64_t(limit->High) + 1, inside(random)};
            } else {
                values = {-1, 256, 65536, 864001, 2147483647};
            }
            // One file per value: the dialog's verdict, then Update Device and
            // the exports. Returns whether the dialog accepted.
            const auto check = [&](const QString &text) {
                SCOPED_TRACE(QStringLiteral("%1 (%2) = '%3'").arg(QString::fromUtf16(element->Element), control, text).toStdString());
                V v = baseline;
                v.*element->Text = text;
                v.Save_ParGen(ParGen_File, type);
                const std::optional<TParGen_Refusal> refusal = Dialog_Check(ParGen_File, type);
                const std::optional<QString> build = Update_Device();
                if (!refusal) {
                    bool number = false;
                    text.toLongLong(&number);
                    if (!number && Part_Stops_Build(type, QString::fromUtf16(element->Element))) {
                        EXPECT_TRUE(build) << "a meter element that is no number stops the M-Bus build";
                        return true;
                    }
                    EXPECT_FALSE(build) << "the dialog accepts, Update Device refuses: " << build->toStdString();
                    for (const TExport &e : exports) {
                        const std::optional<QString> failed = Run_Export(e, p);
                        EXPECT_FALSE(failed) << e.Name << " export refuses: " << failed->toStdString();
                    }
                } else {
                    EXPECT_FALSE(refusal->Message.isEmpty());
                }
                if (build) {
                    EXPECT_TRUE(refusal) << "Update Device refuses what the dialog accepts: " << build->toStdString();
                }
                return !refusal;
            };
            std::map<int64_t, bool> accepted;
            for (const int64_t value : values)
                accepted[value] = check(QString::number(value));
            // Texts that are no number: a default for the builders where the
            // dialog lets them through.
            for (const char *text : {"x", ""})
                check(QLatin1String(text));
            if (!limit)
                continue;
            // The dialog's own range, whenever it checks the edit: always
            // for the editions and choices named, and for any other once it
            // refuses one of the values past the limits (a negative number
            // is refused whether the edit is shown or not: no field of the
            // image holds it).
            const bool checks = (limit->Checked && limit->Checked(type, shown))
                                || (limit->Low > 0 && !accepted[int64_t(limit->Low) - 1])
                                || !accepted[int64_t(limit->High) + 1];
            if (!checks)
                continue;
            SCOPED_TRACE(QString::fromUtf16(limit->Control).toStdString());
            for (const int64_t value : values) {
                const bool inRange = value >= limit->Low && value <= limit->High;
                EXPECT_EQ(accepted[value], inRange) << "the dialog's range changed at " << value;
            }
        }
    }
}

// The numbers the images keep in 32-bit fields, written here from the image
// layouts: the highest value each field holds (the time-outs and the start
// delay are set in seconds and kept in milliseconds).
struct TField32
{
    const char *Element;
    int64_t High;
};

const TField32 Fields_32[] = {
    {"BACnet_DEV_IDE", 0xFFFFFFFF},         {"BACnet_Ser_DEV_IDE", 0xFFFFFFFF},
    {"ModbusM_TIMEOUT", 0xFFFFFFFF},        {"ModbusM_CYCLIC", 0xFFFFFFFF},
    {"ModbusM_Slaves_Present_Array_Position", 0xFFFFFFFF},
    {"Meter_Req_Delay", 0xFFFFFFFF},        {"Meter_Extention_TimeOut", 0xFFFFFFFF},
    {"Wait_Answer", 0xFFFFFFFF},            {"Idle_Time", 0xFFFFFFFF},
    {"MODBUS_SLAVE_IDDEVICE", 0xFFFFFFFF},  {"ModbusTCPM_TIMEOUT", 0xFFFFFFFF},
    {"ModbusTCPM_CYCLIC", 0xFFFFFFFF},      {"PROFIBUS_SLAVE_NB_IN", 0xFFFFFFFF},
    {"PROFIBUS_SLAVE_NB_OUT", 0xFFFFFFFF},  {"CANopen_IDDev", 0xFFFFFFFF},
    {"CANopen_Delay", 0xFFFFFFFF / 1000},   {"CANopen_SDO_TimeOut", 0xFFFFFFFF},
    {"PROFINET_NB_IN", 0xFFFFFFFF},         {"PROFINET_NB_OUT", 0xFFFFFFFF},
    {"DNETS_ID_DEV", 0xFFFFFFFF},           {"DNETS_NB_IN", 0xFFFFFFFF},
    {"DNETS_NB_OUT", 0xFFFFFFFF},           {"EtherNetIP_NB_IN", 0xFFFFFFFF},
    {"EtherNetIP_NB_OUT", 0xFFFFFFFF},      {"J1939_TIMEOUT", 0xFFFFFFFF / 1000},
};

// Update Device's build and the writing of its bank files: the bank files'
// bytes one after the other, or the error's text.
struct TBuilt
{
    std::optional<QString> Error;
    QByteArray Banks;
};

TBuilt Build_Banks(const TProject &p)
{
    TBuilt built;
    try {
        Create_Bin_Configuration();
        Save_Bin_Files();
    } catch (const Exception &e) {
        built.Error = e.Message();
        return built;
    }
    for (const QString &name : p.Bin_Entries())
        built.Banks += p.Read_Bin(name);
    return built;
}

// Every 32-bit field at its limits and one past them: the dialog's check and
// Update Device accept or refuse each file alike, and what they accept is
// kept whole (where the element changes the image, the highest value and the
// one below it give different images: neither is cut nor replaced by a
// default).
TEST_P(ParGenProperty, ThirtyTwoBitFieldsAtTheirLimitsAreAcceptedOrRefusedAlike)
{
    const int type = GetParam();
    if (!image::Has_Image_Builder(type))
        GTEST_SKIP() << "the edition has no image";
    const TMemoryTempDir inMemory;
    TProject p(type);
    for (const auto &[baselineName, baseline] : Baselines(type)) {
        SCOPED_TRACE(baselineName);
        baseline.Save_ParGen(ParGen_File, type);
        if (Dialog_Check(ParGen_File, type))
            continue;
        for (const TParGen_Element *element : Number_Elements(ParGen_File)) {
            const QString name = QString::fromUtf16(element->Element);
            const TField32 *field = nullptr;
            for (const TField32 &f : Fields_32)
                if (name == QLatin1String(f.Element))
                    field = &f;
            if (!field)
                continue;
            std::map<int64_t, TBuilt> builds;
            for (const int64_t value : {int64_t(0), field->High - 1, field->High, int64_t(-1), field->High + 1}) {
                SCOPED_TRACE(QStringLiteral("%1 = %2").arg(name).arg(value).toStdString());
                V v = baseline;
                v.*element->Text = QString::number(value);
                v.Save_ParGen(ParGen_File, type);
                const std::optional<TParGen_Refusal> refusal = Dialog_Check(ParGen_File, type);
                const TBuilt built = Build_Banks(p);
                EXPECT_EQ(bool(refusal), bool(built.Error))
                    << (refusal ? "the dialog refuses: " + refusal->Message.toStdString()
                                : "Update Device refuses: " + built.Error->toStdString());
                if (value < 0 || value > field->High) {
                    EXPECT_TRUE(refusal) << "a number its field cannot hold passes the dialog";
                }
                builds[value] = built;
            }
            // Where the element reaches the image at all, its highest value
            // reaches it as itself.
            const TBuilt &zero = builds[0], &high = builds[field->High], &below = builds[field->High - 1];
            if (!zero.Error && !high.Error && !below.Error && zero.Banks != below.Banks) {
                EXPECT_NE(high.Banks, below.Banks) << name.toStdString() << ": the highest value is not kept whole";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, ParGenProperty, ::testing::ValuesIn(All_Editions),
                         [](const ::testing::TestParamInfo<int> &info) { return "Type" + std::to_string(info.param); });

} // namespace
