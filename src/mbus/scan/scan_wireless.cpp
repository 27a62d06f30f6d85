// The wireless scan: converter configuration mode, radio-module set-up,
// listening and key registration.
#include "mbus/scan/scan_decode.h"

#include "platform/services/clock_service.h"

namespace {

// The carriage return is part of the reply, because Expect compares the whole answer.
const QByteArray kOk("OK\r");

// Telit set-up, one command per send state 100, 102, ... 132. Rows marked
// SkipForN are left out in modes N1 and N2.
struct TTelitRow
{
    // Even numbers only: the odd number after each one is the state that waits for its reply.
    int State;
    const char *Text;   // "%1" stands for the value
    int Value;          // -1 mode code, -2 channel, else the text is complete
    bool SkipForN;
};

// Rows must stay in ascending order of State, because Telit_Next takes the first row above the
// given state.
const TTelitRow kTelitSetup[] = {
    {100, "+++", 0, false},         {102, "ATR\r", 0, false},
    {104, "ATS400=%1\r", -1, false}, {106, "ATS401=0\r", 0, false},
    {108, "ATS402=191\r", 0, false}, {110, "ATS420=%1\r", -2, false},
    {112, "ATS421=0\r", 0, true},   {114, "ATS422=3\r", 0, false},
    {116, "ATS430=5\r", 0, false},  {118, "ATS431=5\r", 0, false},
    {120, "ATS440=0\r", 0, false},  {122, "ATS441=0\r", 0, false},
    {124, "ATS442=0\r", 0, true},   {126, "ATS452=0\r", 0, false},
    {128, "ATS453=0\r", 0, false},  {130, "ATS454=0\r", 0, true},
    {132, "ATO\r", 0, false},
};

} // namespace

// Fills the placeholder from the current mode or channel at the moment of sending. A state without
// a row gives an empty array.
QByteArray TMBusScanDecode::Telit_Command(int state) const
{
    for (const TTelitRow &r : kTelitSetup)
        if (r.State == state) {
            QString t = QString::fromLatin1(r.Text);
            if (r.Value == -1)
                t = t.arg(FwMBusMode);
            else if (r.Value == -2)
                t = t.arg(FwMBusRadioChannel);
            return t.toLatin1();
        }
    return QByteArray();
}

// Finds the send state that follows a finished one. After 110 it gives 112, or 114 when Skip_For_N
// holds, since row 112 is marked to be left out. Past the last row it gives 134, the listening
// state.
int TMBusScanDecode::Telit_Next(int state) const
{
    for (const TTelitRow &r : kTelitSetup) {
        if (r.State <= state)
            continue;
        if (r.SkipForN && Skip_For_N())
            continue;
        return r.State;
    }
    return 134;
}

void TMBusScanDecode::Send_Text(const QByteArray &text, int timeout)
{
    // A negative timeout means the default of 1000; FAdd_TimeOut is added in either case. The
    // limit is set before the command goes out, so it already applies to that command's reply.
    FTimeOut_Calc = uint32_t(FAdd_TimeOut + (timeout < 0 ? 1000 : timeout));
    Send_Command(text, FPort_Wireless);
}

// An expected reply: a match leads on, anything else or a time-out ends the
// scan with Result 2.
void TMBusScanDecode::Expect(const QByteArray &reply, int next)
{
    QByteArray answer;
    // Nothing here blocks. With neither an answer nor a time-out, FStep stays as it is and the
    // next call looks again.
    if (Take_Answer(answer)) {
        if (answer == reply) {
            FStep = next;
        } else {
            FResult = 2;
            FStep = 500;
        }
    } else if (Answer_Timeout()) {
        FResult = 2;
        FStep = 500;
    }
}

void TMBusScanDecode::Expect_Prompt(bool exact, int next)
{
    QByteArray answer;
    if (Take_Answer(answer)) {
        // The exact form wants the prompt alone; the loose form also accepts further bytes after
        // it.
        const bool ok = exact ? answer == QByteArray(">") : answer.startsWith('>');
        if (ok) {
            FStep = next;
        } else {
            FResult = 2;
            FStep = 500;
        }
    } else if (Answer_Timeout()) {
        FResult = 2;
        FStep = 500;
    }
}

