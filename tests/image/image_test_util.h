#pragma once

// Fixtures of the image tests: a project folder written by hand in a
// temporary program folder, and a byte array that the tests fill field by
// field from the documented layouts (independently of the builder's code).

#include "app/shared_state.h"
#include "image/build/bin_configuration.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>

namespace image_test {

// A project "Plant" of the given converter type, with its bin folder; the
// shared project state points at it while the fixture lives.
class TProject
{
public:
    explicit TProject(int converterType)
    {
        Converter_Type = converterType;
        Set_Folders(FDir.path());
        Project_Name = QStringLiteral("Plant");
        Project_Folder = Projects_Folder + QStringLiteral("/Plant");
        QDir().mkpath(Project_Folder + QStringLiteral("/bin"));
        Set_Files();
    }
    ~TProject()
    {
        Clear_Project_State();
        Converter_Type = 0;
    }

    QString Path(const QString &name) const { return Project_Folder + QLatin1Char('/') + name; }
    QString Bin(const QString &name) const { return Project_Folder + QStringLiteral("/bin/") + name; }

    void Write(const QString &name, const QString &xml) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml.toUtf8());
    }
    QByteArray Read_Bin(const QString &name) const
    {
        QFile f(Bin(name));
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }
    void Write_Bin(const QString &name, const QByteArray &bytes) const
    {
        QFile f(Bin(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QStringList Bin_Entries() const
    {
        return QDir(Project_Folder + QStringLiteral("/bin"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QTemporaryDir FDir;
};

// Expected bytes, set field by field (little-endian).
class TGolden
{
public:
    explicit TGolden(int size) : B(size, '\0') {}
    void U8(int off, uint32_t v) { B[off] = char(v & 0xFF); }
    void U16(int off, uint32_t v) { U8(off, v); U8(off + 1, v >> 8); }
    void U32(int off, uint32_t v) { U16(off, v); U16(off + 2, v >> 16); }
    void Bytes(int off, std::initializer_list<int> bytes)
    {
        for (int b : bytes)
            U8(off++, uint32_t(b));
    }
    void Text(int off, const char *s)
    {
        while (*s)
            U8(off++, uint8_t(*s++));
    }
    // The check sum that closes a parameter block starting at `off`.
    void Close_Block(int off)
    {
        uint32_t sum = 0;
        for (int i = 0; i < 2044; ++i)
            sum += uint8_t(B[off + i]);
        U32(off + 2044, sum);
    }
    QByteArray B;
};

// Builds the image of the current converter type and writes its bank files.
inline void Build_And_Save()
{
    Create_Bin_Configuration();
    Save_Bin_Files();
}

inline uint32_t Le32(const QByteArray &b, int off)
{
    return uint32_t(uint8_t(b[off])) | uint32_t(uint8_t(b[off + 1])) << 8 | uint32_t(uint8_t(b[off + 2])) << 16
           | uint32_t(uint8_t(b[off + 3])) << 24;
}

inline uint32_t Sum_Bytes(const QByteArray &b, int off, int count)
{
    uint32_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += uint8_t(b[off + i]);
    return sum;
}

// Compares whole images and names the first differing offset.
inline ::testing::AssertionResult Same_Bytes(const QByteArray &actual, const QByteArray &expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.size() << ", expected " << expected.size();
    for (int i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure()
                   << "first difference at offset " << i << " (0x" << std::hex << i << "): got 0x"
                   << int(uint8_t(actual[i])) << ", expected 0x" << int(uint8_t(expected[i]));
    return ::testing::AssertionSuccess();
}

} // namespace image_test
