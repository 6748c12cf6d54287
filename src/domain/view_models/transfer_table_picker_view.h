/*
 * Carries the tables offered as transfer targets, already grouped for display.
 * TransferTablePickerView holds floor sections, each a floor name with its table rows, beside a
 * flat list of delivery tables and a map of labels. The constructors move their arguments in, and
 * the getters hand out references into the object, so a reference must not outlive its view.
 */
#pragma once

#include "domain/view_models/pos_table_picker_view.h"

#include <QList>
#include <QMap>
#include <QString>

// The tables of one dine-in floor in the transfer picker.
class TransferFloorSectionView
{
public:
    TransferFloorSectionView() = default;
    TransferFloorSectionView(QString floorName, QList<PosTablePickerView> tables)
        : m_floorName(std::move(floorName))
        , m_tables(std::move(tables))
    {
    }

    const QString &floorName() const { return m_floorName; }
    const QList<PosTablePickerView> &tables() const { return m_tables; }

    bool operator==(const TransferFloorSectionView &) const = default;

private:
    QString m_floorName;
    QList<PosTablePickerView> m_tables;
};

// The target tables of a line transfer: dine-in floors as sections, delivery tables apart.
class TransferTablePickerView
{
public:
    TransferTablePickerView() = default;
    // The three arguments are stored as given; whoever builds the view keeps the labels in step
    // with the tables in the lists.
    TransferTablePickerView(QList<TransferFloorSectionView> dineInSections, QList<PosTablePickerView> deliveryTables,
                            QMap<QString, QString> labelsById)
        : m_dineInSections(std::move(dineInSections))
        , m_deliveryTables(std::move(deliveryTables))
        , m_labelsById(std::move(labelsById))
    {
    }

    const QList<TransferFloorSectionView> &dineInSections() const { return m_dineInSections; }
    const QList<PosTablePickerView> &deliveryTables() const { return m_deliveryTables; }
    // Table id text → the label to show.
    const QMap<QString, QString> &labelsById() const { return m_labelsById; }

    // Order counts: the same floors in another sequence compare unequal.
    bool operator==(const TransferTablePickerView &) const = default;

private:
    QList<TransferFloorSectionView> m_dineInSections;
    QList<PosTablePickerView> m_deliveryTables;
    QMap<QString, QString> m_labelsById;
};
