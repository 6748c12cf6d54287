#pragma once

#include "offline/pos_mutation_record.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class PosHeldTables;
class PosRefusedChanges;
class PosRefusedChangesBanner;
class PosRepositories;
class QWidget;

// The shell's part in telling the changes the server refused, and the tables whose changes wait
// because the table does not read from the server: the sign over every page is fed from the
// queue's refusal notices and the sync worker's held tables, with each table by its name on the
// floor plan, and the cashier's OK marks the refusals shown as read (a message tells when that
// could not be written); a waiting table leaves the sign when its changes go.
// A change that went out without an answer the server could not be asked about is told in a
// message: it waits and is checked with the server before it is sent again.
class PosShellRefusedChanges : public QObject
{
    Q_OBJECT

public:
    // `messageHost` is the page whose window shows the failure message.
    PosShellRefusedChanges(std::shared_ptr<const PosRepositories> repositories, PosRefusedChangesBanner *banner,
                           QWidget *messageHost, QObject *parent = nullptr);

    // Reads the notices again and shows them; also what each change of them starts.
    QCoro::Task<void> update();
    // The OK of the sign.
    QCoro::Task<void> markShownRead();
    // The message of a change of the table that went out without an answer.
    QCoro::Task<void> tellUnanswered(QString tableKey);

    // How long that message stays.
    static constexpr int unansweredMs = 8'000;

signals:
    // The sign shows what the notices held at the last update.
    void shown();

private:
    PosRefusedChanges *refusals() const;
    PosHeldTables *heldTables() const;
    // Learns the tables' names from the floor plan unless every one of `keys` is known.
    QCoro::Task<void> learnNames(QStringList keys);

    const std::shared_ptr<const PosRepositories> m_repositories;
    QPointer<PosRefusedChangesBanner> m_banner;
    QPointer<QWidget> m_messageHost;
    // Table names by key, from the last floor plan read.
    QHash<QString, QString> m_names;
    // The refusals on the sign now: the ones an OK marks as read.
    QList<PosMutationRecord> m_shownRecords;
    quint64 m_generation = 0;
};
