#pragma once

#include "core/json_snapshot.h"

// An entity that is one server answer wrapped whole.
class PosSnapshotEntity
{
public:
    PosSnapshotEntity() = default;
    explicit PosSnapshotEntity(JsonSnapshot snapshot)
        : m_snapshot(std::move(snapshot))
    {
    }

    const JsonSnapshot &snapshot() const { return m_snapshot; }

    bool operator==(const PosSnapshotEntity &) const = default;

protected:
    JsonSnapshot m_snapshot;
};

// Floors and their tables.
class PosFloorPlanEntity final : public PosSnapshotEntity
{
public:
    using PosSnapshotEntity::PosSnapshotEntity;
};

// Every report answer (daily, range, invoices, debts, kitchen voids, station sales, report print
// payload, shift tables snapshot).
class PosReportEntity final : public PosSnapshotEntity
{
public:
    using PosSnapshotEntity::PosSnapshotEntity;
};

class PosBootstrapEntity final : public PosSnapshotEntity
{
public:
    using PosSnapshotEntity::PosSnapshotEntity;
};

class PosPrintQueuePollEntity final : public PosSnapshotEntity
{
public:
    using PosSnapshotEntity::PosSnapshotEntity;
};
