// M-Bus decoding and scanning figures: RSP_UD frames with ten records (plain
// numbers, and text, plain-text-unit and invalid-date records), a
// fixed-structure answer, mode-5 and mode-7 radio telegrams (decrypt +
// decode), and a primary scan of every address against the loopback fake
// converter with fake time.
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
#include "bench_source.h"

namespace mbus_decode_bench {

LW_BENCH_SOURCE(mbus_decode_bench)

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

// Ten records again, half of them on the text and date paths: a fabrication
// number and a model version in ASCII, two plain-text units (one scaled by a
// VIFE), an invalid date and time, and five ordinary records.
QByteArray Ten_Record_Text_Frame()
{
    const QByteArray records = Hex("0D 78 08 38 37 36 35 34 33 32 31 0D FD 0C 06 31 30 32 37 51 58 "
                                   "0C 7C 03 73 63 70 71 35 00 00 04 FC 03 48 52 25 75 1D 02 00 00 "
                                   "04 6D 9E 0E AF 29 04 13 39 30 00 00 02 5A 01 01 0C 06 00 25 00 00 "
                                   "02 5E 0B 01 01 FD 17 00");
    TFakeConverter::TMeter m;
    m.Primary = 5;
    m.Id = 0x12345678;
    m.Records = {records};
    return TFakeConverter::Frame(m, 0);
}

void BM_DecodeLongFrameTenTextRecords(benchmark::State &state)
{
    const QByteArray f = Ten_Record_Text_Frame();
    const auto *d = reinterpret_cast<const uint8_t *>(f.constData());
    TRecordDecoder decoder;
    TSlaveMBusList list;
    QString text;
    size_t vars = 0;
    for (auto _ : state) {
        const TWiredDecode r = Decode_Wired_Frame(list, decoder, -1, d, int(f.size()));
        vars = list[size_t(r.Index)]->List_Var.size();
        text = list[size_t(r.Index)]->List_Var[0]->ValueStr();
        list.clear();
    }
    if (vars != 10 || text != QLatin1String("12345678"))
        state.SkipWithError("the frame did not give its ten variables");
}
BENCHMARK(BM_DecodeLongFrameTenTextRecords);

// A fixed-structure answer: the header is read, the data are not.
void BM_DecodeFixedStructureFrame(benchmark::State &state)
{
    TFakeConverter::TMeter m;
    m.Primary = 9;
    m.Records = {QByteArray()};
    m.Application_Data = Hex("73 26 59 41 31 11 00 C9 08 21 43 00 00 00 00 00 00");
    const QByteArray f = TFakeConverter::Frame(m, 0);
    const auto *d = reinterpret_cast<const uint8_t *>(f.constData());
    TRecordDecoder decoder;
    TSlaveMBusList list;
    bool noted = false;
    for (auto _ : state) {
        const TWiredDecode r = Decode_Wired_Frame(list, decoder, -1, d, int(f.size()));
        noted = list[size_t(r.Index)]->List_Var.empty() && !list[size_t(r.Index)]->Answer_Note.isEmpty();
        list.clear();
    }
    if (!noted)
        state.SkipWithError("the answer was not noted as a fixed structure");
}
BENCHMARK(BM_DecodeFixedStructureFrame);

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

// Mode 7: the message key is derived (AES-CMAC) for every telegram.
void BM_DecryptDecodeMode7Telegram(benchmark::State &state)
{
    const QByteArray t = Hex("33 44 42 04 78 56 34 12 01 07 8C 20 11 90 0F 00 2C 25 01 02 03 04 AA AA AA AA AA AA "
                             "AA AA 7A 2A 00 10 07 00 94 BB 77 4F 1C AB 28 80 5C BC FA 01 1A BA 64 34 00 50");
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
BENCHMARK(BM_DecryptDecodeMode7Telegram);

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

} // namespace mbus_decode_bench
