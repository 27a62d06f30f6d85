#pragma once

// A figure and its peer measured in the same run. The machines these run on
// are shared, so an absolute time says little; the ratio to a peer measured
// minutes apart in the same process does. The peer's benchmark (registered
// first, so it runs first) records its time per iteration under a name; the
// figure's benchmark reports "x_peer": how many times less time it took than
// the median of the peer's repetitions (above 1: faster than the peer).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

// Wall time of the measured parts of a benchmark's loop (a lap per
// iteration, outside PauseTiming).
class TLapClock
{
public:
    class TLap
    {
    public:
        explicit TLap(TLapClock &clock) : FClock(clock), FStart(std::chrono::steady_clock::now()) {}
        ~TLap() { FClock.FSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count(); }

    private:
        TLapClock &FClock;
        std::chrono::steady_clock::time_point FStart;
    };
    double Seconds() const { return FSeconds; }

private:
    double FSeconds = 0;
};

inline std::map<std::string, std::vector<double>> &PeerTimes()
{
    static std::map<std::string, std::vector<double>> times;
    return times;
}

// The peer's side: its time per iteration of this repetition.
inline void RecordPeer(benchmark::State &state, const std::string &name, double seconds)
{
    if (state.iterations() > 0)
        PeerTimes()[name].push_back(seconds / double(state.iterations()));
}

// The figure's side: "x_peer" = the peer's median time / this time, per iteration.
inline void ReportAgainstPeer(benchmark::State &state, const std::string &name, double seconds)
{
    auto it = PeerTimes().find(name);
    if (it == PeerTimes().end() || it->second.empty() || state.iterations() == 0 || seconds <= 0)
        return;
    std::vector<double> t = it->second;
    std::nth_element(t.begin(), t.begin() + std::ptrdiff_t(t.size() / 2), t.end());
    const double peer = t[t.size() / 2];
    state.counters["x_peer"] = peer / (seconds / double(state.iterations()));
}
