/*
 * Turns one VIFE byte of an M-Bus record into its text and, outside the second extension, a
 * numeric code, a power-of-ten exponent and a date flag. Compact range rows are expanded by Fill
 * into 128-entry arrays, and the TTables constructor adds the entries whose text is computed from
 * the key. The lookup functions at the end share one set of arrays through Tables(), which builds
 * it on the first call and hands it out as const. A lookup is therefore a mask and an array index,
 * and it returns a reference into that set, not a copy.
 */
#include "mbus/scan/vife_tables.h"

#include <array>

namespace {

// One row covers the keys From..To. Factor = 10^((key & mask) + Base) where the
// mask has FactorBits bits; FactorBits < 0 means no factor. With CodeStep the
// code grows by one per key (codes "in order").
struct TRow
{
    // Both ends are inclusive, and To must not exceed 0x7F, because Fill indexes a 128-entry array
    // without a bounds check. A row with factor bits should start at a multiple of 2^FactorBits
    // and cover no more keys than that, since the exponent comes from the low bits of the key and
    // not from its distance to From. 0x2C..0x2F with two bits gives 0, 1, 2, 3 before the base is
    // added; a row starting at 0x2E would begin at 2 and wrap to 0 at 0x30.
    uint8_t From, To;
    const char *Text;          // UTF-8
    int Code;
    int FactorBits;
    int FactorBase;
    bool Date = false;
    bool CodeStep = false;
};

constexpr int N = -1; // no factor
// Reserved rows use this: they have a text to show but no code. Fill passes the marker on
// unchanged, so the finished entry can be compared with kNoVifeCode.
constexpr int X = kNoVifeCode;

using TTable = std::array<TVifeEntry, 128>;

// Sets Text, Code, Factor and Date for each key a row covers and leaves other keys as they were.
// The constructor relies on that to give Combinable a default text first. Where ranges overlapped
// the later row would win; no ranges within one table overlap here, so the order of the rows is
// free.
void Fill(TTable &t, const TRow *rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const TRow &r = rows[i];
        for (int k = r.From; k <= r.To; ++k) {
            TVifeEntry &e = t[size_t(k)];
            // The degree signs in kFbRows lie outside ASCII, so the bytes have to be decoded as
            // UTF-8; read as Latin-1, each sign would turn into two characters.
            e.Text = QString::fromUtf8(r.Text);
            e.Code = r.Code == X ? X : r.Code + (r.CodeStep ? k - r.From : 0);
            // For key 0x4C of the Volts row (four bits, base -9) the low bits are 12, and 12 - 9 =
            // 3 means 10^3. Key 0x49 gives 0, a real factor of one, which is why "no factor" needs
            // a marker of its own. With zero FactorBits the mask is 0 and the base stands alone,
            // as in the 0x7D row of kCombinableRows.
            e.Factor = r.FactorBits < 0 ? kNoFactor : (k & ((1 << r.FactorBits) - 1)) + r.FactorBase;
            e.Date = r.Date;
        }
    }
}

