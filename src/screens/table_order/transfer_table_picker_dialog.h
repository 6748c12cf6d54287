#pragma once

#include "domain/view_models/pos_table_picker_view.h"
#include "domain/view_models/transfer_table_picker_view.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class PosDialogFrame;

// One target table: its label centred on a square, green or red by whether it has an open order
// (blue tones for delivery tables).
class TransferTableTile : public QAbstractButton
{
    Q_OBJECT

public:
    TransferTableTile(PosTablePickerView table, bool delivery, QWidget *parent = nullptr);

    const PosTablePickerView &table() const { return m_table; }
    bool isDelivery() const { return m_delivery; }
    // 14 pt for labels of up to 4 characters, 11 pt for longer ones.
    double labelPointSize() const;
    // The label as drawn: "—" when empty.
    QString shownLabel() const;
    // The search keeps it: the query (trimmed, lower-cased) is in its label, display label or group.
    bool matches(const QString &query, const QString &groupName) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PosTablePickerView m_table;
    bool m_delivery;
};

// Square tiles in as many columns as fit, 8 apart; hidden tiles take no place. Never scrolls.
class TransferTableGrid : public QWidget
{
    Q_OBJECT

public:
    explicit TransferTableGrid(QWidget *parent = nullptr);

    void addTile(TransferTableTile *tile);
    const QList<TransferTableTile *> &tiles() const { return m_tiles; }
    void setTileSize(int size);
    int tileSize() const { return m_tileSize; }
    // floor((width + 8) / (tile + 8)), 1 to 32.
    static int columnsFor(int width, int tileSize);
    int columnCount() const { return columnsFor(width(), m_tileSize); }
    int visibleCount() const;
    // Places the shown tiles again (after a search hid or showed some).
    void relayout();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<TransferTableTile *> m_tiles;
    int m_tileSize = 64;
};

// Picks the table that lines move to: a search field over the dine-in floors and the delivery
// tables, every tile reused while searching. Answers the table's id.
class TransferTablePickerDialog : public QWidget
{
    Q_OBJECT

public:
    TransferTablePickerDialog(const QList<PosTablePickerView> &deliveryTables,
                              const QList<TransferFloorSectionView> &dineInSections, QWidget *parent = nullptr);
    ~TransferTablePickerDialog() override;

    static QCoro::Task<std::optional<QString>> show(QWidget *context, QList<PosTablePickerView> deliveryTables,
                                                    QList<TransferFloorSectionView> dineInSections,
                                                    QString currentTableText);

    QLineEdit *searchField() const { return m_search; }
    const QString &query() const { return m_query; }
    // The tiles shown now, in order; the section headers shown now.
    QList<TransferTableTile *> visibleTiles() const;
    QStringList visibleSectionTitles() const;
    QList<TransferTableGrid *> grids() const;
    bool emptyShown() const;
    PosDialogFrame *frame() const { return m_frame; }

    void setQuery(const QString &text);
    void choose(const QString &tableId);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Section
    {
        QString name;
        bool delivery = false;
        QWidget *header = nullptr;
        TransferTableGrid *grid = nullptr;
        QWidget *gap = nullptr;
    };
    void addSection(const QString &name, const QList<PosTablePickerView> &tables, bool delivery);
    void applyQuery();
    void applyLayout();

    QList<Section> m_sections;
    QString m_query;
    std::optional<QString> m_result;
    PosDialogFrame *m_frame = nullptr;
    QLineEdit *m_search;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QLabel *m_empty;
};
