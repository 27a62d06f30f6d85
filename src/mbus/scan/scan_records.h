#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The results of a scan: one record per meter and one per decoded data record.
// Plain data; the scan engine fills them, the dialog shows them, the writers
// turn them into the project's M-Bus network or a report file.

// What a variable's value is kept as until its text is asked for.
enum class TValueKind : uint8_t
{
    None,   // no value: the text is a null string
    Text,   // Value_Text as decoded (characters, a date or time)
    Scaled, // Value_Mantissa x 10^Value_Exponent
    Float,  // Value_Float
};

// One decoded data record of a meter.
struct TVariable_MBus
{
    int32_t dato_A = 0;            // data bytes 0..3, little-endian
    int32_t dato_B = 0;            // data bytes 4.., folded into 32 bits
    uint8_t dimension = 0;         // data-field code (low four bits of the DIF)
    uint16_t function_fild = 0;    // 0 instantaneous, 1 maximum, 2 minimum, 3 error state
    int64_t storage_number = 0;
    uint16_t tarif = 0;
    uint16_t device = 0;           // subunit
    uint16_t type_data = 0;        // group code of the primary VIF; 65535 = none
    uint16_t scale = 0;
    bool errata = false;
    QString sterror;
    int32_t nbyte = 0;
    QString descdim;
    int32_t numdife = 0;
    int32_t numvife = 0;
    int32_t vifvalue = -1;
    int32_t PrinVIFE = 0;
    uint8_t casovif = 0;
    int32_t numdato = 0;
    uint8_t VIF = 0;
    QString VIFE;                  // "$XX " per VIFE
    QString DIF;                   // "$XX"
    QString DIFE;                  // "$XX " per DIFE
    QString VIF_ASCII;             // plain-text unit in reading order
    QString Description;
    double Stamp = 0;              // TDateTime of decoding
    QString icon;
    int32_t Type_Data_Vife = 0;    // code from the extension/combinable tables; 0 = none
    QString Desc_Type_Data;
    QString FunctionFieldStr;
    QString DataFieldStr;
    bool Enable = true;
    bool Real_Wireless_Var = false; // false only for an idle-filler placeholder
    bool Is_BCD = false;
    void *Node = nullptr;          // tree node showing the variable; not owned
    // Data bytes 4..7 as received, little-endian, when there are at most eight.
    uint32_t Data_High = 0;
    // The hex pairs of data longer than eight bytes; a fresh null string for a
    // variable that carries no data record.
    QString Long_Data;

    // Scans free variables by the thousand and hardly anyone reads these
    // texts, so they are made from the stored numbers when asked for instead
    // of being kept as strings whose references every freed variable drops.
    QString totdati() const;       // data bytes as hex pairs
    QString datagiorno() const;    // date of decoding (short date format)
    QString tempo() const;         // time of decoding (long time format)

    // The value as the scan shows and writes it. A number is written out
    // with the decimal separator in force when it was decoded.
    QString ValueStr() const;
    TValueKind Value_Kind = TValueKind::None;
    char16_t Value_Separator = u'.';
    int32_t Value_Exponent = 0;
    int64_t Value_Mantissa = 0;
    long double Value_Float = 0;
    QString Value_Text;

    // Every telegram replaces a meter's variables, so they are made and freed
    // by the thousand while a scan runs: freed ones wait on a short list per
    // thread for the next telegram instead of going back to the heap.
    static void *operator new(size_t size);
    static void operator delete(void *p, size_t size) noexcept;
};

using TVariableList = std::vector<std::unique_ptr<TVariable_MBus>>;

// A meter found on the wired bus.
struct TSlave_MBus
{
    uint16_t Primary_Addresss = 0;
    QString Secondary_Addresss;    // identification number in upper-case hex
    int32_t Manufacture = 0;
    int32_t Version = 0;
    int32_t Medium = 0;
    int32_t Status = 0;
    QString descManufacture;
    QString descmedium;
    QString description;
    // Set when the answer's data could not be read as data records (a fixed
    // data structure or an unknown CI): the results tree shows it.
    QString Answer_Note;
    TVariableList List_Var;        // owned, in decoding order
    void *Node = nullptr;          // not owned

    // Frees the variables from the last to the first.
    void Destry();
};

// A meter heard on the radio; identified by its application-layer quadruple.
struct TSlave_wMBus
{
    uint8_t Message_Type = 0;
    uint16_t LLA_Manufacturer = 0;
    QString LLA_Manu_str;
    int32_t LLA_Address = 0;
    uint8_t LLA_Version = 0;
    uint8_t LLA_DeviceType = 0;
    uint16_t ALA_Manufacturer = 0;
    QString ALA_Manu_str;
    int32_t ALA_Address = 0;
    uint8_t ALA_Version = 0;
    uint8_t ALA_DeviceType = 0;
    int8_t RSSI = 0;
    double DateTime = 0;           // TDateTime of the last refresh
    bool Cripted = false;
    bool Enable = true;
    bool Enable_Key = false;
    std::array<uint8_t, 16> Key{};
    int32_t RadioCrafts_Ind_Tab_Decript = 0;
    TVariableList List_Var;        // variables of the last decoded telegram; owned
    void *Node = nullptr;          // not owned

    // Frees every variable from the last to the first; the list stays, empty.
    void Cancel_Var();
    void Destry() { Cancel_Var(); }
};

using TSlaveMBusList = std::vector<std::unique_ptr<TSlave_MBus>>;
using TSlaveWMBusList = std::vector<std::unique_ptr<TSlave_wMBus>>;

// Index of the first radio meter with this application-layer quadruple, or -1.
int Find_Wireless_Slave(const TSlaveWMBusList &list, uint16_t manufacturer, uint32_t address,
                        uint8_t version, uint8_t deviceType);

// Empties a result list, last slave first.
void Clear_Slave_List(TSlaveMBusList &list);
void Clear_Slave_List(TSlaveWMBusList &list);