// Used where a reply is optional: whatever arrives, or silence until the time-out, leads on, and
// FResult is not touched.
void TMBusScanDecode::Expect_Any(int next)
{
    QByteArray answer;
    if (Take_Answer(answer) || Answer_Timeout())
        FStep = next;
}

// Starts registering a key for the slave at Index and returns 1, or returns 0 when nothing was
// started. It only stores the data and moves FStep; the sending is done by later calls of
// Scan_Decode_Wireless. The locks are taken in the order FKeyLock, then FResultsLock.
int TMBusScanDecode::Insert_Wireless_Key(int Index, const std::array<uint8_t, 16> &Key)
{
    std::lock_guard<std::mutex> keyLock(FKeyLock);
    FWireless_Key = Key;
    const int step = FStep;
    // Registration can begin only from the two listening states. In any other state a command
    // sequence is under way, and changing FStep would cut into it.
    const bool listening = FInScan && (step == 134 || step == 320);
    std::lock_guard<std::mutex> lock(FResultsLock);
    if (Index < 0 || Index >= int(List_Slave_wMBus.size()))
        return 0;
    TSlave_wMBus &slave = *List_Slave_wMBus[size_t(Index)];
    // A position of the RadioCrafts key table is handed out only to a key that
    // is registered now, so refused keys do not fill the table.
    if (!listening)
        return 0;
    // A slave keeps the position it was first given, so registering a new key for it reuses the
    // same table entry. Positions run from 1 to 64, and a value below 1 means none yet.
    if (FRadioModule == TRadioModule::rmRadioCrafts && slave.RadioCrafts_Ind_Tab_Decript < 1) {
        if (FIndex_RadioCrafts_Position_Used > 64)
            return 0;
        slave.RadioCrafts_Ind_Tab_Decript = FIndex_RadioCrafts_Position_Used++;
    }
    FWireless_Key_Index = Index;
    slave.Enable_Key = true;
    slave.Key = FWireless_Key;
    // The listening state tells the module: 134 leads to the Telit sequence at 200, 320 to the
    // RadioCrafts one at 400.
    FStep = step == 134 ? 200 : 400;
    return 1;
}

