// The entry points of a fuzz target, named by the target itself:
//
//     extern "C" int LW_FUZZ_TEST(grid_csv)(const uint8_t *data, size_t size)
//     extern "C" int LW_FUZZ_INIT(grid_csv)(int *argc, char ***argv)   // optional
//
// The name is the file's (fuzz/grid_csv_fuzz.cpp); fuzz/CMakeLists.txt refuses
// a source whose name differs. Under libFuzzer the two are libFuzzer's own
// LLVMFuzzerTestOneInput and LLVMFuzzerInitialize. In the replay program,
// which links every target, they are FuzzTest_<name> and FuzzInit_<name>:
// named in the source instead of by a definition per source on the compiler's
// command line, so the targets compile together in unity batches. For the
// same reason everything of a target below its includes lives in a namespace
// named after it (namespace grid_csv_fuzz { ... }): the helpers of one target
// never meet another's of the same name.
#pragma once

#ifdef LW_FUZZ_REPLAY
#define LW_FUZZ_TEST(name) FuzzTest_##name
#define LW_FUZZ_INIT(name) FuzzInit_##name
#else
#define LW_FUZZ_TEST(name) LLVMFuzzerTestOneInput
#define LW_FUZZ_INIT(name) LLVMFuzzerInitialize
#endif
