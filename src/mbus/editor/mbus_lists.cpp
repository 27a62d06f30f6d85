/*
 * Keeps the fixed texts of the M-Bus choices together with the tables that turn a Type of Data and
 * a VIFE into an engineering unit. Each list is built on the first call of its accessor and handed
 * out by reference afterwards, so callers share one copy. An item's position is its meaning, and
 * the unit tables and the post operation rule work on those same positions. The unit search is
 * also registered with the application's lookup, which lets other code use it without calling this
 * file directly.
 */
#include "mbus/editor/mbus_lists.h"

#include "app/validators/eng_unit_lookup.h"

namespace {

// Text and unit share a row so that the list shown and the unit found cannot get out of step. The
// row's position is the Type of Data index.
struct TToDRow
{
    const char16_t *Text;
    int Unit;
};

// Type of Data with the unit it gives (index 19 takes the unit from the VIFE).
constexpr TToDRow kTypeOfData[] = {
    {u"Energy (Wh)", 18},
    {u"Energy (J)", 16},
    {u"Volume (m\u00B3)", 80},
    {u"Mass (Kg)", 39},
    {u"On Time", 95},
    {u"Operating Time", 95},
    {u"Power (W)", 47},
    {u"Power (J/h)", 95},
    {u"Volume Flow (m\u00B3/h)", 135},
    {u"Volume Flow Ext. (m\u00B3/min)", 165},
    {u"Volume Flow Ext. (m\u00B3/s)", 85},
    {u"Mass Flow (Kg/h)", 44},
    {u"Flow Temperature (\u00B0C)", 62},
    {u"Return Temperature (\u00B0C)", 62},
    {u"Temperature Difference (K)", 63},
    {u"External Temperature (\u00B0C)", 62},
    {u"Pressure (bar)", 55},
    {u"Averaging Duration ", 95},
    {u"Actuality Duration", 95},
    {u"Type of  Data in VIFE", 95},
    {u"Time Point", 95},
    {u"VIF is in ASCII", 95},
    {u"Unit for H.C.A.", 95},
    {u"Fabrication No", 95},
    {u"(Enhanced) Identification", 95},
    {u"Bus Address", 95},
};

// First and Last are both included, so {63, 67, 64} covers five VIFE indexes. The ranges do not
// overlap, which means the order of the rows does not affect the result.
struct TVifeUnitRow
{
    int First;
    int Last;
    int Unit;
};

// Units of the VIFE entries that name one (Type of Data 19); the rest give 95.
constexpr TVifeUnitRow kVifeUnits[] = {
    {38, 38, 5},   {39, 39, 3},   {51, 51, 146}, {52, 56, 95},  {57, 57, 83},  {58, 58, 95},
    {59, 59, 89},  {60, 60, 192}, {61, 61, 49},  {62, 62, 95},  {63, 67, 64},  {68, 68, 62},
    {69, 69, 47},  {70, 70, 101}, {71, 71, 100},
};

// The position is the VIFE index used by kVifeUnits and VIFE_Refuses_PostOpe: 38 is "Volts ", 51
// is "Energy MWh" and 69 is "Cumul. count max power". Inserting or removing a text shifts the ones
// after it, and those numbers would then point at the wrong entries.
const char16_t *const kVife[] = {
    u"Not Selected",
    u"Credit of the nominal local legal currency units",
    u"Debit of the nominal local legal currency units",
    u"Access Number (transmission count)",
    u"Medium (as in fixed header)",
    u"Manufacturer (as in fixed header)",
    u"Parameter set identification",
    u"Model/Version",
    u"Hardware Version #",
    u"Firmware Version #",
    u"Software Version #",
    u"Customer Location",
    u"Customer",
    u"Access Code User",
    u"Access Code Operator",
    u"Access Code System Operator",
    u"Access Code Developer",
    u"Password",
    u"Error flags (binary)",
    u"Error mask",
    u"Digital Output (binary)",
    u"Digital Input (binary)",
    u"Baudrate [Baud]",
    u"response delay time [bittimes]",
    u"Retry",
    u"First storage # for cyclic storage",
    u"Last storage # for cyclic storage",
    u"Size of storage block",
    u"Storage interval [sec(s)..day(s)]",
    u"Storage interval month(s)",
    u"Storage interval year(s)",
    u"Duration since last readout[sec(s)..day(s)]",
    u"Start (date/time) of tariff",
    u"Duration of tariff (nn=01..11:min to day)",
    u"Period of tariff [sec(s) to day(s)]",
    u"Period of tariff months(s)",
    u"Period of tariff year(s)",
    u"dimensionless/ no VIF",
    u"Volts ",
    u"Ampere",
    u"Reset counter",
    u"Comulation counter",
    u"Control signal",
    u"Day of week",
    u"Week number",
    u"Time point of day change",
    u"State of parameter activation",
    u"Special supplier information",
    u"Duration since last comulation [hour(s)..year(s)]",
    u"Operation time battery [hour(s)..year(s)]",
    u"Date and time of battery change",
    u"Energy MWh",
    u"Energy GJ",
    u"Volume ",
    u"Mass",
    u"Volume 0,1 feet^3",
    u"Volume 0,1 american gallon",
    u"Volume 1 american gallon",
    u"Volume flow 0,001 american gallon/min",
    u"Volume flow 1 american gallon/min",
    u"Volume flow 1 american gallon/h",
    u"Power MW",
    u"Power GJ/h",
    u"Flow Temperature",
    u"Return Temperature",
    u"Temperature Difference",
    u"External Temperature",
    u"Cold/Warm Temperature Limit \u00B0F",
    u"Cold/Worm Temperature Limit \u00B0C",
    u"Cumul. count max power",
    u"per second",
    u"per minute",
    u"per hour",
    u"per day",
    u"per week",
    u"per month",
    u"per year",
    u"per revolution/measurement",
    u"increment per input pulse on input channel",
    u"increment per output pulse on output channel",
    u"per liter",
    u"per m^3",
    u"per kg",
    u"per K (Kelvin)",
    u"per kWh",
    u"per GJ",
    u"per kW",
    u"per (K*l)(Kelvin*liter) ",
    u"per V (Volt)",
    u"per A (Ampere)",
    u"multiplied by sek",
    u"multiplied by sek/V",
    u"multiplied by sek/A",
    u"start date(/time) of",
    u"VIF contains uncorrected unit instead of corrected unit",
    u"Accumulation only if positive contributions",
    u"Accumulation of abs value only if negative contributions",
    u"upper/lower limit value",
    u"# of exceeds of lower/upper limit",
    u"Date(/time) of begin/end of first/last lower/upper limit exceed",
    u"Duration of limit exceed",
    u"Duration of first/last",
    u"Date(/time) of first/last begin/end",
    u"Multiplicative currection factor",
    u"Additive correction constant * unit of VIF (offset)",
    u"Moltiplicative correction factor: 10^3",
    u"future value",
    u"next VIFE's and data of this block are manufacturer specific",
    u"None",
    u"Too many DIFE's",
    u"Storage number not implemented",
    u"Unit number not implemented",
    u"Tariff number not implemented",
    u"Function not implemented",
    u"Data class not implemented",
    u"Data size not implemented",
    u"Too many VIFE's",
    u"Illegal VIF-Group",
    u"Illegal VIF-Exponent",
    u"VIF/DIF mismatch",
    u"Unimplemented action",
    u"No data available (undefined value)",
    u"Data overflow",
    u"Data underflow",
    u"Data error",
    u"Premature end of record ",
};
// Stops the build when an entry is added or dropped by accident. Two entries that change places
// keep the count and are not noticed here.
static_assert(std::size(kVife) == 126);
static_assert(std::size(kTypeOfData) == 26);

// Converts null-terminated UTF-16 literals, which is how the superscripts and degree signs in
// texts like these survive whatever the source encoding is.
QStringList Of(std::initializer_list<const char16_t *> items)
{
    QStringList list;
    for (const char16_t *s : items)
        list << QString::fromUtf16(s);
    return list;
}

// Both ends are included: Numbers(0, 10) gives 11 items. A first greater than last gives an empty
// list.
QStringList Numbers(int first, int last)
{
    QStringList list;
    for (int i = first; i <= last; ++i)
        list << QString::number(i);
    return list;
}

} // namespace

