/*
 * Runs the readers that turn configuration keywords into numbers through one table of texts and
 * expected codes. Each row carries the reader to call, so a single loop serves them all. Case is
 * ignored throughout, but blanks are not treated alike: the SNMP readers trim them, while the
 * access, priority and conversion readers do not match a padded keyword. Fallbacks differ as well,
 * for instance 2 for an unknown priority and -1 for blank security flags.
 */
#include "app/validators/keyword_readers.h"

#include <gtest/gtest.h>

namespace {

// The reader's name is stored beside its pointer because a function pointer prints nothing useful
// in a failure message.
struct TKeywordCase
{
    int (*Reader)(const QString &);
    const char *Reader_Name;
    const char *Text;
    // Conversion codes are multiples of 4096: SWAP32 is 2 * 4096 = 8192, and the last keyword is 9
    // * 4096 = 36864.
    int Expected;
};

// Fills two neighbouring fields, the pointer and its name, from one token. It relies on Reader and
// Reader_Name staying adjacent and in this order.
#define READER(f) f, #f

// Every keyword of every list, the case rules, the trimming rules and the fallbacks.
const TKeywordCase Keyword_Cases[] = {
    {READER(Access_From_Text), "READ", 0},
    {READER(Access_From_Text), "Write", 128},
    {READER(Access_From_Text), " WRITE", 0},   // not trimmed: not a keyword, not a number
    {READER(Access_From_Text), "  42", 42},    // leading blanks are part of the integer rule
    {READER(Access_From_Text), "$80", 128},
    {READER(Access_From_Text), "-5", -5},
    {READER(Access_From_Text), "", 0},

    {READER(KNX_Priority_From_Text), "system", 0},
    {READER(KNX_Priority_From_Text), "Normal", 1},
    {READER(KNX_Priority_From_Text), "URGENT", 2},
    {READER(KNX_Priority_From_Text), "low", 3},
    {READER(KNX_Priority_From_Text), "LOW ", 2},
    {READER(KNX_Priority_From_Text), "", 2},

    {READER(Conversion_From_Text), "None", 0},
    {READER(Conversion_From_Text), "swap16", 4096},
    {READER(Conversion_From_Text), "SWAP32", 8192},
    {READER(Conversion_From_Text), "Swap All", 12288},
    {READER(Conversion_From_Text), "INT TO FLOAT", 16384},
    {READER(Conversion_From_Text), "float to int", 20480},
    {READER(Conversion_From_Text), "FLOAT16 TO FLOAT32", 24576},
    {READER(Conversion_From_Text), "FLOAT16 TO INT", 28672},
    {READER(Conversion_From_Text), "Float16 to Int * 10", 32768},
    {READER(Conversion_From_Text), "FLOAT16 TO INT * 100", 36864},
    {READER(Conversion_From_Text), "FLOAT16 TO INT *10", 0},
    {READER(Conversion_From_Text), " SWAP16", 0},

    {READER(SNMP_Security_Level_Index), " auth nopriv ", 1},
    {READER(SNMP_Security_Level_Index), "Auth Priv", 2},
    {READER(SNMP_Security_Level_Index), "NoAuth NoPriv", 0},
    {READER(SNMP_Security_Level_Index), "", 0},
    {READER(SNMP_Auth_Mode_Index), "\tsha", 1},
    {READER(SNMP_Auth_Mode_Index), "MD5", 0},
    {READER(SNMP_Priv_Mode_Index), "aes ", 1},
    {READER(SNMP_Priv_Mode_Index), "DES", 0},

    {READER(SNMP_Security_Level_Flags), " Auth NoPriv", 1},
    {READER(SNMP_Security_Level_Flags), "AUTH PRIV", 3},
    {READER(SNMP_Security_Level_Flags), "NoAuth NoPriv", 0},
    {READER(SNMP_Security_Level_Flags), "\t", -1},
    {READER(SNMP_Auth_Mode_Code), " md5", 1},
    {READER(SNMP_Auth_Mode_Code), "SHA", 2},
    {READER(SNMP_Auth_Mode_Code), "SHA1", 0},
    {READER(SNMP_Auth_Mode_Code), "", 0},
    {READER(SNMP_Priv_Mode_Code), "des", 1},
    {READER(SNMP_Priv_Mode_Code), "AES ", 2},
    {READER(SNMP_Priv_Mode_Code), "AES128", 0},
};

#undef READER

// EXPECT_EQ does not stop the loop, so one run reports all wrong rows.
TEST(KeywordReaders, MapEveryKeywordAndFallBackForAnythingElse)
{
    for (const TKeywordCase &c : Keyword_Cases)
        EXPECT_EQ(c.Reader(QString::fromUtf8(c.Text)), c.Expected) << c.Reader_Name << "(\"" << c.Text << "\")";
}

} // namespace
