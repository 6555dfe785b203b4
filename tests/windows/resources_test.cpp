// The program's resources as windres builds them from runner/resources: this program carries the
// same script and reads the icon group, the manifest and the version block back from itself.

#include "harness.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads resources back out of the running executable and compares them with fixed expectations.
// Icons and the manifest come through resourceBytes, which copies the raw bytes and gives an empty
// string for a missing resource, so absence shows as a failed check in the caller. The version
// block is read from the program's file by path instead. The three tests share only the harness
// totals and do not depend on their order.
std::string resourceBytes(LPCWSTR name, LPCWSTR type)
{
    HRSRC found = FindResourceW(nullptr, name, type);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data ? std::string(static_cast<const char*>(data), SizeofResource(nullptr, found)) : std::string();
}

#pragma pack(push, 2)
// Two-byte packing keeps an entry at its stored 14 bytes, with id at offset 12. Default alignment
// would pad it to 16, and every entry after the first would be read from the wrong place.
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bits;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

void theIconGroupHoldsEverySize()
{
    const std::string group = resourceBytes(MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    if (!WT_CHECK(group.size() >= 6))
        return;
    // The count is the third WORD of the 6-byte group header, hence offset 4.
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, sizeof count);
    // Keeps the loop's copies inside the group: five entries need 6 + 5 * 14 = 76 bytes.
    if (!WT_CHECK(group.size() >= 6 + count * sizeof(IconGroupEntry)))
        return;
    std::set<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        IconGroupEntry entry;
        std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
        // 0 stands for 256.
        sizes.insert(entry.width == 0 ? 256 : entry.width);
        // The group only describes its images; each one is a separate RT_ICON resource found by
        // the entry's id.
        const std::string image = resourceBytes(MAKEINTRESOURCEW(entry.id), RT_ICON);
        WT_CHECK_NUM(image.size(), std::size_t(entry.bytes));
    }
    // The set folds repeated sizes, so several entries of one width pass, while a missing or
    // additional width fails.
    WT_CHECK(sizes == std::set<int>({ 16, 24, 32, 48, 256 }));
    WT_CHECK(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)) != nullptr);
}

void theManifestAsksForWhatTheProgramNeeds()
{
    const std::string manifest = resourceBytes(MAKEINTRESOURCEW(1), RT_MANIFEST);
    for (const char* part : { "level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" })
        WT_CHECK(manifest.find(part) != std::string::npos);
}

std::wstring versionText(const std::vector<BYTE>& block, const wchar_t* key)
{
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + key;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value || length == 0)
        return {};
    // For a text value the length counts characters with the ending null, so "Tavlo" reports 6 and
    // 5 are kept.
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

void theVersionBlockNamesTheProgram()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(self, &ignored);
    if (!WT_CHECK(size > 0))
        return;
    std::vector<BYTE> block(size);
    if (!WT_CHECK(GetFileVersionInfoW(self, 0, size, block.data())))
        return;
    // Will point into block rather than own a copy, so block has to outlive its uses.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!WT_CHECK(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed))
        return;
    WT_CHECK_NUM(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    WT_CHECK_NUM(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
    WT_CHECK_NUM(fixed->dwFileType, DWORD(VFT_APP));
    // The texts say the same version, the build after a "+".
    char text[64];
    // Each DWORD packs two numbers, high word first: 0x00010002 and 0x00030004 give "1.2.3+4".
    std::snprintf(text, sizeof text, "%u.%u.%u+%u", unsigned(HIWORD(fixed->dwFileVersionMS)),
        unsigned(LOWORD(fixed->dwFileVersionMS)), unsigned(HIWORD(fixed->dwFileVersionLS)),
        unsigned(LOWORD(fixed->dwFileVersionLS)));
    // Without this, a zeroed version would still agree with a text of "0.0.0+0".
    WT_CHECK(fixed->dwFileVersionMS != 0);
    WT_CHECK_EQ(narrow(versionText(block, L"FileVersion")), std::string(text));
    WT_CHECK_EQ(narrow(versionText(block, L"ProductVersion")), std::string(text));
    WT_CHECK_EQ(narrow(versionText(block, L"FileDescription")),
        std::string("QUV Tavlo - sales, purchases and stock for small shops"));
    WT_CHECK_EQ(narrow(versionText(block, L"InternalName")), std::string("Tavlo"));
    WT_CHECK_EQ(narrow(versionText(block, L"OriginalFilename")), std::string("tavlo.exe"));
    WT_CHECK_EQ(narrow(versionText(block, L"ProductName")), std::string("Tavlo"));
    WT_CHECK(!versionText(block, L"CompanyName").empty());
}

} // namespace

int wmain()
{
    theIconGroupHoldsEverySize();
    theManifestAsksForWhatTheProgramNeeds();
    theVersionBlockNamesTheProgram();
    return tavlo::wintest::finish("resources");
}
