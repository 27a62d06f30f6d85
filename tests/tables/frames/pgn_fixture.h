/*
 * Points the seven global file paths of these dialogs at files of the test's own and puts the
 * former paths back afterwards, so that no test leaves its paths to the next. A test writes a file
 * or types rows, and Show runs the dialog's FormShow, which loads from the path then set. The
 * paths must therefore be in place before the first Show.
 */
#pragma once

// The point tables' fixture with the project paths of the CANopen PDO,
// DeviceNet master, J1939 and NMEA 2000 tables set as well.

#include "platform/ui/form_on_demand.h"
#include "tables/points/points_fixture.h"

#include <vector>

class PgnTablesTest : public PointsTest
{
protected:
    void SetUp() override
    {
        PointsTest::SetUp();
        // Saved in the same order as the pointers in TearDown, which pairs the two by index; a new
        // path must go into both lists.
        FSavedPaths = {PDO_CANopen_File,     DNETM_Net_File,         DNETM_DefOff_File,     J1939_Rec_Frames_File,
                       J1939_Send_Frames_File, NMEA_Rec_Frames_File, NMEA_Send_Frames_File};
        PDO_CANopen_File = Path("PDO_CANopen.xml");
        DNETM_Net_File = Path("DNETM_Net.xml");
        DNETM_DefOff_File = Path("DNETM_DefOff.xml");
        J1939_Rec_Frames_File = Path("J1939_Rec_Frames.xml");
        J1939_Send_Frames_File = Path("J1939_Send_Frames.xml");
        NMEA_Rec_Frames_File = Path("NMEA_Rec_Frames.xml");
        NMEA_Send_Frames_File = Path("NMEA_Send_Frames.xml");
    }
    void TearDown() override
    {
        QString *paths[] = {&PDO_CANopen_File,     &DNETM_Net_File,         &DNETM_DefOff_File,
                            &J1939_Rec_Frames_File, &J1939_Send_Frames_File, &NMEA_Rec_Frames_File,
                            &NMEA_Send_Frames_File};
        for (size_t i = 0; i < FSavedPaths.size(); ++i)
            *paths[i] = FSavedPaths[i];
        PointsTest::TearDown();
    }

    static QString Frames_Golden(const char *name)
    {
        return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/") + QLatin1String(name);
    }

    // Creates the dialog once (as the program does) and shows it.
    template <class T>
    static T *Show(TFormOnDemand<T> &instance)
    {
        if (!instance.Existing())
            instance.Create();
        // A dialog used before may still hold mrOk from its last closing.
        instance->SetModalResult(mrNone);
        instance->FormShow(nullptr);
        return instance;
    }

private:
    std::vector<QString> FSavedPaths;
};