// The rows cover all 128 keys, reserved ones included, so no entry stays at its defaults; keep it
// so when splitting a range. A code stands for a quantity and not for a key: 0x24 to 0x27 share
// code 28 and differ only in the time unit named in the text, while months and years have 29 and
// 30. Code alone therefore does not always give the unit.
const TRow kFdRows[] = {
    {0x00, 0x03, "Credit of (currency units)", 1, 2, -3},
    {0x04, 0x07, "Debit of (currency units)", 2, 2, -3},
    {0x08, 0x08, "Unique message Identification", 3, N, 0},
    {0x09, 0x09, "Device Type", 4, N, 0},
    {0x0A, 0x0A, "Manufacturer", 5, N, 0},
    {0x0B, 0x0B, "Parameter Set Identification", 6, N, 0},
    {0x0C, 0x0C, "Model Version", 7, N, 0},
    {0x0D, 0x0D, "Hardware Version Number", 8, N, 0},
    {0x0E, 0x0E, "Metrology (Firmware) Version Number", 9, N, 0},
    {0x0F, 0x0F, "Other Software Version Number", 10, N, 0},
    {0x10, 0x10, "Customer LOcation", 11, N, 0},
    {0x11, 0x11, "Customer", 12, N, 0},
    {0x12, 0x12, "Access Code User", 13, N, 0},
    {0x13, 0x13, "Access Code Operator", 14, N, 0},
    {0x14, 0x14, "Access Code System Operator", 15, N, 0},
    {0x15, 0x15, "Access Code Developer", 16, N, 0},
    {0x16, 0x16, "Password", 17, N, 0},
    {0x17, 0x17, "Error Flag (Binary)", 18, N, 0},
    {0x18, 0x18, "Error Mask", 19, N, 0},
    {0x19, 0x19, "Security Key", 126, N, 0},
    {0x1A, 0x1A, "Digital Output (Binary)", 20, N, 0},
    {0x1B, 0x1B, "Digital Input (Binary)", 21, N, 0},
    {0x1C, 0x1C, "Baudrate [Baud]", 22, N, 0},
    {0x1D, 0x1D, "Responce Delay Time [Bit-Times]", 23, N, 0},
    {0x1E, 0x1E, "Retry", 24, N, 0},
    {0x1F, 0x1F, "Remote Control (Device Specific e.g. Gas Value)", 127, N, 0},
    {0x20, 0x20, "First Storage Number for Cyclic Storage", 25, N, 0},
    {0x21, 0x21, "Last Storage Number for Cyclic Storage", 26, N, 0},
    {0x22, 0x22, "Size of Storage Block", 27, N, 0},
    {0x23, 0x23, "Reserved", X, N, 0},
    {0x24, 0x24, "Storage Interval Second(s)", 28, N, 0},
    {0x25, 0x25, "Storage Interval Minute(s)", 28, N, 0},
    {0x26, 0x26, "Storage Interval Hour(s)", 28, N, 0},
    {0x27, 0x27, "Storage Interval Day(s)", 28, N, 0},
    {0x28, 0x28, "Storage Interval Month(s)", 29, N, 0},
    {0x29, 0x29, "Storage Interval Year(s)", 30, N, 0},
    {0x2A, 0x2A, "Operator Specific Data", 128, N, 0},
    {0x2B, 0x2B, "Time Point Second (0 to 59)", 129, N, 0},
    {0x2C, 0x2C, "Duration Since Last Readout Second(s)", 31, N, 0},
    {0x2D, 0x2D, "Duration Since Last Readout Minute(s)", 31, N, 0},
    {0x2E, 0x2E, "Duration Since Last Readout Hour(s)", 31, N, 0},
    {0x2F, 0x2F, "Duration Since Last Readout Day(s)", 31, N, 0},
    {0x30, 0x30, "Start (Date/Time) of Tariff", 32, N, 0},
    {0x31, 0x31, "Duration of Tariff Minute(s)", 33, N, 0},
    {0x32, 0x32, "Duration of Tariff Hour(s)", 33, N, 0},
    {0x33, 0x33, "Duration of Tariff Day(s)", 33, N, 0},
    {0x34, 0x34, "Period of Tariff Second(s)", 34, N, 0},
    {0x35, 0x35, "Period of Tariff Minute(s)", 34, N, 0},
    {0x36, 0x36, "Period of Tariff Hour(s)", 34, N, 0},
    {0x37, 0x37, "Period of Tariff Day(s)", 34, N, 0},
    {0x38, 0x38, "Period of Tariff Month(s)", 35, N, 0},
    {0x39, 0x39, "Period of Tariff Year(s)", 36, N, 0},
    {0x3A, 0x3A, "Dimensionless / No VIF", 37, N, 0},
    {0x3B, 0x3B, "Data Container for Wireless M-Bus Protocol", 130, N, 0},
    {0x3C, 0x3C, "Period of Nominal Data Transmissions Second(s)", 131, N, 0},
    {0x3D, 0x3D, "Period of Nominal Data Transmissions Minute(s)", 131, N, 0},
    {0x3E, 0x3E, "Period of Nominal Data Transmissions Hour(s)", 131, N, 0},
    {0x3F, 0x3F, "Period of Nominal Data Transmissions Day(s)", 131, N, 0},
    {0x40, 0x4F, "Electric Units Volts", 38, 4, -9},
    {0x50, 0x5F, "Electric Units A", 39, 4, -12},
    {0x60, 0x60, "Reset Counter", 40, N, 0},
    {0x61, 0x61, "Cumulation Counter", 41, N, 0},
    {0x62, 0x62, "Control Signal", 42, N, 0},
    {0x63, 0x63, "Day of Week", 43, N, 0},
    {0x64, 0x64, "Week Number", 44, N, 0},
    {0x65, 0x65, "Time Point of Day Change", 45, N, 0},
    {0x66, 0x66, "State of Parameter Activation", 46, N, 0},
    {0x67, 0x67, "Special Supplier Information", 47, N, 0},
    {0x68, 0x68, "Duration Since Last Cumulation Hour(s)", 48, N, 0},
    {0x69, 0x69, "Duration Since Last Cumulation Day(s)", 48, N, 0},
    {0x6A, 0x6A, "Duration Since Last Cumulation Month(s)", 48, N, 0},
    {0x6B, 0x6B, "Duration Since Last Cumulation Year(s)", 48, N, 0},
    {0x6C, 0x6C, "Operating Time Battery Hour(s)", 49, N, 0},
    {0x6D, 0x6D, "Operating Time Battery Day(s)", 49, N, 0},
    {0x6E, 0x6E, "Operating Time Battery Month(s)", 49, N, 0},
    {0x6F, 0x6F, "Operating Time Battery Year(s)", 49, N, 0},
    {0x70, 0x70, "Date and Time of Battery Change", 50, N, 0},
    {0x71, 0x71, "RF Level Units: dBm", 132, N, 0},
    {0x72, 0x72, "Daylight Savings (Beginning, Ending, Deviation) Data Type K", 133, N, 0},
    {0x73, 0x73, "Listening Window Management Data Type L", 134, N, 0},
    {0x74, 0x74, "Remaining Battery Life Time (Days)", 135, N, 0},
    {0x75, 0x75, "Number Times the Meter Was Stopped", 136, N, 0},
    {0x76, 0x7F, "Reserved", X, N, 0},
};

