#pragma once

#include <cstddef>
#include <cstdint>

// AES-128 as the wireless meters use it (through libcrypto).

// Decrypts `length` bytes (a multiple of 16) in place in CBC mode without
// padding. False when the length is not a multiple of 16 or the library fails.
bool Aes128_Cbc_Decrypt(const uint8_t key[16], const uint8_t iv[16], uint8_t *data, size_t length);

// AES-CMAC (RFC 4493) of `length` bytes.
bool Aes128_Cmac(const uint8_t key[16], const uint8_t *data, size_t length, uint8_t mac[16]);
