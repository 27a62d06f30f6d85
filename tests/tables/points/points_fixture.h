/*
 * Saves the shared program settings in SetUp, points the file paths into a folder made for the one
 * test, and puts the settings back in TearDown. No table file is created, so a dialog finds none
 * unless the test calls Write first. A derived fixture that overrides SetUp or TearDown has to
 * call these versions too.
 */
#pragma once

// A temporary project folder with every table file path set, the English
// text table, scripted message boxes and the converter type restored after
// every test.

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/grid/core/column_grid.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application.h"
#include "support/fake_services.h"
#include "support/program_folder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

class PointsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSavedType = Converter_Type;
        // TearDown restores these by index, so both lists must keep the same order. SW_Code sits
        // at 6, between the paths.
        FSaved = {ParGen_File, ModbusM_SetAccess_File, ModbusTCPM_SetAccess_File, BACnet_SetAccess_File,
                  BACnet_SetAccess_File_2, BACnet_BDT_File, SW_Code, KNX_SetAccess_File, DMX_Default_Values_File,
                  SNMP_Manager_File, SNMP_Trap_File};
        Set_Default_Texts();
        Create_Shared_Lists();
        // The list is shared, so rows copied in an earlier test would still be in it.
        Copy_Row_List->Clear();
        ParGen_File = Path("ParGen.xml");
        ModbusM_SetAccess_File = Path("ModbusM_SetAccess.xml");
        ModbusTCPM_SetAccess_File = Path("ModbusTCPM_SetAccess.xml");
        BACnet_SetAccess_File = Path("ModbusM_BACnet_SetAccess.xml");
        BACnet_SetAccess_File_2 = Path("Other_BACnet_SetAccess.xml");
        BACnet_BDT_File = Path("BACnet_BDT.xml");
        KNX_SetAccess_File = Path("KNX_SetAccess.xml");
        DMX_Default_Values_File = Path("DMX_Default_Values.xml");
        SNMP_Manager_File = Path("SNMP_Manager.xml");
        SNMP_Trap_File = Path("SNMP_Trap.xml");
        SW_Code = QStringLiteral("LW-0001");
        FJump = enable_jump_field_tables;
        FAuto = Double_Click_Auto_Size;
    }
    void TearDown() override
    {
        // Runs while the paths still name the temporary folder; the saved ones come back
        // afterwards.
        Application->Reset();
        Converter_Type = FSavedType;
        ParGen_File = FSaved[0];
        ModbusM_SetAccess_File = FSaved[1];
        ModbusTCPM_SetAccess_File = FSaved[2];
        BACnet_SetAccess_File = FSaved[3];
        BACnet_SetAccess_File_2 = FSaved[4];
        BACnet_BDT_File = FSaved[5];
        SW_Code = FSaved[6];
        KNX_SetAccess_File = FSaved[7];
        DMX_Default_Values_File = FSaved[8];
        SNMP_Manager_File = FSaved[9];
        SNMP_Trap_File = FSaved[10];
        enable_jump_field_tables = FJump;
        Double_Click_Auto_Size = FAuto;
    }

    QString Path(const char *name) const { return Folder.FilePath(QLatin1String(name)); }

    // A file that is missing or cannot be opened gives the same empty bytes as an empty file.
    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
    static void Write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QString Golden(const char *name)
    {
        // Found beside this header through __FILE__, so the source tree must be present when the
        // tests run.
        return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/") + QLatin1String(name);
    }

    // Types a row of cells from column 1 on (real columns).
    static void Type_Row(TLoomColumnGrid *grid, int row, const QStringList &cells)
    {
        // Column 0 holds the row number, so cells[6] lands in column 7. Columns past the end of
        // the list keep their old text.
        for (int c = 0; c < cells.size(); ++c)
            grid->SetAllCells(c + 1, row, cells[c]);
    }

    // Texts of the error boxes shown so far.
    QStringList Errors() const
    {
        QStringList out;
        for (const TMessageBoxCall &call : Boxes.Calls)
            if (call.Icon == TMsgIcon::Error)
                out << call.Text;
        return out;
    }

    TTempProgramFolder Folder;
    TScopedMessageBoxes Boxes;

private:
    int FSavedType = 0;
    std::vector<QString> FSaved;
    bool FJump = false, FAuto = false;
};
