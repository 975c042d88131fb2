#include "os/userfolder.h"

#include <QDir>

#include <string>

#include <windows.h>

#define SECURITY_WIN32
#include <secext.h>

#include <knownfolders.h>
#include <lmcons.h>
#include <shlobj.h>

QString UserDataFolder()
{
    PWSTR path = nullptr;
    QString folder;
    // KF_FLAG_DONT_VERIFY: a redirected folder that is away for now still
    // names the place; the caller creates or fails there.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &path)))
        folder = QString::fromWCharArray(path);
    CoTaskMemFree(path);
    if (folder.isEmpty())
        return {};
    return QDir::toNativeSeparators(QDir::cleanPath(folder + QStringLiteral("/Pelmoria")));
}

QString AccountLoginName()
{
    wchar_t name[UNLEN + 1];
    DWORD size = UNLEN + 1;
    if (!GetUserNameW(name, &size) || size == 0)
        return {};
    return QString::fromWCharArray(name, static_cast<int>(size) - 1);
}

QString AccountFullName()
{
    ULONG size = 0;
    // The first call says how much room the name takes.
    GetUserNameExW(NameDisplay, nullptr, &size);
    if (size == 0)
        return {};
    std::wstring name(size, L'\0');
    if (!GetUserNameExW(NameDisplay, name.data(), &size))
        return {};
    return QString::fromWCharArray(name.data(), static_cast<int>(size));
}

QList<std::pair<QString, QString>> InstalledDefaults()
{
    QList<std::pair<QString, QString>> values;
    HKEY key = nullptr;
    // The 64-bit view, where a 64-bit MSI writes, whoever reads.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pelmoria\\Defaults", 0, KEY_READ | KEY_WOW64_64KEY, &key)
        != ERROR_SUCCESS)
        return values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameSize = 256;
        wchar_t data[2048];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        const LONG result =
            RegEnumValueW(key, index, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE *>(data), &dataSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue; // too long for a setting, or not a text
        int length = static_cast<int>(dataSize / sizeof(wchar_t));
        while (length > 0 && data[length - 1] == L'\0')
            --length;
        values.append(
            {QString::fromWCharArray(name, static_cast<int>(nameSize)), QString::fromWCharArray(data, length)});
    }
    RegCloseKey(key);
    return values;
}
