// The Ethernet update job (Ethernet_Update.xml) and the project files it is
// built from (ParGen.xml and the variant file of the special M-Bus editions).
// Input: converter type, BACnet type, transfer choices, the typed device
// address, then the variant file and ParGen.xml (split at a length byte).
// Invariants:
//  - the job is built whatever the project files hold (only Exception-derived
//    errors may escape, and none is expected);
//  - the job document saves and loads back to the same texts (its bytes
//    settle after one round), and carries the device address as typed.

#include "app/shared_state.h"
#include "image/update/update_job.h"
#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"
#include "fuzz_target.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace job_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "job invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

void Write(const QString &path, const char *data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data, qint64(size)) != qint64(size))
        Fail("cannot write the input file", path);
}

} // namespace

extern "C" int LW_FUZZ_TEST(job)(const uint8_t *data, size_t size)
{
    if (size < 5 || size > 1 << 16)
        return 0;
    static const int types[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 12, 15, 16, 17, 18, 19, 20, 21, 1001, 1002, 1003, 2016};
    const int type = types[data[0] % (sizeof types / sizeof types[0])];
    const int bacnetType = data[1] % 3;
    TUpdateChoices choices;
    choices.Firmware = data[2] & 1;
    choices.Read_Firmware = data[2] & 2;
    choices.Configuration = data[2] & 4;
    choices.Read_Configuration = data[2] & 8;
    const size_t addressLength = std::min<size_t>(data[3] % 24, size - 5);
    // Typed text: valid UTF-16 without NUL (an edit cannot hold either).
    const QString address =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 4), qsizetype(addressLength)).remove(QChar(0));
    const size_t rest = size - 4 - addressLength;
    const char *files = reinterpret_cast<const char *>(data + 4 + addressLength);
    const size_t split = std::min<size_t>(uint8_t(files[0]), rest - 1);

    static QTemporaryDir dir;
    Converter_Type = type;
    Set_Folders(dir.path());
    Project_Name = QStringLiteral("Fuzz");
    Project_Folder = Projects_Folder + QStringLiteral("/Fuzz");
    QDir().mkpath(Project_Folder);
    Set_Files();
    if (!MBus_Custom_RV_File.isEmpty())
        Write(MBus_Custom_RV_File, files + 1, split);
    if (!ParGen_File.isEmpty())
        Write(ParGen_File, files + 1 + split, rest - 1 - split);

    TXmlDocument job;
    try {
        Build_Update_Job(job, type, bacnetType, address, choices);
    } catch (const Exception &e) {
        Fail("building the job raised", e.Message());
    }
    const QByteArray saved = job.SaveToBytes();
    TXmlDocument back;
    try {
        back.LoadFromBytes(saved, QStringLiteral("job"));
    } catch (const EXmlError &e) {
        Fail("the job file does not load", e.Message());
    }
    // Empty texts are written "<a></a>" and read back as "<a />": the bytes
    // settle after one round, the texts never change.
    const QByteArray second = back.SaveToBytes();
    TXmlDocument third;
    third.LoadFromBytes(second, QStringLiteral("job"));
    if (third.SaveToBytes() != second)
        Fail("the job file changes on a save/load round trip");
    if (back.Root().FindChild(QStringLiteral("IP_Address_Dev")).Text() != address)
        Fail("the job lost the typed address", address);
    return 0;
}

} // namespace job_fuzz
