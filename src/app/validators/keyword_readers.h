#pragma once

#include <QString>

#include <span>

// Readers that turn the keywords stored in the point tables and the parameter
// file into the codes of the configuration image or the indices of the
// settings combo boxes. Keywords are compared in upper case; a text outside a
// reader's list gives that reader's fallback, never an error.

// KNX access: "WRITE" 128, "READ" 0, otherwise the text as an integer (0 when it is none).
int Access_From_Text(const QString &text);

// KNX priority: "SYSTEM" 0, "NORMAL" 1, "URGENT" 2, "LOW" 3, otherwise 2.
int KNX_Priority_From_Text(const QString &text);

// Data conversion code: "NONE" 0, "SWAP16" 0x1000 ... "FLOAT16 TO INT * 100" 0x9000, otherwise 0.
int Conversion_From_Text(const QString &text);

// Combo-box indices of the SNMP agent settings (text trimmed first).
int SNMP_Security_Level_Index(const QString &text); // "AUTH NOPRIV" 1, "AUTH PRIV" 2, else 0
int SNMP_Auth_Mode_Index(const QString &text);      // "SHA" 1, else 0 (MD5)
int SNMP_Priv_Mode_Index(const QString &text);      // "AES" 1, else 0 (DES)

// Codes of the SNMP manager table (text trimmed first).
int SNMP_Security_Level_Flags(const QString &text); // "AUTH NOPRIV" 1, "AUTH PRIV" 3, empty -1, else 0
int SNMP_Auth_Mode_Code(const QString &text);       // "MD5" 1, "SHA" 2, else 0
int SNMP_Priv_Mode_Code(const QString &text);       // "DES" 1, "AES" 2, else 0

// The item of a pick list that a stored text names, read the way the index
// readers above read it (blanks around it and letter case do not count); -1
// when it names none. Whoever asks whether a text is one of a list's items
// (the dialog and the image build alike) asks here.
int Keyword_Item(const QString &text, std::span<const char16_t *const> items);
