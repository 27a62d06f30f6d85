#include "mbus/scan/aes_crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>

namespace {

struct TCipherCtxFree
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};

// The cipher and MAC algorithms are fetched once; a context per call is cheap.
EVP_CIPHER *Aes_Cbc()
{
    static EVP_CIPHER *cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return cipher;
}

EVP_MAC *Cmac()
{
    static EVP_MAC *mac = EVP_MAC_fetch(nullptr, "CMAC", nullptr);
    return mac;
}

// One decryption context per thread, reused between telegrams.
EVP_CIPHER_CTX *Thread_Ctx()
{
    thread_local std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    return ctx.get();
}

} // namespace

bool Aes128_Cbc_Decrypt(const uint8_t key[16], const uint8_t iv[16], uint8_t *data, size_t length)
{
    if (length % 16 != 0 || Aes_Cbc() == nullptr)
        return false;
    if (length == 0)
        return true;
    EVP_CIPHER_CTX *ctx = Thread_Ctx();
    if (ctx == nullptr || EVP_DecryptInit_ex2(ctx, Aes_Cbc(), key, iv, nullptr) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int out = 0, tail = 0;
    if (EVP_DecryptUpdate(ctx, data, &out, data, int(length)) != 1)
        return false;
    if (EVP_DecryptFinal_ex(ctx, data + out, &tail) != 1)
        return false;
    return size_t(out + tail) == length;
}

bool Aes128_Cmac(const uint8_t key[16], const uint8_t *data, size_t length, uint8_t mac[16])
{
    if (Cmac() == nullptr)
        return false;
    EVP_MAC_CTX *ctx = EVP_MAC_CTX_new(Cmac());
    if (ctx == nullptr)
        return false;
    char cipher[] = "AES-128-CBC";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipher, 0),
                                 OSSL_PARAM_construct_end()};
    size_t macLen = 0;
    const bool ok = EVP_MAC_init(ctx, key, 16, params) == 1 && EVP_MAC_update(ctx, data, length) == 1
                    && EVP_MAC_final(ctx, mac, &macLen, 16) == 1 && macLen == 16;
    EVP_MAC_CTX_free(ctx);
    return ok;
}
