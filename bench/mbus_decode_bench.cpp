// M-Bus decoding and scanning figures: one RSP_UD frame with ten records, one
// mode-5 radio telegram (decrypt + decode), and a primary scan of every
// address against the loopback fake converter with fake time.
#include "mbus/scan/record_decoder.h"
#include "mbus/scan/scan_decode.h"
#include "mbus/scan/wired_frame.h"
#include "mbus/scan/wireless_decoder.h"
#include "platform/services/clock_service.h"

// The test converter, shared with the scan tests.
#include "../tests/mbus/scan/fake_converter.cpp"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <atomic>

namespace {

QByteArray Hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

QByteArray Ten_Record_Frame()
{
    const QByteArray records = Hex("04 13 39 30 00 00 02 5A 01 01 04 6D 1E 0E AF 29 0C 06 00 25 00 00 02 5E 0B 01 "
                                   "04 2B 10 27 00 00 44 13 20 30 00 00 84 10 13 01 00 00 00 01 FD 17 00 "
                                   "04 3B 64 00 00 00");
    TFakeConverter::TMeter m;
    m.Primary = 5;
    m.Id = 0x12345678;
    m.Records = {records};
    return TFakeConverter::Frame(m, 0);
}

void BM_DecodeLongFrameTenRecords(benchmark::State &state)
{
    const QByteArray f = Ten_Record_Frame();
    const auto *d = reinterpret_cast<const uint8_t *>(f.constData());
    TRecordDecoder decoder;
    TSlaveMBusList list;
    size_t vars = 0;
    for (auto _ : state) {
        const TWiredDecode r = Decode_Wired_Frame(list, decoder, -1, d, int(f.size()));
        vars = list[size_t(r.Index)]->List_Var.size();
        list.clear();
    }
    if (vars != 10)
        state.SkipWithError("the frame did not give ten variables");
}
BENCHMARK(BM_DecodeLongFrameTenRecords);

void BM_DecryptDecodeMode5Telegram(benchmark::State &state)
{
    const QByteArray t = Hex("21 44 42 04 78 56 34 12 01 07 8C 20 11 7A 2A 00 10 05 A3 0D CA 1A CD 4D CC 3D DB BA "
                             "C6 C9 70 8C EF FA 00 50");
    const auto *d = reinterpret_cast<const uint8_t *>(t.constData());
    TRecordDecoder decoder;
    decoder.Wireless = true;
    TSlaveWMBusList list;
    Decode_Wireless_Frame(TRadioModule::rmTelit, d, int(t.size()), list, decoder);
    for (int i = 0; i < 16; ++i)
        list[0]->Key[size_t(i)] = uint8_t(i);
    list[0]->Enable_Key = true;
    TTelegramOutcome outcome = TTelegramOutcome::Skipped;
    for (auto _ : state)
        outcome = Decode_Wireless_Frame(TRadioModule::rmTelit, d, int(t.size()), list, decoder).Outcome;
    if (outcome != TTelegramOutcome::Decoded || list[0]->List_Var.size() != 8)
        state.SkipWithError("the telegram was not decoded");
}
BENCHMARK(BM_DecryptDecodeMode5Telegram);

// Time moves only when the scan sleeps; a sleep first lets the loopback
// converter catch up, so the silent addresses time out at once.
class TBenchClock final : public IClock
{
public:
    QDateTime Now() override { return QDateTime::currentDateTime(); }
    qint64 TickMs() override { return FTick; }
    void Sleep(int ms) override
    {
        if (Settle)
            Settle();
        FTick += ms;
    }
    std::function<void()> Settle;

private:
    std::atomic<qint64> FTick{1000};
};

void BM_PrimaryScan251Addresses(benchmark::State &state)
{
    TBenchClock clock;
    IClock *previous = SetClock(&clock);
    TFakeConverter converter;
    TFakeConverter::TMeter meter;
    meter.Primary = 5;
    meter.Id = 0x12345678;
    meter.Records = {Hex("04 13 39 30 00 00")};
    converter.Meters = {meter};
    size_t found = 0;
    // One engine for every run: its counters and the converter's stay in step.
    TMBusScanDecode engine;
    engine.Converter_Port = converter.Port();
    engine.Local_Address = QStringLiteral("127.0.0.1");
    engine.Hand_Back = [](std::function<void()> fn) { fn(); };
    for (auto _ : state) {
        Clear_Slave_List(engine.List_Slave_MBus);
        clock.Settle = [&] { Wait_Settled(converter, engine); };
        engine.Start_Scan(TScanType::saPrimaryAddress, TSelectHard::shEthernet, QStringLiteral("127.0.0.1"), 2400, 1,
                          false, false, 3, false, 0, false, nullptr);
        while (engine.InScan()) {
            engine.Scan_Step();
            clock.Sleep(40);
        }
        found = engine.List_Slave_MBus.size();
        clock.Settle = nullptr;
    }
    SetClock(previous);
    if (found != 1)
        state.SkipWithError("the meter was not found");
}
BENCHMARK(BM_PrimaryScan251Addresses)->Unit(benchmark::kMillisecond);

} // namespace
