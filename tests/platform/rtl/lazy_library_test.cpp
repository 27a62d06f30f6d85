// Libraries opened on first use: a real one resolves into callable, typed
// functions (and the same ones from every thread); a library or a function
// that is not there gives a text naming it and the loader's reason, never a
// crash, and the answer stays the same on every later call.

#include "platform/rtl/lazy_library.h"
#include "platform/rtl/library_sonames.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

TEST(LazyLibrary, ARealLibraryResolvesTypedFunctionsOnceForAllThreads)
{
    TLazyLibrary lib(LibZip_SoName);
    QString error;
    decltype(&::zip_libzip_version) version = nullptr;
    ASSERT_TRUE(lib.Resolve(version, "zip_libzip_version", error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // The library the build compiled against, not just any of that name.
    EXPECT_STREQ(version(), LIBZIP_VERSION);

    std::vector<void *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            QString e;
            seen[i] = lib.Resolve("zip_open", e);
        });
    for (std::thread &t : threads)
        t.join();
    for (void *f : seen) {
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(f, seen.front());
    }
}

TEST(LazyLibrary, AMissingLibraryOrFunctionIsAnErrorNamingIt)
{
    {
        TLazyLibrary absent("libloomwright-absent.so.7");
        for (int attempt = 0; attempt < 2; ++attempt) {
            QString loadError, resolveError;
            EXPECT_FALSE(absent.Load(loadError));
            EXPECT_TRUE(loadError.startsWith(QLatin1String("Cannot load the library libloomwright-absent.so.7: ")))
                << loadError.toStdString();
            // The loader's own reason follows.
            EXPECT_TRUE(loadError.contains(QLatin1String("cannot open shared object file"))) << loadError.toStdString();
            EXPECT_EQ(absent.Resolve("zip_open", resolveError), nullptr);
            EXPECT_EQ(resolveError, loadError);
        }
    }
    TLazyLibrary lib(LibZip_SoName);
    QString error;
    auto open = reinterpret_cast<decltype(&::zip_open)>(std::uintptr_t(1)); // must be overwritten
    EXPECT_FALSE(lib.Resolve(open, "zip_open_that_does_not_exist", error));
    EXPECT_EQ(open, nullptr);
    EXPECT_TRUE(error.startsWith(QStringLiteral("The library %1 lacks the function zip_open_that_does_not_exist: ")
                                     .arg(QLatin1String(LibZip_SoName))))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("undefined symbol"))) << error.toStdString();
    // The library itself stays usable.
    QString again;
    EXPECT_NE(lib.Resolve("zip_close", again), nullptr) << again.toStdString();
    EXPECT_TRUE(again.isEmpty());
}

} // namespace
