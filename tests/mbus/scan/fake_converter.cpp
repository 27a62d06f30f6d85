/*
 * Plays the far end of a scan over UDP. Handle() records each datagram, lets Answer() pick the
 * reply under FLock, and sends it once the lock is free. Answer() tries text commands first, then
 * hands link frames to TFakeWiredBus, and takes the rest as radio module input. The bus keeps its
 * selection and frame position between calls, so the order of frames matters. Wait_Settled()
 * compares both sides' counters.
 */
#include "fake_converter.h"

#include "mbus/scan/scan_decode.h"
#include "mbus/scan/wired_frame.h"

#include <chrono>
#include <thread>

TFakeConverter::TFakeConverter(const QString &address, quint16 port) : FAddress(address)
{
    FEndpoint = Udp().CreateEndpoint(4096);
    // Set before Open(), so that the first datagram already finds its handler.
    FEndpoint->SetReceiver([this](const QByteArray &d, const QString &host, quint16 p) { Handle(d, host, p); });
    FEndpoint->Open(address, port);
}

TFakeConverter::~TFakeConverter()
{
    // FReceived and FBus are declared after FEndpoint and so are destroyed before it; closing here
    // comes while what Handle() uses still exists.
    FEndpoint->Close();
}

quint16 TFakeConverter::Port() const
{
    return FEndpoint->LocalPort();
}

// Builds 68 L L 68, then L body bytes, their sum modulo 256, and 16. L is one byte, so the body
// must not exceed 255. Without Application_Data, 15 bytes precede the records: 10 record bytes
// give L = 25 (0x19).
QByteArray TFakeWiredBus::Frame(const TFakeMeter &m, size_t i)
{
    QByteArray f;
    f.append(char(0x08)).append(char(m.Primary));
    if (!m.Application_Data.isEmpty()) {
        f.append(m.Application_Data);
    } else {
        f.append(char(0x72));
        // Lowest byte first: Id 0x12345678 goes out as 78 56 34 12.
        for (int k = 0; k < 4; ++k)
            f.append(char((m.Id >> (8 * k)) & 0xFF));
        f.append(char(m.Manufacturer & 0xFF)).append(char(m.Manufacturer >> 8));
        f.append(char(m.Version)).append(char(m.Medium)).append(char(0x2A + i)).append('\0').append('\0').append('\0');
        f.append(m.Records.at(i));
    }
    uint8_t cs = 0;
    for (char c : f)
        cs = uint8_t(cs + uint8_t(c));
    QByteArray frame;
    frame.append(char(0x68)).append(char(f.size())).append(char(f.size())).append(char(0x68));
    frame.append(f).append(char(cs)).append(char(0x16));
    return frame;
}

std::vector<QByteArray> TFakeConverter::Received() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FReceived;
}

int TFakeConverter::Count(const QByteArray &datagram) const
{
    std::lock_guard<std::mutex> lock(FLock);
    int n = 0;
    for (const QByteArray &d : FReceived)
        n += d == datagram ? 1 : 0;
    return n;
}

int TFakeConverter::Selections() const
{
    std::lock_guard<std::mutex> lock(FLock);
    int n = 0;
    for (const QByteArray &d : FReceived)
        n += d.size() == 17 && d.startsWith(QByteArray("\x68\x0B\x0B\x68", 4)) && uint8_t(d[6]) == 0x52 ? 1 : 0;
    return n;
}

void TFakeConverter::Inject(const QByteArray &datagram)
{
    Reply(datagram);
}

// Locks FLock, which is not recursive, so the caller must not hold it. Injected telegrams count as
// replies too, so Wait_Settled() also waits for them.
void TFakeConverter::Reply(const QByteArray &d)
{
    QString host;
    quint16 port;
    {
        std::lock_guard<std::mutex> lock(FLock);
        host = FPeerHost;
        port = FPeerPort;
    }
    ++FRepliedCount;
    FEndpoint->SendTo(host, port, d);
}

void TFakeConverter::Handle(const QByteArray &d, const QString &host, quint16 port)
{
    QByteArray answer;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FReceived.push_back(d);
        FPeerHost = host;
        FPeerPort = port;
        if (!Silent.Locked())
            answer = Answer(d);
    }
    // Counted before the reply leaves, so a waiter never sees the request
    // without the reply it caused.
    if (!answer.isEmpty())
        Reply(answer);
    ++FReceivedCount;
}

bool TFakeWiredBus::Is_Link_Frame(const QByteArray &d)
{
    const auto *b = reinterpret_cast<const uint8_t *>(d.constData());
    const int n = int(d.size());
    // The size is tested first, so the indexed bytes exist. A long frame is its length byte plus
    // 6: 3 + 6 = 9, 11 + 6 = 17.
    return (n == 5 && b[0] == 0x10 && b[4] == 0x16) || (n == 9 && b[0] == 0x68 && b[1] == 0x03 && b[6] == 0x50)
           || (n == 17 && b[0] == 0x68 && b[1] == 0x0B && b[6] == 0x52);
}

