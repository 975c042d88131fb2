#pragma once

#include "os/saferead.h"
#include "os/sharedir_p.h"

#include <QtGlobal>

// The system's half of RegularFileReader (saferead_posix.cpp,
// saferead_win.cpp); which outcome leads where is saferead.cpp's.

// Opens nativePath for reading, at once even where a FIFO has no writer,
// and not through a link at its last component unless links is Followed:
// Ok with *file, else why not with the system's error. With held (a pinned
// share's directory, which holds the file), the file's name is opened in
// it where the system's calls can.
ReadOutcome OpenForReading(const QByteArray &nativePath, const SystemHandle *held, Links links, qintptr *file,
                           int *error);
// Ok with the stamp of an opened regular file; NotRegular (with *error 0),
// or Unreadable with the error when the file cannot say what it is.
ReadOutcome StatOpened(qintptr file, FileStamp *stamp, int *error);
// The opened regular file as the reader's descriptor, which reads block
// from here on: Ok, or Unreadable with the error.
ReadOutcome DescriptorOf(qintptr file, int *fd, int *error);
void CloseOpened(qintptr file);
// At most length bytes: the count read, 0 at the end, or -1 with *error set.
qint64 ReadAtMost(int fd, char *data, qint64 length, int *error);
void CloseDescriptor(int fd);