// This table has no gaps either. The unit is in the text and the scale normally in the factor:
// 0x19 is "Volume t" with 1 + 2 = 3, so 10^3 t. Rows such as 0x21, "Volume 0,1 Feet 3", carry the
// scale in the text instead and have no factor, so it cannot be read from the entry's Factor.
const TRow kFbRows[] = {
    {0x00, 0x01, "Energy MWh", 51, 1, -1},
    {0x02, 0x03, "Reactive Energy kVARh", 137, 1, 0},
    {0x04, 0x05, "Apparent Energy kVAh", 138, 1, 0},
    {0x06, 0x07, "Reserved", X, N, 0},
    {0x08, 0x09, "Energy GJ", 52, 1, -1},
    {0x0A, 0x0B, "Reserved", X, N, 0},
    {0x0C, 0x0F, "Energy MCal", 139, 2, -1},
    {0x10, 0x11, "Volume m3", 53, 1, 2},
    {0x12, 0x13, "Reserved", X, N, 0},
    {0x14, 0x17, "Reactive Power kVAR", 140, 2, -3},
    {0x18, 0x19, "Volume t", 54, 1, 2},
    {0x1A, 0x1B, "Relative Humidity %", 141, 1, -1},
    {0x1C, 0x1F, "Reserved", X, N, 0},
    {0x20, 0x20, "Volume Feet 3", 142, N, 0},
    {0x21, 0x21, "Volume 0,1 Feet 3", 55, N, 0},
    {0x22, 0x22, "Volume 0,1 American Gallon", 56, N, 0},
    {0x23, 0x23, "Volume 1 American Gallon", 57, N, 0},
    {0x24, 0x24, "Volume Flow 0,001 American Gallon/min", 58, N, 0},
    {0x25, 0x25, "Volume Flow 1 American Gallon/min", 59, N, 0},
    {0x26, 0x26, "Volume Flow 1 American Gallon/h", 60, N, 0},
    {0x27, 0x27, "Reserved", X, N, 0},
    {0x28, 0x29, "Power MW", 61, 1, -1},
    {0x2A, 0x2A, "Phase U-U (Volt. to Volt.)", 143, N, 0},
    {0x2B, 0x2B, "Phase U-I (Volt. to Current)", 144, N, 0},
    {0x2C, 0x2F, "Frequency Hz", 145, 2, -3},
    {0x30, 0x31, "Power GJ/h", 62, 1, -1},
    {0x32, 0x33, "Reserved", X, N, 0},
    {0x34, 0x37, "Apparent Power kVA", 146, 2, -3},
    {0x38, 0x57, "Reserved", X, N, 0},
    {0x58, 0x5B, "Flow Temperature °F", 63, 2, -3},
    {0x5C, 0x5F, "Return Temperature °F", 64, 2, -3},
    {0x60, 0x63, "Temperature Difference °F", 65, 2, -3},
    {0x64, 0x67, "External Temperature °F", 66, 2, -3},
    {0x68, 0x6F, "Reserved", X, N, 0},
    {0x70, 0x73, "Cold / Warm Temperature Limit °F", 67, 2, -3},
    {0x74, 0x77, "Cold / Warm Temperature Limit °C", 68, 2, -3},
    {0x78, 0x7F, "Cum. Max. of Active Power W", 69, 3, -3},
};

