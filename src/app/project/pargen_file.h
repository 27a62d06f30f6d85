#pragma once

// ParGen.xml as the configuration image and the exports read it, element by
// element with a default for each, and the one table that says how wide the
// image field of each numeric element is and which values it takes. The Set
// Communication dialog checks its values against the same table, so a number
// the dialog lets through is stored whole, and a number no field can hold is
// refused by the dialog and by every build alike - never cut to its low bits.

#include "platform/xml/xml_document.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

class TParGen_Values;

// One numeric element of ParGen.xml: the width of its field in the image in
// bytes (1, 2 or 4; an element stored in fields of several widths gives the
// narrowest), the factor the image multiplies it by, and the range the Set
// Communication dialog accepts whatever the edition and its choices (for an
// element the dialog does not limit, all the field holds). Every field is
// unsigned: the field holds 0 .. (2^(8*Bytes) - 1) / Scale.
struct TParGen_Field_Rule
{
    const char16_t *Element;
    int Bytes;
    int64_t Low = 0;
    int64_t High = -1; // -1: all the field holds
    int64_t Scale = 1;
};

std::span<const TParGen_Field_Rule> ParGen_Field_Rules();
// The rule of the element; nullptr for an element the image takes as text,
// as a switch or as an index.
const TParGen_Field_Rule *Find_ParGen_Field_Rule(const QString &element);
// The highest value the rule's field holds.
int64_t Field_High(const TParGen_Field_Rule &rule);
// The highest value of the rule's range (Field_High when the dialog sets none).
int64_t Range_High(const TParGen_Field_Rule &rule);

// "<element> = <value> does not fit its field in the configuration image (0 to <high>)."
QString ParGen_Field_Message(const QString &element, int64_t value, int64_t high);

// The dialog's last check: the first element whose text is a whole number
// that its field cannot hold, with the message above; nullopt when every
// number fits. A text that is no number is left to the element's default.
struct TParGen_Field_Refusal
{
    QString Element;
    QString Control;
    QString Message;
};
std::optional<TParGen_Field_Refusal> Check_ParGen_Fields(const TParGen_Values &values);
// The same check on the file at `path` as the dialog loads it for the
// converter type; a file the dialog finds none of its values in holds nothing
// to check. A build runs it before it takes anything from the file, so it
// refuses exactly the numbers the dialog refuses for their width, whether it
// stores them or not.
std::optional<TParGen_Field_Refusal> Check_ParGen_File_Fields(const QString &path, int type);

using TOctets = std::array<uint8_t, 4>;

class TParGenFile
{
public:
    // `doc` may be null (no file); `path` names the file in messages and is
    // the file the dialog's check reads for the converter type.
    TParGenFile(const TXmlDocument *doc, const QString &path, int converterType);

    bool Exists() const { return !FRoot.IsNull(); }
    // True when the element is present (whatever its text).
    bool Has(const char *element) const;
    // An index or a switch value: the default when it is missing or no integer.
    int Int(const char *element, int defaultValue) const;
    // On only when the text is exactly "1".
    bool Flag(const char *element) const;
    // The element's text; the default when the element is missing.
    QString Text(const char *element, const QString &defaultValue) const;
    // True when the element exists and its text equals the given text.
    bool Text_Is(const char *element, const char *text) const;

    // A number of the field table: the default when the element is missing
    // or no whole number, else its value. A value its field cannot hold
    // raises EImageBuildError naming the file and the element (the dialog
    // refuses it too). A value outside the dialog's range is taken whole when
    // the dialog accepts the file as it stands (it does not show the element
    // for these choices), else the dialog's refusal is raised as
    // EProjectValueError: the build takes what the dialog takes.
    uint32_t Field(const char *element, int64_t defaultValue) const;
    uint8_t U8(const char *element, int64_t defaultValue) const;
    uint16_t U16(const char *element, int64_t defaultValue) const;
    uint32_t U32(const char *element, int64_t defaultValue) const { return Field(element, defaultValue); }
    // A number the image cannot do without: a missing element raises
    // EProjectValueError and a text that is no whole number EConvertError,
    // both naming the file and the element; then the rule above.
    uint32_t Required(const char *element) const;

    // <prefix>1 .. <prefix>4, one byte each.
    TOctets Octets(const char *prefix, TOctets defaults) const;
    // A gateway (defaults 192.168.0.1): all 255 unless the enable element is "1".
    TOctets Gateway(const char *prefix, const char *enable) const;

private:
    TXmlNode Node(const char *element) const;
    uint32_t Fit(const char *element, int64_t value, int bytes) const;

    TXmlNode FRoot;
    QString FPath;
    int FType;
    mutable bool FChecked = false; // the dialog's check ran (and accepted)
};

// A number of the field table given as text, for a field of `bytes` bytes:
// the default when the text is no whole number, else the value, which must
// fit its field (EImageBuildError naming the file and the element). Used on
// values the dialog's check has accepted.
uint32_t ParGen_Field_Value(const QString &path, const QString &element, const QString &text, int64_t defaultValue,
                            int bytes);
