// The header's binary record: the header fields, the column part (count,
// one record per column, the position map, the default width) and the
// conversions of older versions. Counts and lengths the rest of the stream
// cannot hold are refused before anything is allocated.

#include "controls/tree/header/tree_header.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/int_math.h"
#include "platform/rtl/streams.h"

#include <algorithm>

namespace {

// Shifting out the lowest byte first fixes the byte order of the record, whatever the host's own
// order is. ReadInt puts the bytes together the same way.
void WriteInt(TStream &s, int32_t v)
{
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    s.WriteBuffer(b, 4);
}

int32_t ReadInt(TStream &s)
{
    uint8_t b[4];
    s.ReadBuffer(b, 4);
    // Each byte is widened to uint32_t before the shift, so a top byte of 0x80 or more never
    // shifts into the sign bit of an int.
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

[[noreturn]] void ReadError()
{
    throw EFileError(QStringLiteral("Stream read error"));
}

// The length counts UTF-16 units, not bytes, and each unit follows with its low byte first: "Ab"
// becomes the integer 2 and then the bytes 41 00 62 00.
void WriteString(TStream &s, const QString &text)
{
    WriteInt(s, int32_t(text.size()));
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    s.WriteBuffer(bytes);
}

QString ReadString(TStream &s)
{
    const int32_t length = ReadInt(s);
    // A length the stream cannot hold is a lie: refuse before allocating.
    if (length < 0 || int64_t(length) * 2 > s.Size() - s.Position())
        ReadError();
    QByteArray bytes(length * 2, Qt::Uninitialized);
    s.ReadBuffer(bytes.data(), bytes.size());
    QString text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        text[i] = QChar(ushort(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
    return text;
}

// `count` is the number of values in the type, so ordinals 0 to count - 1 pass: a stored 3 for a
// two-value type gives ordinal 0. It relies on enumerators numbered from zero without gaps.
template <class E>
E ReadEnum(TStream &s, int count)
{
    const int32_t v = ReadInt(s);
    // An ordinal outside the type is not a value of it; take the first one.
    return E(v >= 0 && v < count ? v : 0);
}

} // namespace

// The order of these writes is the format, and LoadFromStream reads in the same order. New fields
// belong at the end, behind a higher version.
void TNodeTreeColumn::SaveToStream(TStream &s) const
{
    WriteString(s, GetText());
    WriteString(s, FHint);
    WriteInt(s, FWidth);
    WriteInt(s, FMinWidth);
    WriteInt(s, FMaxWidth);
    WriteInt(s, int32_t(FStyle));
    WriteInt(s, FImageIndex);
    WriteInt(s, int32_t(FLayout));
    WriteInt(s, FMargin);
    WriteInt(s, FSpacing);
    WriteInt(s, int32_t(FBiDiMode));
    WriteInt(s, FOptions.Bits());
    WriteInt(s, int32_t(FTag));
    WriteInt(s, int32_t(FAlignment));
    WriteInt(s, int32_t(FColor));
    // Written only when the option is set. The reader learns from the option bits, which come
    // earlier in the record, whether this integer follows.
    if (FOptions.Contains(coUseCaptionAlignment))
        WriteInt(s, int32_t(FCaptionAlignment));
}

// `version` is the one the header read for the whole record. Tag and alignment exist from 1,
// colour from 2 and caption alignment from 6; reading one too many would shift the rest of the
// stream.
void TNodeTreeColumn::LoadFromStream(TStream &s, int version)
{
    SetText(ReadString(s));
    FHint = ReadString(s);
    SetWidth(ReadInt(s));
    SetMinWidth(ReadInt(s));
    SetMaxWidth(ReadInt(s));
    SetStyle(ReadEnum<TNodeTreeColumnStyle>(s, 2));
    SetImageIndex(std::max(ReadInt(s), -1));
    SetLayout(ReadEnum<TTreeHeaderColumnLayout>(s, 4));
    SetMargin(ReadInt(s));
    SetSpacing(ReadInt(s));
    SetBiDiMode(ReadEnum<TBiDiMode>(s, 4));
    // Before version 2 the bits above the lowest four sat one place lower, so bits 4 to 6 move up
    // and bit 4 stays clear: 0x35 becomes 0x05 | 0x60 = 0x65. Version 2 keeps eight bits, later
    // ones sixteen.
    uint32_t options = uint32_t(ReadInt(s));
    if (version >= 3)
        options &= 0xFFFF;
    else if (version == 2)
        options &= 0xFF;
    else
        options = (options & 0x0F) | ((options & 0x70) << 1);
    SetOptions(TTreeColumnOptions::FromBits(uint16_t(options)));
    if (version >= 1) {
        FTag = ReadInt(s);
        SetAlignment(ReadEnum<TAlignment>(s, 3));
    }
    if (version >= 2)
        SetColor(TColor(ReadInt(s)));
    // The test uses the options set just above, so it must stay after SetOptions.
    if (version >= 6 && FOptions.Contains(coUseCaptionAlignment))
        SetCaptionAlignment(ReadEnum<TAlignment>(s, 3));
}

void TNodeTreeColumns::SaveToStream(TStream &s) const
{
    WriteInt(s, Count());
    if (Count() > 0) {
        for (int i = 0; i < Count(); ++i)
            Items(i)->SaveToStream(s);
        // The reader takes exactly one entry per column here, so the map must be as long as the
        // column list. Without columns the map is left out, but the default width still follows.
        for (int32_t v : FPositionToIndex)
            WriteInt(s, v);
    }
    WriteInt(s, FDefaultWidth);
}

void TNodeTreeColumns::LoadFromStream(TStream &s, int version)
{
    Clear();
    const int32_t count = ReadInt(s);
    // Every column record takes at least 14 integers and one map entry: a
    // count the rest of the stream cannot hold is refused before any column
    // is made.
    if (count < 0 || int64_t(count) * 60 > s.Size() - s.Position())
        ReadError();
    if (count > 0) {
        BeginUpdate();
        try {
            for (int32_t i = 0; i < count; ++i)
                Add()->LoadFromStream(s, version);
            // The entries go into a local vector first, so a read that throws halfway does not
            // leave FPositionToIndex partly overwritten.
            std::vector<int32_t> map(static_cast<size_t>(count));
            for (int32_t &v : map)
                v = ReadInt(s);
            // The values come from the stream unchecked, so the repair has to run before positions
            // and offsets are computed from them.
            FPositionToIndex = std::move(map);
            RepairPositionMap();
            RecalcPositionsAndOffsets(true);
        } catch (...) {
            // The update opened above is closed on the error path too, or the columns would stay
            // locked.
            EndUpdate();
            throw;
        }
        EndUpdate();
    }
    if (version > 4)
        FDefaultWidth = ReadInt(s);
}

void TTreeHeader::SaveToStream(TStream &s) const
{
    // A record without a version starts with its column count, which is never negative. The -1 in
    // front therefore tells the loader that a version number comes next.
    WriteInt(s, -1);
    WriteInt(s, 6);
    FColumns->SaveToStream(s);
    WriteInt(s, FAutoSizeIndex);
    WriteInt(s, int32_t(FBackgroundColor));
    WriteInt(s, FHeight);
    WriteInt(s, int32_t(FOptions.Bits()));
    WriteInt(s, int32_t(FStyle));
    WriteInt(s, int32_t(FFont.Color()));
    WriteInt(s, FFont.Height());
    // Unlike the column texts, the font name is stored as UTF-8, and its length counts bytes.
    const QByteArray name = FFont.Name().toUtf8();
    WriteInt(s, int32_t(name.size()));
    s.WriteBuffer(name);
    WriteInt(s, int32_t(FFont.Pitch()) & 0x7F);
    WriteInt(s, FFont.Style().Bits());
    WriteInt(s, FMainColumn);
    WriteInt(s, FSortColumn);
    WriteInt(s, int32_t(FSortDirection));
    WriteInt(s, FParentFont ? 1 : 0);
    WriteInt(s, FMaxHeight);
    WriteInt(s, FMinHeight);
    WriteInt(s, FDefaultHeight);
    WriteInt(s, FFixedAreaConstraints.FMaxHeightPercent);
    WriteInt(s, FFixedAreaConstraints.FMaxWidthPercent);
    WriteInt(s, FFixedAreaConstraints.FMinHeightPercent);
    WriteInt(s, FFixedAreaConstraints.FMinWidthPercent);
}

void TTreeHeader::LoadFromStream(TStream &s)
{
    FStates << hsLoading;
    const TTreeHeaderOptions saved = FOptions;
    // The setters called while the columns load see no header option set. The old set returns
    // before SetOptions, which then starts from it and not from the empty one.
    FOptions = {};
    // Tells the catch block whether FOptions is still the temporary empty set. After the restore
    // it must not be overwritten again.
    bool optionsRestored = false;
    try {
        // A first integer of 3 is a column count: the stream steps back four bytes so the columns
        // can read it again, and the version becomes -1. A first integer of -1 is followed by the
        // version.
        int version = ReadInt(s);
        if (version <= -1) {
            version = ReadInt(s);
        } else {
            s.Seek(-4, TSeekOrigin::soCurrent);
            version = -1;
        }
        FColumns->LoadFromStream(s, version);
        SetAutoSizeIndex(ReadInt(s));
        SetBackground(TColor(ReadInt(s)));
        SetHeight(ReadInt(s));
        FOptions = saved;
        optionsRestored = true;
        SetOptions(TTreeHeaderOptions::FromBits(uint32_t(ReadInt(s)) & 0x3FFFF));
        const int32_t style = ReadInt(s);
        SetStyle(TTreeHeaderStyle(style >= 0 && style <= 2 ? style : 0));
        // The font is built in a copy and assigned once complete, so a failed read leaves FFont as
        // it was.
        TFont font(FFont);
        font.SetColor(TColor(ReadInt(s)));
        // A font a thousand pixels high is no header font: larger values
        // from a damaged record are limited.
        font.SetHeight(std::clamp(ReadInt(s), -1000, 1000));
        const int32_t length = ReadInt(s);
        if (length < 0 || length > s.Size() - s.Position())
            throw EFileError(QStringLiteral("Stream read error"));
        QByteArray name(length, Qt::Uninitialized);
        s.ReadBuffer(name.data(), length);
        font.SetName(QString::fromUtf8(name));
        const int32_t pitch = ReadInt(s) & 0x7F;
        font.SetPitch(TFontPitch(pitch <= 2 ? pitch : 0));
        const uint32_t style2 = uint32_t(ReadInt(s));
        TFontStyles styles;
        // Only the four lowest bits are taken: a value of 5 sets the styles with ordinals 0 and 2.
        for (int b = 0; b < 4; ++b) {
            if (style2 & (1u << b))
                styles << TFontStyle(b);
        }
        font.SetStyle(styles);
        FFont.Assign(font);
        if (version >= 1) {
            SetMainColumn(ReadInt(s));
            SetSortColumn(ReadInt(s));
            const int32_t dir = ReadInt(s);
            SetSortDirection(dir == 1 ? TSortDirection::sdDescending : TSortDirection::sdAscending);
        }
        if (version >= 5) {
            SetParentFont(ReadInt(s) != 0);
            // The limits are stored as read and reconciled once all are in. Minimum 50, maximum 20
            // and default 10 end as 50, 50 and 50; fixing the maximum first also keeps the bounds
            // of the final clamp in order.
            FMaxHeight = ReadInt(s);
            FMinHeight = ReadInt(s);
            FDefaultHeight = ReadInt(s);
            // The percentages are limited before they narrow to uint8_t; otherwise 300 would wrap
            // to 44.
            FFixedAreaConstraints.FMaxHeightPercent = uint8_t(ClampPercent(ReadInt(s)));
            FFixedAreaConstraints.FMaxWidthPercent = uint8_t(ClampPercent(ReadInt(s)));
            FFixedAreaConstraints.FMinHeightPercent = uint8_t(ClampPercent(ReadInt(s)));
            FFixedAreaConstraints.FMinWidthPercent = uint8_t(ClampPercent(ReadInt(s)));
            // Limits that contradict each other are brought in line.
            FMinHeight = std::max(FMinHeight, 0);
            FMaxHeight = std::max(FMaxHeight, FMinHeight);
            FDefaultHeight = std::clamp(FDefaultHeight, FMinHeight, FMaxHeight);
        }
    } catch (...) {
        if (!optionsRestored)
            FOptions = saved;
        // The loading state ends before the resize notice, here as on the normal path, and only
        // then does the error travel on.
        FStates >> hsLoading;
        DoColumnResize(NoColumn);
        throw;
    }
    FStates >> hsLoading;
    // A record without sort fields keeps the old sort column, which may name
    // a column the record did not bring: indexes stay within the columns.
    FSortColumn = std::clamp(FSortColumn, NoColumn, FColumns->Count() - 1);
    ClampMainColumn();
    DoColumnResize(NoColumn);
}