// The texts begin with " - " because they are appended to a description that already exists. Gaps
// are allowed here, since the constructor deals with the keys left out. Lower and upper limit
// variants share a code, for example 97 for both 0x40 and 0x48, so only the text tells them apart.
// The trailing true sets Date on the rows that give the date of a begin or an end.
const TRow kCombinableRows[] = {
    {0x00, 0x00, " - None", 108, N, 0},
    {0x01, 0x01, " - Too Many DIFEs", 109, N, 0},
    {0x02, 0x02, " - Storage Number not Implemented", 110, N, 0},
    {0x03, 0x03, " - Unit Number not Implemented", 111, N, 0},
    {0x04, 0x04, " - Tariff Number not Implemented", 112, N, 0},
    {0x05, 0x05, " - Function not Implemented", 113, N, 0},
    {0x06, 0x06, " - Data Class not Implemented", 114, N, 0},
    {0x07, 0x07, " - Data Size not Implemented", 115, N, 0},
    {0x0B, 0x0B, " - Too Many VIFEs", 116, N, 0},
    {0x0C, 0x0C, " - Illegal VIF-Group", 117, N, 0},
    {0x0D, 0x0D, " - Illegal VIF-Exponent", 118, N, 0},
    {0x0E, 0x0E, " - VIF / DIF Mismatch", 119, N, 0},
    {0x0F, 0x0F, " - Unimplemented Action", 120, N, 0},
    {0x15, 0x15, " - No Data Available (Undefined Value)", 121, N, 0},
    {0x16, 0x16, " - Data Overflow", 122, N, 0},
    {0x17, 0x17, " - Data Underflow", 123, N, 0},
    {0x18, 0x18, " - Data Error", 124, N, 0},
    {0x1C, 0x1C, " - Premature End of Record", 125, N, 0},
    {0x20, 0x20, " - Per Second", 70, N, 0},
    {0x21, 0x21, " - Per Minute", 71, N, 0},
    {0x22, 0x22, " - Per Hour", 72, N, 0},
    {0x23, 0x23, " - Per Day", 73, N, 0},
    {0x24, 0x24, " - Per Week", 74, N, 0},
    {0x25, 0x25, " - Per Month", 75, N, 0},
    {0x26, 0x26, " - Per Year", 76, N, 0},
    {0x27, 0x27, " - Per Revolution / Measurement", 77, N, 0},
    {0x28, 0x28, " - Increment per Input Pulse on Input Channel 0", 78, N, 0},
    {0x29, 0x29, " - Increment per Input Pulse on Input Channel 1", 78, N, 0},
    {0x2A, 0x2A, " - Increment per Output Pulse on Output Channel 0", 79, N, 0},
    {0x2B, 0x2B, " - Increment per Output Pulse on Output Channel 1", 79, N, 0},
    {0x2C, 0x2C, " - Per Liter", 80, N, 0},
    {0x2D, 0x2D, " - Per m3", 81, N, 0},
    {0x2E, 0x2E, " - Per kg", 82, N, 0},
    {0x2F, 0x2F, " - Per K (Kelvin)", 83, N, 0},
    {0x30, 0x30, " - Per kWh", 84, N, 0},
    {0x31, 0x31, " - Per GJ", 85, N, 0},
    {0x32, 0x32, " - Per kW", 86, N, 0},
    {0x33, 0x33, " - Per (K*l)(Kelvin * Litre)", 87, N, 0},
    {0x34, 0x34, " - Per V (Volt)", 88, N, 0},
    {0x35, 0x35, " - Per (A) (Ampere)", 89, N, 0},
    {0x36, 0x36, " - Multiplied by s", 90, N, 0},
    {0x37, 0x37, " - Multiplied by s / V", 91, N, 0},
    {0x38, 0x38, " - Multiplied by s / A", 92, N, 0},
    {0x39, 0x39, " - Start Date (/Time) of", 93, N, 0},
    {0x3A, 0x3A, " - VIF Contains Uncorrect Unit or Value at Metering Conditions Instead of Converted Unit", 94, N, 0},
    {0x3B, 0x3B, " - Accumulation Only if Positive Contributions (Forward Flow Contribution)", 95, N, 0},
    {0x3C, 0x3C, " - Accumulation of abs Value Only if Negative Contributions (Backward Flow)", 96, N, 0},
    {0x3D, 0x3D, " - Reserved for Alternate non-metric Unit System (according to Annex C)", 147, N, 0},
    {0x3E, 0x3E, " - Value at Base Conditions", 148, N, 0},
    {0x40, 0x40, " - Lower Limit Value", 97, N, 0},
    {0x48, 0x48, " - Upper Limit Value", 97, N, 0},
    {0x41, 0x41, " - # of Exceeds of Lower Limit", 98, N, 0},
    {0x49, 0x49, " - # of Exceeds of Upper Limit", 98, N, 0},
    {0x42, 0x42, " - Date(/Time) of Begin of First Lower Limit Exceed", 99, N, 0, true},
    {0x43, 0x43, " - Date(/Time) of End of First Lower Limit Exceed", 99, N, 0, true},
    {0x46, 0x46, " - Date(/Time) of Begin of Last Lower Limit Exceed", 99, N, 0, true},
    {0x47, 0x47, " - Date(/Time) of End of Last Lower Limit Exceed", 99, N, 0, true},
    {0x4A, 0x4A, " - Date(/Time) of Begin of First Upper Limit Exceed", 99, N, 0, true},
    {0x4B, 0x4B, " - Date(/Time) of End of First Upper Limit Exceed", 99, N, 0, true},
    {0x4E, 0x4E, " - Date(/Time) of Begin of Last Upper Limit Exceed", 99, N, 0, true},
    {0x4F, 0x4F, " - Date(/Time) of End of Last Upper Limit Exceed", 99, N, 0, true},
    {0x68, 0x68, " - Value During Lower Limit Exceed", 149, N, 0},
    {0x6C, 0x6C, " - Value During Upper Limit Exceed", 149, N, 0},
    {0x69, 0x69, " - Leakage Values", 150, N, 0},
    {0x6D, 0x6D, " - Overflow Values", 151, N, 0},
    {0x6A, 0x6A, " - Date(/Time) of Begin of First", 102, N, 0, true},
    {0x6B, 0x6B, " - Date(/Time) of End of First", 102, N, 0, true},
    {0x6E, 0x6E, " - Date(/Time) of Begin of Last", 102, N, 0, true},
    {0x6F, 0x6F, " - Date(/Time) of End of Last", 102, N, 0, true},
    {0x7D, 0x7D, " - Multiplicative Cerrection Factor: 10^(3)", 105, 0, 3},
    {0x7E, 0x7E, " - Future Value", 106, N, 0},
    {0x7F, 0x7F, " - Next VIFEs and Data of This Block Are Manufacturer Specific", 107, N, 0},
};