// Advances the scan by at most one step per call and returns without waiting, so it has to be
// called repeatedly. FStep holds the place between calls: a send state issues a command and moves
// to the state that checks the reply. Failures set FResult to 2 and go to 500, where closing
// starts.
void TMBusScanDecode::Scan_Decode_Wireless()
{
    using namespace ConverterText;
    if (FAbortScan || FStopScan) {
        // Steps from 500 on are left alone, so a stop request during closing does not start the
        // closing again.
        if (FStep < 500)
            FStep = 500;
    }
    // With serial hardware the set-up and listening steps do nothing, but the closing steps still
    // run.
    if (FSelectHardware == TSelectHard::shSerial && FStep < 500)
        return;

    // The step as it was on entry. Later code compares it with FStep to see whether a reply has
    // just moved the scan on.
    const int step = FStep;
    // The slave whose key is being registered.
    auto key_slave = [this](auto &&use) {
        // The index is checked and the slave used under one lock, so the list cannot change in
        // between. The callback should only copy data out, and the sending happens after the lock
        // is released.
        std::lock_guard<std::mutex> lock(FResultsLock);
        if (FWireless_Key_Index >= 0 && FWireless_Key_Index < int(List_Slave_wMBus.size()))
            use(*List_Slave_wMBus[size_t(FWireless_Key_Index)]);
    };
    auto send_bytes = [this](const QByteArray &b, int timeout = -1) { Send_Text(b, timeout); };
    auto position_byte = [&] {
        uint8_t p = 0;
        key_slave([&p](TSlave_wMBus &s) { p = uint8_t(s.RadioCrafts_Ind_Tab_Decript); });
        return QByteArray(1, char(p));
    };

    switch (step) {
    case 0:
        FWireless_Receive_Message = false;
        FResult = 1;
        Send_Text(Enable_Configuration);
        FStep = 1;
        return;
    case 1:
        Expect(Configuration_Enabled, 2);
        return;
    case 2:
        FResult = 1;
        Send_Text(Type_Radio_Module);
        FStep = 3;
        return;
    case 3: {
        QByteArray answer;
        if (Take_Answer(answer)) {
            // The module's answer selects the branch: 100 for Telit, 300 for RadioCrafts. An
            // unknown type ends the scan with Result 2.
            if (answer == Telit) {
                FRadioModule = TRadioModule::rmTelit;
                FStep = 100;
            } else if (answer == RadioCrafts) {
                FRadioModule = TRadioModule::rmRadioCrafts;
                FStep = 300;
            } else {
                FResult = 2;
                FStep = 500;
            }
        } else if (Answer_Timeout()) {
            FResult = 2;
            FStep = 500;
        }
        return;
    }
    // These states are left only from outside the switch: by Insert_Wireless_Key, or by an abort
    // or stop request.
    case 134:
    case 320:
        return; // listening: the listener thread decodes the telegrams

    // Telit key registration.
    case 200:
        // Reception goes off before the command, so that the module's reply is taken as an answer
        // and not as a telegram.
        FWireless_Receive_Message = false;
        Send_Text("+++");
        FStep = 201;
        return;
    case 218: {
        const int i = FIndex_Key_Send;
        // One register per key byte, written in decimal: byte 0 goes to ATS470 and byte 15 to
        // ATS485.
        Send_Text(QStringLiteral("ATS%1=%2\r").arg(470 + i).arg(FWireless_Key[size_t(i)]).toLatin1());
        FStep = 219;
        return;
    }
    case 219: {
        QByteArray answer;
        if (Take_Answer(answer)) {
            if (answer != kOk) {
                FResult = 2;
                FStep = 500;
            } else {
                ++FIndex_Key_Send;
                // The index is raised first, so after byte 15 it is 16 and the sequence moves on;
                // until then it returns to 218 for the next byte.
                FStep = FIndex_Key_Send > 15 ? 220 : 218;
            }
        } else if (Answer_Timeout()) {
            FResult = 2;
            FStep = 500;
        }
        return;
    }
    case 220:
        Send_Text("ATS460=5\r");
        FStep = 221;
        return;
    case 221:
        // Joins the set-up again at its last row: 132 sends ATO, and the OK awaited in 133 brings
        // back listening with reception on.
        Expect(kOk, 132);
        if (FStep == 132)
            FIndex_Key_Send = 0;
        return;

    // RadioCrafts set-up and key-table clearing.
    case 300:
        // Built by count, because a zero byte given as a plain C string would be an empty command.
        send_bytes(QByteArray(1, '\0'));
        // The table is cleared in the steps that follow, so positions are handed out from 1 again.
        FIndex_RadioCrafts_Position_Used = 1;
        FStep = 301;
        return;
    case 301: Expect_Prompt(true, 302); return;
    case 302: send_bytes("0"); FStep = 303; return;
    case 303: {
        QByteArray answer;
        if (Take_Answer(answer)) {
            // The reply must be 256 bytes followed by the prompt, 257 in all.
            if (answer.size() == 257 && answer.endsWith('>')) {
                FStep = 304;
            } else {
                FResult = 2;
                FStep = 500;
            }
        } else if (Answer_Timeout()) {
            FResult = 2;
            FStep = 500;
        }
        return;
    }
    case 304: send_bytes("M"); FStep = 305; return;
    case 305: Expect_Prompt(true, 306); return;
    case 306: {
        // Modes 5, 11, 15 and 17 have a byte of their own, and any other mode gets 0x03. With mode
        // 11, for example, the block starts 0x03, 0x0A.
        const uint8_t m = FwMBusMode == 5 ? 0x01 : FwMBusMode == 11 ? 0x0A : FwMBusMode == 15 ? 0x11
                          : FwMBusMode == 17 ? 0x10 : 0x03;
        const uint8_t pairs[16] = {0x03, m, 0x04, 0x00, 0x05, 0x01, 0x12, 0x01,
                                   0x16, 0x17, 0x3A, 0x01, 0x3D, 0x02, 0x37, 0x01};
        send_bytes(QByteArray(reinterpret_cast<const char *>(pairs), 16), 500);
        FStep = 307;
        return;
    }
    case 307: Expect_Any(308); return;
    case 308: send_bytes(QByteArray(1, char(0xFF))); FStep = 309; return;
    case 309:
        Expect_Prompt(true, 310);
        // The index is reset only when the prompt has really come, not on each call that is still
        // waiting.
        if (FStep == 310)
            FIndex_RadioCrafts_Erase_Position = 0;
        return;
    case 310:
        // Head of the clearing loop, which runs through 317 and returns here once for each table
        // position.
        if (FIndex_RadioCrafts_Erase_Position > 62) {
            FStep = 318;
            return;
        }
        send_bytes("B");
        FStep = 311;
        return;
    case 311: Expect_Prompt(true, 313); return;
    case 313:
        if (FIndex_RadioCrafts_Erase_Position > 63) {
            FStep = 318;
            return;
        }
        // Raised before it is sent, so the first position cleared is 1, matching the numbering
        // used for keys.
        ++FIndex_RadioCrafts_Erase_Position;
        FStep = 314;
        return;
    case 314:
        // The short timeout keeps the loop quick, since 315 goes on even when no reply comes.
        send_bytes(QByteArray(1, char(FIndex_RadioCrafts_Erase_Position)), 100);
        FStep = 315;
        return;
    case 315: Expect_Any(316); return;
    // Eight zero bytes, the same length as the address block written in 406.
    case 316: send_bytes(QByteArray(8, '\0')); FStep = 317; return;
    case 317: Expect_Prompt(false, 310); return;
    case 318: send_bytes("X"); FStep = 319; return;
    // No reply to the "X" is awaited: the next call switches reception on and starts listening.
    // Key registration ends through here as well, by way of 318.
    case 319:
        FWireless_Receive_Message = true;
        FStep = 320;
        return;

    // RadioCrafts key registration.
    case 400:
        FWireless_Receive_Message = false;
        send_bytes(QByteArray(1, '\0'));
        FStep = 401;
        return;
    case 401: Expect_Prompt(true, 402); return;
    // Three rounds follow, each a letter, the slave's table position and then data: "B" with the
    // address, "K" with the key, "A" with two closing bytes.
    case 402: send_bytes("B"); FStep = 403; return;
    case 403: Expect_Prompt(true, 404); return;
    case 404: send_bytes(position_byte(), 100); FStep = 405; return;
    case 405: Expect_Any(406); return;
    case 406: {
        QByteArray address;
        key_slave([&address](TSlave_wMBus &s) {
            const uint32_t id = uint32_t(s.ALA_Address);
            // Eight bytes, low byte first within each number. An address of 0x12345678 goes out as
            // 78 56 34 12, followed by two manufacturer bytes, the version and the device type.
            address.append(char(id)).append(char(id >> 8)).append(char(id >> 16)).append(char(id >> 24));
            address.append(char(s.ALA_Manufacturer & 0xFF)).append(char(s.ALA_Manufacturer >> 8));
            address.append(char(s.ALA_Version)).append(char(s.ALA_DeviceType));
        });
        send_bytes(address);
        FStep = 407;
        return;
    }
    case 407: Expect_Prompt(false, 408); return;
    case 408: send_bytes("K"); FStep = 409; return;
    case 409: Expect_Prompt(true, 410); return;
    case 410: send_bytes(position_byte(), 100); FStep = 411; return;
    case 411: Expect_Any(412); return;
    case 412: {
        QByteArray key;
        // The key is read from the slave under the lock, whereas the Telit branch sends it from
        // FWireless_Key.
        key_slave([&key](TSlave_wMBus &s) { key = QByteArray(reinterpret_cast<const char *>(s.Key.data()), 16); });
        send_bytes(key);
        FStep = 413;
        return;
    }
    case 413: Expect_Prompt(false, 414); return;
    case 414: send_bytes("A"); FStep = 415; return;
    case 415: Expect_Prompt(true, 416); return;
    case 416: send_bytes(position_byte(), 100); FStep = 417; return;
    case 417: Expect_Any(418); return;
    // The length is given explicitly, because the leading zero byte would otherwise end the string
    // at once.
    case 418: send_bytes(QByteArray("\x00\x40", 2)); FStep = 419; return;
    case 419: Expect_Prompt(true, 318); return;

    // Closing. Reception is switched off first, so that the converter's reply
    // is taken as the answer rather than as a telegram.
    case 500:
        FWireless_Receive_Message = false;
        FCount_Disable_Analyzer = 0;
        // Both requests are used up here; left set, they would send a newly started scan straight
        // back to 500.
        FAbortScan = false;
        FStopScan = false;
        FStep = 501;
        return;
    case 501:
        // The disable command is sent at most three times, with the counter at 0, 1 and 2; after
        // that the scan closes anyway. Serial hardware skips it.
        if (FSelectHardware == TSelectHard::shSerial || FCount_Disable_Analyzer > 2) {
            FStep = 503;
            return;
        }
        ++FCount_Disable_Analyzer;
        Send_Text(Disable_Configuration);
        FStep = 502;
        return;
    case 502: {
        QByteArray answer;
        // A wrong reply or a time-out only leads to another try. FResult is left alone, so trouble
        // in closing does not change the outcome of the scan.
        if (Take_Answer(answer))
            FStep = answer == Configuration_Disabled ? 503 : 501;
        else if (Answer_Timeout())
            FStep = 501;
        return;
    }
    case 503:
        Close_Scan(false);
        return;
    default:
        break;
    }

    // Telit set-up (100..133) and the register writes of the key (201..217):
    // even states send, odd states expect "OK\r".
    if (step >= 100 && step <= 133) {
        if (step % 2 == 0) {
            Send_Text(Telit_Command(step));
            FStep = step + 1;
        } else if (step == 133) {
            // The last OK, the reply to ATO, leads to listening, and reception is switched on only
            // once it has arrived.
            Expect(kOk, 134);
            if (FStep == 134)
                FWireless_Receive_Message = true;
        } else {
            // The state before this one is the one that sent the command, so 111 asks for the
            // successor of 110.
            Expect(kOk, Telit_Next(step - 1));
        }
        return;
    }
    if (step >= 201 && step <= 217) {
        if (step % 2 == 1) {
            Expect(kOk, step + 1);
            // True only on the call in which the last register write was confirmed, so the key
            // bytes start from 0.
            if (step == 217 && FStep == 218)
                FIndex_Key_Send = 0;
            return;
        }
        int value = 0;
        key_slave([&](TSlave_wMBus &s) {
            switch (step) {
            // The same eight bytes as the RadioCrafts address block, but with the manufacturer
            // first and one byte per register.
            case 202: value = s.ALA_Manufacturer & 0xFF; break;
            case 204: value = s.ALA_Manufacturer >> 8; break;
            case 206: value = int(uint32_t(s.ALA_Address) & 0xFF); break;
            case 208: value = int((uint32_t(s.ALA_Address) >> 8) & 0xFF); break;
            case 210: value = int((uint32_t(s.ALA_Address) >> 16) & 0xFF); break;
            case 212: value = int((uint32_t(s.ALA_Address) >> 24) & 0xFF); break;
            case 214: value = s.ALA_Version; break;
            case 216: value = s.ALA_DeviceType; break;
            default: break;
            }
        });
        // Each even step has its own register: 202 gives ATS461, 204 gives ATS462, and 216 gives
        // ATS468.
        Send_Text(QStringLiteral("ATS%1=%2\r").arg(461 + (step - 202) / 2).arg(value).toLatin1());
        FStep = step + 1;
    }
}
