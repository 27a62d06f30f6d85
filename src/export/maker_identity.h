#pragma once

// The maker's identity as the description files carry it: contact data, the
// PROFIBUS ident number, the PROFINET vendor ID and the private enterprise
// number. The values here stand in until the numbers the field-bus
// organisations and IANA assigned to the maker are entered; they are kept in
// this one table so that the change reaches every export (and its golden
// files) at once.

namespace maker {

inline constexpr const char *Name = "Brenlo";
inline constexpr const char *Street = "Via dell'Artigianato 12";
inline constexpr const char *Postal_Town = "35010 Vigonza";
inline constexpr const char *Province_Country = "(PD) Italy";
inline constexpr const char *Country = "Italy";
inline constexpr const char *Phone = "+39 049 0000000";
inline constexpr const char *Fax = "+39 049 0000001";
inline constexpr const char *Mail = "info@brenlo.example";
inline constexpr const char *Mail_Domain = "brenlo.example";

// PROFIBUS ident number of the PROFIBUS slave converter (GSD Ident_Number).
inline constexpr int PROFIBUS_Ident_Number = 0x0B52;
// PROFINET vendor ID (GSDML VendorID).
inline constexpr int PROFINET_Vendor_ID = 0x0195;
// Private enterprise number below which the SNMP agent's MIB lives.
inline constexpr int Enterprise_Number = 51966;

} // namespace maker
