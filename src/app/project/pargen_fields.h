#pragma once

// The fields of the Set Communication dialog as the user knows them: the
// items of its lists, as the lists show them, and the caption of the label
// that names each edit and list on the window. The dialog fills its lists
// from here, and every message about a value of ParGen.xml (the dialog's own,
// Update Device's, an export's) names a list item and a field the same way.

#include <QString>
#include <QStringList>
#include <span>

// The items of the list `control` ("CB_Baud_Modbus_Master") for the converter
// type, in the language of the texts now loaded; empty for a control that is
// no list of the dialog.
QStringList ParGen_List_Items(const QString &control, int type);

// How a field is named on the window: the label beside (or above) the edit or
// list, a check box that switches it on, or the label of an address block
// and the octet's place in it.
struct TParGen_Field_Label
{
    const char16_t *Control;    // the edit or list ("E_PORT"); for an address block the octets' prefix
    const char16_t *Label;      // the control showing the name ("L_BACnet_Port", "CB_EN_GAT")
    int Text = -1;              // the caption's entry of the text table
    const char16_t *Design = nullptr;   // the caption when it has no entry
};
// The fields named by one label each.
std::span<const TParGen_Field_Label> ParGen_Field_Labels();

// The name of the field `control` as the window shows it ("Device Identifier",
// "IP ADDRESS 2" for the second octet of an address); the control's own name
// for a control the window names nowhere.
QString ParGen_Field_Name(const QString &control);
