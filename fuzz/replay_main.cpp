// Replays fuzz inputs without a fuzzer: `fuzz_replay <target> <files or
// folders>...`. Every file named on the command line, and every file inside
// every folder named there, goes once through the named target's entry point.
// A failed invariant aborts (non-zero exit); an unknown target and an empty or
// missing folder are errors too, so a lost corpus is noticed.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct FuzzTarget {
    const char *name;
    int (*test)(const uint8_t *data, size_t size);
    int (*init)(int *argc, char ***argv); // null when the target has none
};

} // namespace

#include "fuzz_replay_targets.h"

int main(int argc, char **argv)
{
    const FuzzTarget *target = nullptr;
    if (argc > 1)
        for (const FuzzTarget &t : kFuzzTargets)
            if (std::strcmp(t.name, argv[1]) == 0)
                target = &t;
    if (!target) {
        std::fprintf(stderr, "replay: usage: %s <target> <files or folders>...\nreplay: targets:", argv[0]);
        for (const FuzzTarget &t : kFuzzTargets)
            std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The target sees the program name and the inputs, as under a fuzzer.
    argv[1] = argv[0];
    --argc;
    ++argv;
    if (target->init)
        target->init(&argc, &argv);
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto &entry : fs::directory_iterator(arg))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else if (fs::is_regular_file(arg, ec)) {
            files.push_back(arg);
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 2;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
        target->test(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "replay: %zu inputs passed\n", files.size());
    return 0;
}
