#pragma once

#include "board/web/webrow.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>
#include <vector>

class BoardLive;
class WebHub;

// Follows the board's model on the board's thread and, after each poll,
// hands the hub what changed: a new snapshot in the page's order (by 名前
// in the locale's collation, as the board starts) and one update event
// with the rows added or changed and the ids removed. Rows whose cells
// are the same as last sent are not sent again.
class WebPublisher : public QObject {
    Q_OBJECT

public:
    WebPublisher(BoardLive *live, WebHub *hub, QObject *parent = nullptr);

    // How often the rows read so far are handed over during the first poll.
    static constexpr int LoadFlushMs = 250;

    // What the last poll handed over; for tests.
    int LastUpserts() const { return lastUpserts_; }
    int LastRemovals() const { return lastRemovals_; }

private:
    struct Entry {
        QByteArray file;
        std::shared_ptr<const WebRow> row; // as last sent, shared with the snapshots
        int boardRow = -1;                 // the model's row, during a flush
    };

    // Rows added in one flush that find their places one by one.
    static constexpr size_t FewAdded = 16;

    void Mark(int first, int last);
    void Flush();
    void TakeAll();
    void Publish(std::vector<WebRow> upserts, std::vector<QByteArray> removedIds, bool rowsChanged);

    BoardLive *live_;
    WebHub *hub_;
    std::vector<Entry> order_; // in the page's order
    QSet<QByteArray> dirty_;
    QSet<QByteArray> gone_;
    bool reset_ = false;
    QTimer keepAlive_;
    QTimer loadFlush_; // the first poll's rows, a few times a second
    int lastUpserts_ = 0;
    int lastRemovals_ = 0;
};
