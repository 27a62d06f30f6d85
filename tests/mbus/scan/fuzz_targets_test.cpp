// Runs the M-Bus fuzz targets over their seed corpus and over
// deterministic mutations of it (cuts, byte flips, inserted bytes), so their
// invariants are checked in every test run, not only under the fuzzer.
// The targets' entry points as the replay program names them
// (FuzzTest_<name>, fuzz/fuzz_target.h).
#define LW_FUZZ_REPLAY
#include "../../../fuzz/mbus_frame_fuzz.cpp"
#include "../../../fuzz/mbus_record_fuzz.cpp"
#include "../../../fuzz/wmbus_telegram_fuzz.cpp"
#include "../../../fuzz/serial_answer_fuzz.cpp"
#undef LW_FUZZ_REPLAY

#include "platform/rtl/formatsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <random>

namespace {

std::vector<QByteArray> Seeds(const char *name)
{
    // The build may name this source relative to the build folder, the
    // parent of the test program's folder.
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    const QDir dir(source.absolutePath() + QStringLiteral("/../../../fuzz/corpus/") + QLatin1String(name));
    std::vector<QByteArray> seeds;
    for (const QString &f : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        if (file.open(QIODevice::ReadOnly))
            seeds.push_back(file.readAll());
    }
    return seeds;
}

void Run(const QByteArray &input, int (*entry)(const uint8_t *, size_t))
{
    // An exact-size copy so that the sanitizer sees any read past the input.
    std::vector<uint8_t> bytes(input.begin(), input.end());
    entry(bytes.data(), bytes.size());
}

void Mutate_And_Run(const char *name, int (*entry)(const uint8_t *, size_t), bool keepFirstByte)
{
    const auto seeds = Seeds(name);
    ASSERT_GE(seeds.size(), 3u) << name;
    std::mt19937 random(12345);
    for (const QByteArray &seed : seeds) {
        Run(seed, entry);
        const int from = keepFirstByte ? 1 : 0;
        for (int n = 0; n <= seed.size(); ++n)
            Run(seed.left(n), entry);
        for (int round = 0; round < 1500; ++round) {
            QByteArray m = seed;
            const int edits = 1 + int(random() % 3);
            for (int e = 0; e < edits && m.size() > from; ++e) {
                const int pos = from + int(random() % uint32_t(m.size() - from));
                switch (random() % 4) {
                case 0: m[pos] = char(random()); break;
                case 1: m[pos] = char(m[pos] ^ (1 << (random() % 8))); break;
                case 2: m.insert(pos, char(random())); break;
                default: m.remove(pos, 1); break;
                }
            }
            Run(m, entry);
        }
    }
}

TEST(MBusFuzzTargets, SeedsAndMutationsKeepTheInvariants)
{
    TFormatSettings s = TFormatSettings::Invariant();
    FormatSettingsGuard guard(s);
    Mutate_And_Run("mbus_frame", &mbus_frame_fuzz::FuzzTest_mbus_frame, false);
    Mutate_And_Run("mbus_record", &mbus_record_fuzz::FuzzTest_mbus_record, true);
    Mutate_And_Run("wmbus_telegram", &wmbus_telegram_fuzz::FuzzTest_wmbus_telegram, true);
    Mutate_And_Run("serial_answer", &serial_answer_fuzz::FuzzTest_serial_answer, true);
}

} // namespace
