/*
 * Gives the frame table tests their common ground: SetUp keeps the global converter type, table
 * paths and SW_Code, then points them into the temporary folder. A test types rows into a dialog's
 * grid, presses OK, and compares the bytes read back or the error texts gathered from Boxes.
 * TearDown resets the application and puts the kept globals back, so that one test's paths do not
 * reach the next.
 */
#pragma once

// A temporary project folder with the paths of the CAN and CANopen table
// files set, the English text table, scripted message boxes and the shared
// state restored after every test.

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/grid/core/column_grid.h"
#include "platform/ui/application.h"
#include "support/fake_services.h"
#include "support/program_folder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

class FramesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSavedType = Converter_Type;
        // The order must match the pointer array in TearDown, which writes FSaved[i] back through
        // paths[i]; a new global goes at the same position in both lists.
        FSaved = {CAN_Rec_Frames_File, CAN_Send_Frames_File,    CAN_Rec_Info_File,       CAN_Send_Info_File,
                  SDO_Server_CANopen_File, SDO_Client_CANopen_File, SW_Code};
        Set_Default_Texts();
        CAN_Rec_Frames_File = Path("CAN_Rec_Frames.xml");
        CAN_Send_Frames_File = Path("CAN_Send_Frames.xml");
        CAN_Rec_Info_File = Path("CAN_Rec_Info.xml");
        CAN_Send_Info_File = Path("CAN_Send_Info.xml");
        SDO_Server_CANopen_File = Path("SDO_Server_CANopen.xml");
        SDO_Client_CANopen_File = Path("SDO_Client_CANopen.xml");
        SW_Code = QStringLiteral("LW-0007");
    }
    void TearDown() override
    {
        Application->Reset();
        Converter_Type = FSavedType;
        QString *paths[] = {&CAN_Rec_Frames_File,     &CAN_Send_Frames_File,    &CAN_Rec_Info_File, &CAN_Send_Info_File,
                            &SDO_Server_CANopen_File, &SDO_Client_CANopen_File, &SW_Code};
        for (size_t i = 0; i < FSaved.size(); ++i)
            *paths[i] = FSaved[i];
    }

    QString Path(const char *name) const { return Folder.FilePath(QLatin1String(name)); }

    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as no bytes, the same as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QString Golden(const char *name)
    {
        return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/") + QLatin1String(name);
    }

    // Types a row of cells from column 1 on (real columns).
    static void Type_Row(TLoomColumnGrid *grid, int row, const QStringList &cells)
    {
        // cells[0] goes to column 1. Columns past the end of the list keep their earlier text.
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
};
