#pragma once

// The names under which the libraries opened on first use are loaded
// (TLazyLibrary): the SONAMEs of the very files the build compiled against,
// read from them at configure time.

extern const char LibZip_SoName[];
extern const char LibCrypto_SoName[];