// Each array is indexed by the VIFE without its top bit, 0x00 to 0x7F. The constructor does all
// the writing.
struct TTables
{
    TTable Fd, Fb, Combinable;
    std::array<QString, 128> Second;

    TTables()
    {
        // The row count is taken from the array type, so a row can be added or removed without a
        // count to keep in step.
        Fill(Fd, kFdRows, std::size(kFdRows));
        Fill(Fb, kFbRows, std::size(kFbRows));
        // This has to run before the rows are filled in, or it would overwrite their texts. Keys
        // that nothing below covers, such as 0x08 to 0x0A or 0x3F, keep this text with the default
        // code, factor and date flag of TVifeEntry. Fd and Fb need no such pass because their rows
        // leave no gap.
        for (TVifeEntry &e : Combinable)
            e.Text = QStringLiteral(" - Reserved");
        Fill(Combinable, kCombinableRows, std::size(kCombinableRows));
        // Limit-exceed durations: groups first lower, last lower, first upper,
        // last upper; the digits follow the key's low two bits.
        static const char *const kGroups[] = {"First Lower", "Last Lower", "First Upper", "Last Upper"};
        // The low two bits give the digit and the next two pick the group. For 0x5A the digit is 2
        // and the group index is 0x0A >> 2 = 2, which yields " - Duration 02 of First Upper Limit
        // Exceed". All sixteen keys share code 100, so digit and group are found only in the text.
        for (int k = 0x50; k <= 0x5F; ++k)
            Combinable[size_t(k)] = {QStringLiteral(" - Duration 0%1 of %2 Limit Exceed")
                                         .arg(k & 3).arg(QLatin1String(kGroups[(k - 0x50) >> 2])),
                                     100, kNoFactor, false};
        // Here bit 2 of the key separates first from last: 0x62 becomes " - Duration 02 of First"
        // and 0x66 " - Duration 02 of Last".
        for (int k = 0x60; k <= 0x67; ++k)
            Combinable[size_t(k)] = {QStringLiteral(" - Duration 0%1 of %2")
                                         .arg(k & 3).arg(k < 0x64 ? QLatin1String("First") : QLatin1String("Last")),
                                     101, kNoFactor, false};
        // Exponents run from -6 at 0x70 to 1 at 0x77; 0x73 gives 3 - 6 = -3. The expression
        // appears once for the text and once for Factor, and both must change together. The factor
        // 10^3 is a separate row, 0x7D, with code 105, so code 103 alone does not identify every
        // multiplicative correction.
        for (int k = 0x70; k <= 0x77; ++k)
            Combinable[size_t(k)] = {QStringLiteral(" - Moltiplicative Correction Factor: 10^(%1)").arg((k & 7) - 6),
                                     103, (k & 7) - 6, false};
        // Factor is the exponent of a constant to be added, not of a multiplier, and code 104
        // marks the difference. It runs from -3 to 0: 0x79 gives 1 - 3 = -2, a constant of 10^-2
        // in the unit of the VIF.
        for (int k = 0x78; k <= 0x7B; ++k)
            Combinable[size_t(k)] = {QStringLiteral(" - Additive Correction Constant: 10^(%1) * Unit of VIF").arg((k & 3) - 3),
                                     104, (k & 3) - 3, false};
        // 7Ch announces the second extension; it appends nothing itself.
        Combinable[0x7C] = {QString(), kNoVifeCode, kNoFactor, false};

        // Keys not assigned here stay null strings, so an unknown second-extension VIFE yields an
        // empty text and not " - Reserved" as in Combinable.
        Second[0x01] = QStringLiteral(" - At Phase L1");
        Second[0x02] = QStringLiteral(" - At Phase L2");
        Second[0x03] = QStringLiteral(" - At Phase L3");
        Second[0x04] = QStringLiteral(" - At Neutral (N)");
        Second[0x05] = QStringLiteral(" - Between Phase L1 and L2");
        Second[0x06] = QStringLiteral(" - Between Phase L2 and L3");
        Second[0x07] = QStringLiteral(" - Between Phase L3 and L1");
        Second[0x10] = QStringLiteral(" - Accumulation of abs. Value for Both Positive and Negative Contribution (Absolute Count)");
    }
};

const TTables &Tables()
{
    // A function-local static is constructed on the first call, exactly once even if several
    // threads arrive together, and does not depend on the initialization order of other
    // translation units. References into it stay valid until static objects are destroyed at
    // program exit.
    static const TTables tables;
    return tables;
}

} // namespace

// The top bit of a VIFE only says that another one follows, so it is masked off: 0x93 and 0x13
// both find "Access Code Operator". The mask also keeps the index within 0 to 127 for any byte.
const TVifeEntry &FD_Vife(uint8_t vife) { return Tables().Fd[vife & 0x7F]; }
const TVifeEntry &FB_Vife(uint8_t vife) { return Tables().Fb[vife & 0x7F]; }
// The caller must know which table applies, as the byte itself does not tell: 0x01 is " - Too Many
// DIFEs" here, " - At Phase L1" in the second extension and a credit in the FD table.
const TVifeEntry &Combinable_Vife(uint8_t vife) { return Tables().Combinable[vife & 0x7F]; }
const QString &Second_Extension_Text(uint8_t vife) { return Tables().Second[vife & 0x7F]; }