QByteArray TFakeWiredBus::Answer(std::vector<TFakeMeter> &meters, const QByteArray &d)
{
    const auto *b = reinterpret_cast<const uint8_t *>(d.constData());
    const int n = int(d.size());
    auto meter_at = [&meters](int a) -> TFakeMeter * {
        for (TFakeMeter &m : meters)
            if (m.Primary == a)
                return &m;
        return nullptr;
    };
    if (n == 5 && b[0] == 0x10 && b[4] == 0x16) {
        const int c = b[1], a = b[2];
        if (c == 0x40) {
            if (a == 0xFD) {
                // FSelected is a position in meters, -1 for none. FD stands for the selected
                // meter, so this reset is acknowledged only while there is one.
                const bool any = FSelected >= 0;
                FSelected = -1;
                return any ? QByteArray(1, char(0xE5)) : QByteArray();
            }
            return meter_at(a) ? QByteArray(1, char(0xE5)) : QByteArray();
        }
        if (c == 0x7B || c == 0x5B) {
            TFakeMeter *m = a == 0xFD ? (FSelected >= 0 ? &meters[size_t(FSelected)] : nullptr) : meter_at(a);
            // A new address starts at frame 0; further requests to it step on, 7B and 5B alike.
            // With two record areas the third request gets silence.
            if (a != FLastAddress) {
                FLastAddress = a;
                FFrameIndex = 0;
            }
            // Records.size() limits the answers even when Application_Data supplies their content,
            // so such a meter needs entries in Records as well.
            if (m == nullptr || FFrameIndex >= m->Records.size())
                return QByteArray();
            return Frame(*m, FFrameIndex++);
        }
        return QByteArray();
    }
    if (n == 9 && b[0] == 0x68 && b[1] == 0x03 && b[6] == 0x50)
        return meter_at(b[5]) ? QByteArray(1, char(0xE5)) : QByteArray();
    if (n == 17 && b[0] == 0x68 && b[1] == 0x0B && b[6] == 0x52) {
        // No address byte equals -1, so the next request starts at frame 0 even if FD was also the
        // last address.
        FLastAddress = -1;
        int matches = 0, which = -1;
        for (size_t i = 0; i < meters.size(); ++i) {
            bool match = true;
            for (int k = 0; k < 4 && match; ++k) {
                const uint8_t mask = b[7 + k], id = uint8_t(meters[i].Id >> (8 * k));
                for (int shift : {0, 4}) {
                    // F matches any digit: mask byte F8 fits id byte 78, as the low digits are
                    // equal and the high one is open.
                    const int nib = (mask >> shift) & 0x0F;
                    if (nib != 0x0F && nib != ((id >> shift) & 0x0F))
                        match = false;
                }
            }
            if (match) {
                ++matches;
                which = int(i);
            }
        }
        if (matches == 0)
            return No_Slave_Answer ? ::No_Slave_Answer() : QByteArray();
        if (matches == 1) {
            FSelected = which;
            return QByteArray(1, char(0xE5));
        }
        return QByteArray("\xE5\xE5", 2); // several meters at once
    }

    return QByteArray();
}

// Handle() already holds FLock, hence Locked() for the settings: Get() would lock the same mutex
// again. An empty result means silence.
QByteArray TFakeConverter::Answer(const QByteArray &d)
{
    using namespace ConverterText;
    if (d == Enable_Analyzer)
        return Analyzer_Enabled;
    if (d.startsWith("Brenlo_S_M:"))
        return Serial_Done;
    if (d == Disable_Analyzer)
        return Answer_Disable.Locked() ? Analyzer_Disabled : QByteArray();
    if (d == Enable_Configuration)
        return Configuration_Enabled;
    if (d == Disable_Configuration)
        return Answer_Disable.Locked() ? Configuration_Disabled : QByteArray();
    if (d == Type_Radio_Module)
        return Radio.Locked() == TRadio::Telit ? Telit : RadioCrafts;

    if (TFakeWiredBus::Is_Link_Frame(d))
        return FBus.Answer(Meters.Locked(), d);
    const auto *b = reinterpret_cast<const uint8_t *>(d.constData());
    const int n = int(d.size());

    // Radio modules.
    if (Radio.Locked() == TRadio::Telit)
        return d.startsWith("AT") || d == "+++" ? QByteArray("OK\r") : QByteArray();
    if (n == 1) {
        switch (b[0]) {
        case 0x00: case 'B': case 'K': case 'A': case 0xFF:
            FAfterM = false;
            return ">";
        case 'M':
            FAfterM = true;
            return ">";
        case '0':
            return QByteArray(256, 'x') + '>';
        default:
            return QByteArray(); // position bytes and 'X'
        }
    }
    // Must precede the size test below, which would answer these 16 bytes with a prompt. The flag
    // is used up here, so another 16 bytes without a new 'M' do get one.
    if (n == 16 && FAfterM) {
        FAfterM = false;
        return QByteArray(); // memory pairs: no prompt
    }
    if (n == 8 || n == 16 || n == 2)
        return ">";
    return QByteArray();
}

template <>
bool Wait_Settled<TMBusScanDecode>(const TFakeConverter &c, const TMBusScanDecode &e, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        // Requests are compared first: once they have caught up, their replies are already in
        // Replied_Count(), so the second test cannot pass too early.
        if (c.Received_Count() >= e.Sent_Count() && e.Received_Count() >= c.Replied_Count())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return false;
}
