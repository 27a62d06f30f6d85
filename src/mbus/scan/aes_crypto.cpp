#include "mbus/scan/aes_crypto.h"
#include "platform/rtl/lazy_library.h"
#include "platform/rtl/library_sonames.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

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

// The functions of one library, the cipher and MAC algorithms fetched from
// it (once: a context per call is cheap), or why they cannot be had.
struct TLibCrypto
{
#define LW_LIBCRYPTO_POINTER(name) decltype(&::name) name = nullptr;
    LW_LIBCRYPTO_FUNCTIONS(LW_LIBCRYPTO_POINTER)
#undef LW_LIBCRYPTO_POINTER
    std::unique_ptr<TLazyLibrary> Library;
    EVP_CIPHER *Cbc = nullptr;
    EVP_MAC *Cmac = nullptr;
    QString Error; // empty when the ciphers work
};

// Tables by SONAME, made once each and never freed (the libraries are never
// closed either, see TLazyLibrary), and the one in use; guarded by the lock
// while one is made or chosen.
std::mutex Tables_Lock;
std::map<std::string, std::unique_ptr<TLibCrypto>> Tables;
std::string Chosen_Name = LibCrypto_SoName;
std::atomic<const TLibCrypto *> Current{nullptr};

const TLibCrypto &Table(const std::string &soName)
{
    const auto entry = Tables.try_emplace(soName).first;
    std::unique_ptr<TLibCrypto> &slot = entry->second;
    if (slot)
        return *slot;
    slot = std::make_unique<TLibCrypto>();
    TLibCrypto &f = *slot;
    // (The loader keeps the name's address: the map's key lives as long.)
    f.Library = std::make_unique<TLazyLibrary>(entry->first.c_str());
#define LW_LIBCRYPTO_RESOLVE(name)                                                                                     \
    if (f.Error.isEmpty())                                                                                             \
        f.Library->Resolve(f.name, #name, f.Error);
    LW_LIBCRYPTO_FUNCTIONS(LW_LIBCRYPTO_RESOLVE)
#undef LW_LIBCRYPTO_RESOLVE
    if (f.Error.isEmpty()) {
        f.Cbc = f.EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
        f.Cmac = f.EVP_MAC_fetch(nullptr, "CMAC", nullptr);
        if (!f.Cbc || !f.Cmac)
            f.Error = QStringLiteral("The library %1 offers no AES-128-CBC and CMAC")
                          .arg(QString::fromStdString(soName));
    }
    return f;
}

// The table in use, made on first use; the ciphers fail like a refused key
// when it holds an error.
const TLibCrypto &Crypto()
{
    if (const TLibCrypto *c = Current.load(std::memory_order_acquire))
        return *c;
    const std::lock_guard<std::mutex> hold(Tables_Lock);
    const TLibCrypto *c = Current.load(std::memory_order_relaxed);
    if (!c) {
        c = &Table(Chosen_Name);
        Current.store(c, std::memory_order_release);
    }
    return *c;
}

// One decryption context per thread, reused between telegrams, made by the
// library in use (and made again when another is chosen).
EVP_CIPHER_CTX *Thread_Ctx(const TLibCrypto &lib)
{
    struct TCtx
    {
        const TLibCrypto *Lib = nullptr;
        EVP_CIPHER_CTX *Ctx = nullptr;
        ~TCtx()
        {
            if (Ctx)
                Lib->EVP_CIPHER_CTX_free(Ctx);
        }
    };
    thread_local TCtx ctx;
    if (ctx.Lib != &lib) {
        if (ctx.Ctx)
            ctx.Lib->EVP_CIPHER_CTX_free(ctx.Ctx);
        ctx.Lib = &lib;
        ctx.Ctx = lib.EVP_CIPHER_CTX_new();
    }
    return ctx.Ctx;
}

} // namespace

QString Aes_Library_Error() { return Crypto().Error; }

void Use_Aes_Library(const char *SoName)
{
    const std::lock_guard<std::mutex> hold(Tables_Lock);
    Chosen_Name = SoName;
    Current.store(nullptr, std::memory_order_release);
}

bool Aes128_Cbc_Decrypt(const uint8_t key[16], const uint8_t iv[16], uint8_t *data, size_t length)
{
    const TLibCrypto &c = Crypto();
    if (length % 16 != 0 || !c.Error.isEmpty())
        return false;
    if (length == 0)
        return true;
    EVP_CIPHER_CTX *ctx = Thread_Ctx(c);
    if (ctx == nullptr || c.EVP_DecryptInit_ex2(ctx, c.Cbc, key, iv, nullptr) != 1)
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
    const TLibCrypto &c = Crypto();
    if (!c.Error.isEmpty())
        return false;
    EVP_MAC_CTX *ctx = c.EVP_MAC_CTX_new(c.Cmac);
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
