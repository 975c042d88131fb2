#include "os/fileidentity.h"

#include "os/winfile.h"

FileIdentity IdentityOf(const QString &path)
{
    FileIdentity identity;
    const HANDLE handle = OpenEntry(WidePath(path), 0, false);
    if (handle == INVALID_HANDLE_VALUE)
        return identity;
    BY_HANDLE_FILE_INFORMATION info{};
    wchar_t fileSystem[MAX_PATH + 1] = {};
    const bool numbered = GetFileInformationByHandle(handle, &info);
    const bool named =
        GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, nullptr, fileSystem, MAX_PATH + 1);
    CloseHandle(handle);
    const quint64 index = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    if (!numbered || index == 0)
        return identity;
    identity.known = true;
    identity.volume = info.dwVolumeSerialNumber;
    identity.file = index;
    // NTFS and ReFS keep a file's number for its life, on a share too: a
    // mapped drive and the UNC path reach one server's numbers. FAT numbers
    // a file by where its entry lies.
    const std::wstring name = named ? std::wstring(fileSystem) : std::wstring();
    identity.lasting = name == L"NTFS" || name == L"ReFS";
    return identity;
}