namespace mbus_lists {

const QStringList &Type_Of_Data()
{
    // The lambda runs once, when the function is first called, and the language makes that
    // initialization thread-safe. The reference returned stays good until the statics are
    // destroyed at program exit.
    static const QStringList list = [] {
        QStringList l;
        for (const TToDRow &row : kTypeOfData)
            l << QString::fromUtf16(row.Text);
        return l;
    }();
    return list;
}

const QStringList &Function_Field()
{
    static const QStringList list =
        Of({u"Instantaneous Value", u"Minimun Value", u"Maximum Value", u"Value During Error State"});
    return list;
}

// The order is not by size: 24 and 48 come after 64, at indexes 4 and 5. An index therefore cannot
// be compared to find the wider of two dimensions.
const QStringList &Dimension()
{
    static const QStringList list = Of({u"8", u"16", u"32", u"64", u"24", u"48", u"32 Real", u"Variable Length"});
    return list;
}

// The list starts at 0, so the index and the number shown are the same.
const QStringList &Unit()
{
    static const QStringList list = Numbers(0, 10);
    return list;
}

// "String" has to stay at index 3, the value of BACnet_Type_String.
const QStringList &BACnet_Data_Type()
{
    static const QStringList list = Of({u"Analog Input", u"DateTime", u"Positive Integer", u"String"});
    return list;
}

// Index 0 is no operation, 1 to 6 divide by 10 to 10^6, 7 to 15 multiply by 10 to 10^9, and 16 to
// 18 divide by 10^7 to 10^9. Division is thus split over two ranges: " : 1000000" is 6 but " :
// 10000000" is 16. Sorting the items would change the meaning of indexes already stored.
const QStringList &Post_Operation()
{
    // The divisions by 10^7..10^9 were added after the multiplications.
    static const QStringList list =
        Of({u"None", u" : 10", u" : 100", u" : 1000", u" : 10000", u" : 100000", u" : 1000000", u" * 10", u" * 100",
            u" * 1000", u" * 10000", u" * 100000", u" * 1000000", u" * 10000000", u" * 100000000", u" * 1000000000",
            u" : 10000000", u" : 100000000", u" : 1000000000"});
    return list;
}

const QStringList &VIFE()
{
    static const QStringList list = [] {
        QStringList l;
        for (const char16_t *s : kVife)
            l << QString::fromUtf16(s);
        return l;
    }();
    return list;
}

const QStringList &Select_Device()
{
    static const QStringList list = Of({u"Standard", u"RVD230", u"RVD240", u"RVD250", u"RVD260", u"AVD500",
                                        u"UH50 FULL MWh", u"UH50 FAST MWh", u"UH50 FULL kWh", u"UH50 FAST kWh"});
    return list;
}

const QStringList &Swap_Ident()
{
    static const QStringList list = Of({u"None", u"Type 1"});
    return list;
}

const QStringList &Var_List_Type()
{
    static const QStringList list = Of({u"By Type", u"By Position"});
    return list;
}

// Not interchangeable with BACnet_Data_Type although the texts match: "Positive Integer" is 0 here
// and 2 there, "Analog Input" is 1 here and 0 there.
const QStringList &NS_Var_Type()
{
    static const QStringList list = Of({u"Positive Integer", u"Analog Input"});
    return list;
}

const QStringList &MBus_Type()
{
    static const QStringList list = Of({u"wM-Bus", u"M-Bus on wires"});
    return list;
}

// The list starts at 1, so the number is the index plus one: index 0 is "1" and index 249 is
// "250".
const QStringList &Cut_After()
{
    static const QStringList list = Numbers(1, 250);
    return list;
}

} // namespace mbus_lists

