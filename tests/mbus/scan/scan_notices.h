#pragma once
// What a scan reports through its callback (kind, value, found, scan kind),
// recorded from whichever thread runs the scan, for the engine tests.
#include "mbus/scan/scan_decode.h"
#include "platform/rtl/formatsettings.h"

#include <mutex>
#include <ostream>
#include <vector>

struct TNotice
{
    int Kind, Value, Found, ScanKind;
    bool operator==(const TNotice &o) const
    {
        return Kind == o.Kind && Value == o.Value && Found == o.Found && ScanKind == o.ScanKind;
    }
};

inline std::ostream &operator<<(std::ostream &os, const TNotice &n)
{
    return os << "(" << n.Kind << "," << std::hex << n.Value << std::dec << "," << n.Found << "," << n.ScanKind << ")";
}

class TNoticeRecorder
{
public:
    TUpdateSlaveList Recorder()
    {
        return [this](int k, int v, int f, int s) {
            std::lock_guard<std::mutex> lock(FNoticeLock);
            Notices.push_back({k, v, f, s});
        };
    }

    std::vector<TNotice> Notices_Copy()
    {
        std::lock_guard<std::mutex> lock(FNoticeLock);
        return Notices;
    }

    std::mutex FNoticeLock;
    std::vector<TNotice> Notices;
};

// Values written with a dot, whatever the machine's locale.
inline TFormatSettings Dot_Settings()
{
    TFormatSettings s = TFormatSettings::Invariant();
    s.DecimalSeparator = u'.';
    return s;
}
