/*
 * Maps stored keywords to numeric codes, mostly through Lookup, which compares a prepared key with
 * a short list and returns the reader's fallback on a miss. The SNMP readers and Keyword_Item trim
 * the text first; the access, priority and conversion readers do not.
 */
#include "app/validators/keyword_readers.h"

#include "platform/rtl/strutils.h"
#include "platform/rtl/strtoint.h"

#include <initializer_list>

namespace {

struct TKeyword
{
    const char16_t *Text;
    int Code;
};

// Looks the (already prepared) text up in the list; `fallback` when it is not there.
int Lookup(const QString &key, std::initializer_list<TKeyword> keywords, int fallback)
{
    // The comparison is exact, so the list entries have to be written in upper case.
    for (const TKeyword &keyword : keywords) {
        if (key == QStringView(keyword.Text))
            return keyword.Code;
    }
    return fallback;
}

QString Trimmed_Upper(const QString &text)
{
    return Trim(text).toUpper();
}

} // namespace

// A blank at either end defeats the match: "WRITE " falls through to the number reader and gives
// 0, the same as "READ".
int Access_From_Text(const QString &text)
{
    const QString key = text.toUpper();
    if (key == u"WRITE")
        return 128;
    if (key == u"READ")
        return 0;
    return StrToIntDef(key, 0);
}

int KNX_Priority_From_Text(const QString &text)
{
    return Lookup(text.toUpper(), {{u"SYSTEM", 0}, {u"NORMAL", 1}, {u"URGENT", 2}, {u"LOW", 3}}, 2);
}

int Conversion_From_Text(const QString &text)
{
    return Lookup(text.toUpper(),
                  {{u"NONE", 0},
                   {u"SWAP16", 0x1000},
                   {u"SWAP32", 0x2000},
                   {u"SWAP ALL", 0x3000},
                   {u"INT TO FLOAT", 0x4000},
                   {u"FLOAT TO INT", 0x5000},
                   {u"FLOAT16 TO FLOAT32", 0x6000},
                   {u"FLOAT16 TO INT", 0x7000},
                   {u"FLOAT16 TO INT * 10", 0x8000},
                   {u"FLOAT16 TO INT * 100", 0x9000}},
                  0);
}

int SNMP_Security_Level_Index(const QString &text)
{
    return Lookup(Trimmed_Upper(text), {{u"AUTH NOPRIV", 1}, {u"AUTH PRIV", 2}}, 0);
}

int SNMP_Auth_Mode_Index(const QString &text)
{
    return Lookup(Trimmed_Upper(text), {{u"SHA", 1}}, 0);
}

int SNMP_Priv_Mode_Index(const QString &text)
{
    return Lookup(Trimmed_Upper(text), {{u"AES", 1}}, 0);
}

// 3 is 1 + 2, one bit each for authentication and privacy, where the combo-box index is 2. Blank
// text is caught first, since Lookup would return 0 for it.
int SNMP_Security_Level_Flags(const QString &text)
{
    const QString key = Trimmed_Upper(text);
    if (key.isEmpty())
        return -1;
    return Lookup(key, {{u"AUTH NOPRIV", 1}, {u"AUTH PRIV", 3}}, 0);
}

// Here 0 means no match, while SNMP_Auth_Mode_Index gives 0 for MD5, so the two results are not
// interchangeable.
int SNMP_Auth_Mode_Code(const QString &text)
{
    return Lookup(Trimmed_Upper(text), {{u"MD5", 1}, {u"SHA", 2}}, 0);
}

int SNMP_Priv_Mode_Code(const QString &text)
{
    return Lookup(Trimmed_Upper(text), {{u"DES", 1}, {u"AES", 2}}, 0);
}

int Keyword_Item(const QString &text, std::span<const char16_t *const> items)
{
    const QString key = Trimmed_Upper(text);
    // Items are upper-cased but not trimmed, and the first match wins.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (key == QString::fromUtf16(items[i]).toUpper())
            return int(i);
    return -1;
}
