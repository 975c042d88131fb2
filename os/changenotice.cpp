#include "os/changenotice_p.h"

#include <QSet>

ChangeNews FoldNotices(const std::vector<RawNotice> &notices, bool *ends)
{
    ChangeNews news;
    *ends = false;
    QSet<QByteArray> told;
    for (const RawNotice &n : notices) {
        switch (n.kind) {
        case NoticeKind::Entry:
            // A name with a separator or none names no entry of this
            // directory: the system's record is not what it seems.
            if (n.name.isEmpty() || n.name.contains('/')
#ifdef Q_OS_WIN
                || n.name.contains('\\')
#endif
            ) {
                news.everything = true;
                break;
            }
            if (!told.contains(n.name)) {
                told.insert(n.name);
                news.names.push_back(n.name);
            }
            break;
        case NoticeKind::Directory:
        case NoticeKind::Overflow:
            news.everything = true;
            break;
        case NoticeKind::DirectoryGone:
        case NoticeKind::Broken:
            news.everything = true;
            *ends = true;
            break;
        }
    }
    // Everything covers the names.
    if (news.everything)
        news.names.clear();
    return news;
}
