#pragma once

// Edition data of every converter model this program can be built for: the
// codes and texts the shell shows, and the scan values handed to the scan
// dialog. The per-model layout of the main window lives in main_layout.h.

#include "app/converter_types.h"

#include <QString>
#include <span>

struct TEdition
{
    int Type;                        // value of Converter_Type
    const char16_t *SW_Code;         // header label, version query, product link
    const char16_t *SW_Desc;         // main window's description line, about box title
    const char16_t *Main_Caption;    // main window caption (ends with one blank)
    const char16_t *Hardware_Code;   // u"" for the editions that have none (20, 2016)
    const char16_t *Version;         // software version shown by the about box
    const char16_t *Check_Version;   // version the online check compares; u"" when the model
                                     // takes no part in the check (2016)
    const char16_t *Download_Anchor; // fragment of the download link; type 0's code for the
                                     // editions without a hardware code of their own
    const char16_t *Manual_Code;     // shown by the about box
    bool Product_Link;               // the maker link exists (not for the OEM edition 2016)
};

// Every defined model, in the order the edition table lists them
// (0, 1, 2, 3, 4, 6 ... 16, 2016, 17 ... 21, 1001, 1002, 1003).
std::span<const TEdition> All_Editions();

// The row of a model; nullptr for values outside the defined set (there is no type 5).
const TEdition *Find_Edition(int type);

// The groups of models (Is_Template_Edition, Is_KNX_Edition ...) live in
// converter_types.h.

// Values handed to the scan dialog.
int Get_XML_Code_Dev(int type);       // 6 for type 1, 12 for type 21, 0 otherwise
int Get_Scan_Form_Type(int type);     // 1 (wireless scan) for type 21, 0 otherwise

// Fills SW_Code, SW_Desc and Main_Caption from the row of Converter_Type
// (all empty for an undefined model).
void Set_Edition_Texts();
