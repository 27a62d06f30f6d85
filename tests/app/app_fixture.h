#pragma once

// A clean shell state around every test: a temporary program folder, the
// converter type of the case, no open project, settings at their defaults
// and an empty text table.

#include "app/shared_state.h"
#include "platform/rtl/stringlist.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>
#include <memory>

class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSavedType = Converter_Type;
        Folder = std::make_unique<TTempProgramFolder>();
        Reset_Shell_State();
    }

    void TearDown() override
    {
        Converter_Type = FSavedType;
        Reset_Shell_State();
        Set_Folders(QString());
    }

    // Converter type and folders of the case (the folders are not created).
    void Use_Type(int type)
    {
        Converter_Type = type;
        Set_Folders(Folder->Path());
    }

    static void Reset_Shell_State()
    {
        Clear_Project_State();
        Last_IP_Address = QStringLiteral("192.168.2.205");
        Language_Name = QStringLiteral("English");
        enable_internet = enable_update = enable_jump_field_tables = Double_Click_Auto_Size = false;
        SW_Code.clear();
        SW_Desc.clear();
        Main_Caption.clear();
        Create_Shared_Lists();
        Lang_Strings->Clear();
        Copy_Row_List->Clear();
        Lang_Count = 0;
    }

    std::unique_ptr<TTempProgramFolder> Folder;

private:
    int FSavedType = 0;
};
