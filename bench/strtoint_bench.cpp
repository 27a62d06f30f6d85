// Integer conversion of 1,000,000 mixed texts typed into tables: decimal,
// "$" and "0x"/"x" hexadecimal, signed, and invalid ones that fall back to the
// caller's default.
#include "platform/rtl/strtoint.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <vector>
#include "bench_scale.h"
#include "bench_source.h"

namespace strtoint_bench {

// Times StrToIntDef over a list of texts prepared before the loop. MakeTexts cycles through eight
// kinds of text by i % 8, so valid, invalid and out-of-range inputs come in equal shares, and the
// benchmark adds up the results.
LW_BENCH_SOURCE(strtoint_bench)

namespace {

std::vector<QString> MakeTexts(int count)
{
    std::vector<QString> texts;
    texts.reserve(count);
    // The fixed seed gives the same texts on every run, so timings stay comparable. The generator
    // wraps at 32 bits by unsigned arithmetic, and the shift leaves values below 16777216.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < count; ++i) {
        const uint32_t v = next();
        switch (i % 8) {
        case 0: texts.push_back(QString::number(v % 100000)); break;
        case 1: texts.push_back(QStringLiteral("  -") + QString::number(v % 2000000)); break;
        case 2: texts.push_back(u'$' + QString::number(v % 0xFFFF, 16)); break;
        case 3: texts.push_back(QStringLiteral("0x") + QString::number(v, 16).toUpper()); break;
        case 4: texts.push_back(u'x' + QString::number(v % 256, 16)); break;
        case 5: texts.push_back(QString::number(v) + u' '); break;            // trailing blank: invalid
        case 6: texts.push_back(QStringLiteral("12a") + QString::number(v % 10)); break; // invalid
        default: texts.push_back(QStringLiteral("9999999999")); break;          // out of range
        }
    }
    return texts;
}

void BM_StrToIntDef_Mixed(benchmark::State &state)
{
    const std::vector<QString> texts = MakeTexts(BenchCount(1000000));
    for (auto _ : state) {
        // 64 bits wide because the sum of a million values can pass the range of int;
        // DoNotOptimize then keeps the conversions from being dropped as unused.
        int64_t sum = 0;
        for (const QString &t : texts)
            sum += StrToIntDef(t, -1);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_StrToIntDef_Mixed)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace strtoint_bench
