#include "os/namescan.h"

#include "os/sharedir_p.h"

#include "os/nativepath.h"
#include "os/winfile.h"


bool ScanNames(const QString &dir, QList<QByteArray> *files, QStringList *directories)
{
    // The listing gives each entry's attributes with its name: no entry is
    // opened. Names in the bytes the file calls of this system take back.
    if (UsePinnedShare(NativePath(dir), true).error)
        return false;
    const std::wstring pattern = ListingPattern(WidePath(dir));
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const wchar_t *name = found.cFileName;
        if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
            continue;
        const DWORD attributes = found.dwFileAttributes;
        const bool link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
        const bool directory = attributes & FILE_ATTRIBUTE_DIRECTORY;
        if (!link && !directory && !(attributes & FILE_ATTRIBUTE_DEVICE)) {
            files->append(NativePath(QString::fromWCharArray(name)));
            continue;
        }
        // Only a directory is taken through a link; the user moves there.
        if (directories && directory && name[0] != L'.')
            *directories << QString::fromWCharArray(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return true;
}
