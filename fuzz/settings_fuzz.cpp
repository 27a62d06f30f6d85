// The settings file Loomwright.xml. Invariants:
//  - Load_Setting never raises, whatever the file holds (a damaged file
//    counts as absent);
//  - what was read, saved and read again is the same: every one of the seven
//    values survives a save/load round trip (a project named " " is reopened
//    as " ").

#include "app/shared_state.h"
#include "app/store/settings.h"
#include "platform/rtl/exceptions.h"
#include "fuzz_target.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace settings_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "settings invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

struct TSettings
{
    QString Project, Ip, Language;
    bool Internet, Update, Jump, AutoSize;
    bool operator==(const TSettings &) const = default;

    static TSettings Now()
    {
        return {Project_Name, Last_IP_Address, Language_Name, enable_internet, enable_update, enable_jump_field_tables,
                Double_Click_Auto_Size};
    }
};

} // namespace

extern "C" int LW_FUZZ_TEST(settings)(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    static QTemporaryDir dir;
    Set_Folders(dir.path());
    {
        QFile f(Settings_File());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail("cannot write the input file");
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        Load_Setting();
    } catch (...) {
        Fail("loading the settings raised");
    }
    const TSettings first = TSettings::Now();
    Save_Setting();
    Project_Name = QStringLiteral("changed");
    Last_IP_Address.clear();
    Language_Name.clear();
    enable_internet = enable_update = enable_jump_field_tables = Double_Click_Auto_Size = false;
    Load_Setting();
    if (!(TSettings::Now() == first))
        Fail("a value changed on a save/load round trip",
             first.Project + QStringLiteral(" -> ") + Project_Name + QStringLiteral(" / ") + first.Ip
                 + QStringLiteral(" -> ") + Last_IP_Address);
    return 0;
}

} // namespace settings_fuzz
