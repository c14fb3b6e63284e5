#pragma once

#include <QObject>
#include <QThreadPool>

class QVMainRight;

// The members of the day list's reservations, asked for in the background a
// few at a time, only for rows that need them. A row deleted meanwhile (the
// list was rebuilt) simply gets nothing; a failed look-up is written to the
// console and leaves the row to ask again when it is edited.
class MemberLookups final : public QObject {
    Q_OBJECT
public:
    static constexpr int kAtOnce = 3;

    explicit MemberLookups(QObject *parent = nullptr);
    ~MemberLookups() override;

    void request(QVMainRight *row);
    // Look-ups not yet begun are dropped (the rows they were for are gone).
    void dropPending();
    // For tests and the benchmark: waits until every look-up begun has ended.
    void waitForDone();

private:
    QThreadPool m_pool;
};