// The VIFE counts only when the Type of Data is 19; otherwise it is ignored. So (0, 51) gives 18
// from the Energy (Wh) row, while (19, 51) gives 146 from the VIFE ranges.
int Found_BACnet_EngUnits(int typeOfData, int vife)
{
    if (typeOfData == mbus_lists::ToD_Type_In_VIFE) {
        for (const TVifeUnitRow &row : kVifeUnits)
            if (vife >= row.First && vife <= row.Last)
                return row.Unit;
        // Reached by a VIFE outside the ranges, such as 40, and also by a negative or too large
        // one, because the search compares values and never uses the VIFE as an array index.
        return mbus_lists::No_Units;
    }
    // Here the value does index the array, so both bounds are checked first; -1 or 26 falls
    // through to no units.
    if (typeOfData >= 0 && typeOfData < int(std::size(kTypeOfData)))
        return kTypeOfData[typeOfData].Unit;
    return mbus_lists::No_Units;
}

// The allowed set cannot be derived from the unit table: 52 to 56 accept a post operation although
// their unit is 95, and 70 and 71 refuse it although they have units. Index 0, "Not Selected", is
// refused too.
bool VIFE_Refuses_PostOpe(int vife)
{
    return !(vife == 38 || vife == 39 || (vife >= 51 && vife <= 69));
}

// Has to run before other code asks through the application's lookup, or the question does not
// reach these tables. The lambda captures nothing, so the registration depends on no object's
// lifetime.
void Install_MBus_EngUnit_Table()
{
    Set_BACnet_EngUnit_Lookup([](int typeOfData, int vife) { return Found_BACnet_EngUnits(typeOfData, vife); });
}
