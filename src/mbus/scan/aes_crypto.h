#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// AES-128 as the wireless meters use it (through libcrypto, opened on the
// first telegram that needs it).

// Why the ciphers cannot work (the text names the library and the loader's
// reason); empty when they can. Opens the library on the first call.
QString Aes_Library_Error();
// The ciphers from the library of this SONAME from now on (the one the build
// found unless said otherwise): tests name a missing one to take the road
// without it. Not while another thread decrypts.
void Use_Aes_Library(const char *SoName);

// Decrypts `length` bytes (a multiple of 16) in place in CBC mode without
// padding. False when the length is not a multiple of 16 or the library fails
// or is missing.
bool Aes128_Cbc_Decrypt(const uint8_t key[16], const uint8_t iv[16], uint8_t *data, size_t length);

// AES-CMAC (RFC 4493) of `length` bytes.
bool Aes128_Cmac(const uint8_t key[16], const uint8_t *data, size_t length, uint8_t mac[16]);
