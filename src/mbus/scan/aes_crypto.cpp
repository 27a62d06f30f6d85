#include "mbus/scan/aes_crypto.h"
#include "platform/rtl/lazy_library.h"
#include "platform/rtl/library_sonames.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>

namespace {

// libcrypto is opened at the first encrypted telegram, not at start
// (platform/rtl/lazy_library.h): its functions are called through this
// table, typed from OpenSSL's own declarations.
#define LW_LIBCRYPTO_FUNCTIONS(X)                                                                                      \
    X(EVP_CIPHER_CTX_free)                                                                                             \
    X(EVP_CIPHER_CTX_new)                                                                                              \
    X(EVP_CIPHER_CTX_set_padding)                                                                                      \
    X(EVP_CIPHER_fetch)                                                                                                \
    X(EVP_DecryptFinal_ex)                                                                                             \
    X(EVP_DecryptInit_ex2)                                                                                             \
    X(EVP_DecryptUpdate)                                                                                               \
    X(EVP_MAC_CTX_free)                                                                                                \
    X(EVP_MAC_CTX_new)                                                                                                 \
    X(EVP_MAC_fetch)                                                                                                   \
    X(EVP_MAC_final)                                                                                                   \
    X(EVP_MAC_init)                                                                                                    \
    X(EVP_MAC_update)                                                                                                  \
    X(OSSL_PARAM_construct_end)                                                                                        \
    X(OSSL_PARAM_construct_utf8_string)

struct TLibCrypto
{
#define LW_LIBCRYPTO_POINTER(name) decltype(&::name) name = nullptr;
    LW_LIBCRYPTO_FUNCTIONS(LW_LIBCRYPTO_POINTER)
#undef LW_LIBCRYPTO_POINTER
    bool Loaded = false;
};

// The table, resolved once; Loaded false when the library or one of the
// functions is missing (the ciphers then fail like a refused key).
const TLibCrypto &Crypto()
{
    static const TLibCrypto functions = [] {
        static TLazyLibrary library(LibCrypto_SoName);
        TLibCrypto f;
        QString error;
#define LW_LIBCRYPTO_RESOLVE(name)                                                                                     \
    if (error.isEmpty())                                                                                               \
        library.Resolve(f.name, #name, error);
        LW_LIBCRYPTO_FUNCTIONS(LW_LIBCRYPTO_RESOLVE)
#undef LW_LIBCRYPTO_RESOLVE
        f.Loaded = error.isEmpty();
        return f;
    }();
    return functions;
}

struct TCipherCtxFree
{
    void operator()(EVP_CIPHER_CTX *c) const { Crypto().EVP_CIPHER_CTX_free(c); }
};

// The cipher and MAC algorithms are fetched once; a context per call is cheap.
EVP_CIPHER *Aes_Cbc()
{
    static EVP_CIPHER *cipher =
        Crypto().Loaded ? Crypto().EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr) : nullptr;
    return cipher;
}

EVP_MAC *Cmac()
{
    static EVP_MAC *mac = Crypto().Loaded ? Crypto().EVP_MAC_fetch(nullptr, "CMAC", nullptr) : nullptr;
    return mac;
}

// One decryption context per thread, reused between telegrams (asked for
// only once the cipher exists, so libcrypto is loaded).
EVP_CIPHER_CTX *Thread_Ctx()
{
    thread_local std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxFree> ctx(Crypto().EVP_CIPHER_CTX_new());
    return ctx.get();
}

} // namespace

bool Aes128_Cbc_Decrypt(const uint8_t key[16], const uint8_t iv[16], uint8_t *data, size_t length)
{
    if (length % 16 != 0 || Aes_Cbc() == nullptr)
        return false;
    if (length == 0)
        return true;
    const TLibCrypto &c = Crypto();
    EVP_CIPHER_CTX *ctx = Thread_Ctx();
    if (ctx == nullptr || c.EVP_DecryptInit_ex2(ctx, Aes_Cbc(), key, iv, nullptr) != 1)
        return false;
    c.EVP_CIPHER_CTX_set_padding(ctx, 0);
    int out = 0, tail = 0;
    if (c.EVP_DecryptUpdate(ctx, data, &out, data, int(length)) != 1)
        return false;
    if (c.EVP_DecryptFinal_ex(ctx, data + out, &tail) != 1)
        return false;
    return size_t(out + tail) == length;
}

bool Aes128_Cmac(const uint8_t key[16], const uint8_t *data, size_t length, uint8_t mac[16])
{
    if (Cmac() == nullptr)
        return false;
    const TLibCrypto &c = Crypto();
    EVP_MAC_CTX *ctx = c.EVP_MAC_CTX_new(Cmac());
    if (ctx == nullptr)
        return false;
    char cipher[] = "AES-128-CBC";
    const OSSL_PARAM params[] = {c.OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipher, 0),
                                 c.OSSL_PARAM_construct_end()};
    size_t macLen = 0;
    const bool ok = c.EVP_MAC_init(ctx, key, 16, params) == 1 && c.EVP_MAC_update(ctx, data, length) == 1
                    && c.EVP_MAC_final(ctx, mac, &macLen, 16) == 1 && macLen == 16;
    c.EVP_MAC_CTX_free(ctx);
    return ok;
}
