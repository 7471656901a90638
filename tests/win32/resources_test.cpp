// The built talvane.exe read back as Windows reads it: its version record,
// its one icon (the application icon made from talvane.xpm) and its manifest.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "tests/win32/win32_test_files.h"

namespace {

// Beside the test programs in the build folder.
std::wstring program()
{
    // Built from the test program's own path, so the tests give the same result whatever the
    // working directory is.
    return (test_files::own_folder() / L"talvane.exe").wstring();
}

// Reads the whole version record into memory before each test. VerQueryValueW then hands out
// pointers into that buffer, not copies.
class VersionRecordTest : public testing::Test {
protected:
    void SetUp() override
    {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(program().c_str(), &ignored);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use `record`
        // without checking it again.
        ASSERT_GT(size, 0u) << "no version record";
        record.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(program().c_str(), 0, size, record.data()));
    }

    // `block` is the language and code page in eight hex digits. A text that is absent or empty
    // comes back as "<missing>", so the comparison fails with a readable value.
    std::wstring text(const wchar_t* block, const wchar_t* name)
    {
        void* value = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + name;
        if (!VerQueryValueW(record.data(), path.c_str(), &value, &length) || length == 0)
            return L"<missing>";
        return std::wstring(static_cast<const wchar_t*>(value));
    }

    // Must not be resized after SetUp, since the values found by VerQueryValueW point into it.
    std::vector<BYTE> record;
};

TEST_F(VersionRecordTest, FixedPartIsAnApplicationOfVersion5001)
{
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each DWORD holds two parts of the version, the higher in its upper word: 0x00050000 is 5 and
    // 0, and 0x00000001 is 0 and 1, together 5.0.0.1.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00050000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00050000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionRecordTest, TextsAreInUsEnglishWithTheUnicodeCodePage)
{
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", &value, &length));
    // Four bytes are one pair of language and code page, so a second translation would fail here.
    ASSERT_EQ(length, 4u);
    const auto* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], 0x0409);
    // 1200 is 0x04B0; with the language 0x0409 it gives the block name 040904B0 used below.
    EXPECT_EQ(translation[1], 1200);

    EXPECT_EQ(text(L"040904B0", L"ProductName"), L"Talvane");
    EXPECT_EQ(text(L"040904B0", L"FileVersion"), L"5.00.0001");
    EXPECT_EQ(text(L"040904B0", L"ProductVersion"), L"5.00.0001");
}

class ProgramResourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Mapped as data, so its resources can be read without running any of the program's code.
        module = LoadLibraryExW(program().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << "cannot load talvane.exe as data";
    }
    void TearDown() override
    {
        // googletest calls TearDown even when SetUp has failed, so the handle may still be null.
        if (module)
            FreeLibrary(module);
    }

    // Returns a copy of the resource's bytes, or an empty vector if there is none of that name and
    // type.
    std::vector<BYTE> resource(LPCWSTR name, LPCWSTR type)
    {
        HRSRC found = FindResourceW(module, name, type);
        if (!found)
            return {};
        const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
        return {bytes, bytes + SizeofResource(module, found)};
    }

    HMODULE module = nullptr;
};

// Keeps each name as an integer, because a resource name may be a number carried in the pointer
// itself. Returning TRUE lets the enumeration go on to the next one.
BOOL CALLBACK collect_name(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names)
{
    reinterpret_cast<std::vector<ULONG_PTR>*>(names)->push_back(reinterpret_cast<ULONG_PTR>(name));
    return TRUE;
}

#pragma pack(push, 2)
// Packed to two bytes it takes 14, as in the resource; default alignment would pad it to 16.
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD size;
    WORD id;
};
#pragma pack(pop)

TEST_F(ProgramResourcesTest, CarriesOneIconTheApplicationIconOf32By32In16Colours)
{
    std::vector<ULONG_PTR> groups;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(14), collect_name, reinterpret_cast<LONG_PTR>(&groups));
    ASSERT_EQ(groups.size(), 1u) << "the executable carries exactly one icon";

    const auto group = resource(reinterpret_cast<LPCWSTR>(groups[0]), MAKEINTRESOURCEW(14));
    // The group is a 6-byte header and one 14-byte entry, 20 bytes in all. A second image in the
    // icon would make it 34.
    ASSERT_EQ(group.size(), 6 + sizeof(GroupEntry));
    GroupEntry entry;
    std::memcpy(&entry, group.data() + 6, sizeof entry);
    EXPECT_EQ(entry.width, 32);
    EXPECT_EQ(entry.height, 32);
    EXPECT_EQ(entry.colours, 16);
    EXPECT_EQ(entry.bits, 4);

    // The image is the one made from the application's XPM, not the About picture.
    const auto image = resource(MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3));
    std::ifstream made(test_files::own_folder() / L"platform" / L"win32" / L"talvane.ico", std::ios::binary);
    ASSERT_TRUE(made) << "talvane.ico not found in the build folder";
    const std::vector<BYTE> file{std::istreambuf_iterator<char>(made), {}};
    ASSERT_GT(file.size(), 22u);
    // In the .ico file the image follows a 6-byte header and one 16-byte entry, hence the 22 bytes
    // skipped.
    ASSERT_EQ(image.size() + 22, file.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), file.begin() + 22));

    BITMAPINFOHEADER header;
    ASSERT_GE(image.size(), sizeof header);
    std::memcpy(&header, image.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 32);
    EXPECT_EQ(header.biHeight, 64);  // the colour image and its mask
    EXPECT_EQ(header.biBitCount, 4);

    // The mask makes part of the picture transparent, and not all of it.
    const std::size_t mask_at = sizeof header + 16 * 4 + 32 * 16;
    // The mask comes after a 40-byte header, 16 palette entries of 4 bytes and 32 rows of 16
    // bytes, at 616. Its own 32 rows of 4 bytes bring the image to 744.
    ASSERT_EQ(image.size(), mask_at + 32 * 4);
    int transparent = 0;
    for (std::size_t i = mask_at; i < image.size(); ++i)
        for (int bit = 0; bit < 8; ++bit)
            transparent += image[i] >> bit & 1;
    EXPECT_GT(transparent, 0);
    EXPECT_LT(transparent, 32 * 32);

    HICON icon = LoadIconW(module, reinterpret_cast<LPCWSTR>(groups[0]));
    EXPECT_NE(icon, nullptr) << "Windows cannot make an icon of it";
}

TEST_F(ProgramResourcesTest, ManifestAsksForCommonControls6PerMonitorDpiAndNoElevation)
{
    // Type 24 is a manifest, and number 1 is the one Windows reads when it starts a program.
    const auto bytes = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(bytes.empty()) << "no manifest";
    const std::string manifest(bytes.begin(), bytes.end());
    EXPECT_THAT(manifest, testing::HasSubstr("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
    EXPECT_THAT(manifest, testing::HasSubstr(">PerMonitorV2"));
    EXPECT_THAT(manifest, testing::HasSubstr("true/pm"));
    EXPECT_THAT(manifest, testing::HasSubstr("level=\"asInvoker\""));
}

}  // namespace
