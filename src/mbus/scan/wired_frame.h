#pragma once

#include "mbus/scan/record_decoder.h"
#include "mbus/scan/scan_records.h"

#include <QByteArray>
#include <cstdint>

// Wired M-Bus link-layer frames: the requests the scan sends, the answers it
// recognises, and the decoding of a response frame (RSP_UD) into a slave.

QByteArray Frame_SND_NKE(uint8_t address);
QByteArray Frame_REQ_UD2(uint8_t c, uint8_t address);
QByteArray Frame_App_Reset(uint8_t c, uint8_t address);
// Secondary selection; digits[0] is the most significant digit, -1 a wildcard.
QByteArray Frame_Select(uint8_t c, const int digits[8]);

// The converter's answer when no meter answered a selection.
const QByteArray &No_Slave_Answer();

enum class TAnswerKind { Ack, NoSlave, LongFrame, Other };

// ACK is the single byte E5h; a long frame needs the start bytes, equal length
// bytes that match the datagram, the checksum, the stop byte and more than 21
// bytes in all.
TAnswerKind Classify_Answer(const uint8_t *data, int len);
bool Is_Valid_Long_Frame(const uint8_t *data, int len);

struct TWiredDecode
{
    int Index = -1;     // slave index in the list, -1 when the frame was refused
    int Complete = 1;   // 0 when a DIF 1Fh announced a further frame
};

// How the data of an answer are laid out, by its CI field: variable data
// records behind the 12-byte header (72h, 76h, and 7Ah, which is read the same
// way), the fixed data structure of older meters (73h, 77h), or anything else.
enum class TAnswerStructure { Variable, Fixed, Other };
TAnswerStructure Answer_Structure(uint8_t ci);

// The results tree's note for an answer whose data are not decoded.
const QString &Fixed_Structure_Note();
QString Undecoded_Structure_Note(uint8_t ci);

// Decodes a long frame that passed Is_Valid_Long_Frame. Index < 0 starts a new
// slave from the frame's header; otherwise the records join slave Index.
// Only variable data records are decoded: for any other structure the slave
// gets no variables and a note (`Answer_Note`) says why; a fixed-structure
// answer still gives the meter's identification number and status.
TWiredDecode Decode_Wired_Frame(TSlaveMBusList &list, TRecordDecoder &decoder, int Index,
                                const uint8_t *frame, int len);

// The identification number as the scan shows it: upper-case hex, at least two digits.
QString Secondary_Address_Text(uint32_t id);
