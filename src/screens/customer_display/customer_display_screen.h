#pragma once

#include "domain/view_models/customer_display_snapshot.h"
#include "l10n/pos_l10n.h"

#include <QAbstractListModel>
#include <QObject>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QListView;
class QStackedWidget;

// The snapshot the customer display shows; a new one replaces the whole view.
class CustomerDisplaySnapshotValue : public QObject
{
    Q_OBJECT

public:
    explicit CustomerDisplaySnapshotValue(QObject *parent = nullptr);

    const CustomerDisplaySnapshot &snapshot() const { return m_snapshot; }
    void setSnapshot(CustomerDisplaySnapshot snapshot);

signals:
    void changed();

private:
    CustomerDisplaySnapshot m_snapshot;
};

// The order's lines as rows of a list view; the delegate draws them.
class CustomerDisplayLinesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setSnapshot(const CustomerDisplaySnapshot &snapshot);
    const CustomerDisplayLine &line(int row) const { return m_lines.at(row); }
    const QString &currency() const { return m_currency; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<CustomerDisplayLine> m_lines;
    QString m_currency;
};

// One line as a white rounded card: the quantity pill, the name with its subtitle below, and the
// line total at the end. Texts are drawn as plain text.
class CustomerDisplayLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Between two cards.
    static constexpr int gap = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// What the customer sees: the order's title, its lines (or the empty cart) and the totals, in
// large type, without any control. Its language is fixed when it is made.
class CustomerDisplayScreen : public QWidget
{
    Q_OBJECT

public:
    CustomerDisplayScreen(CustomerDisplaySnapshotValue *value, PosL10n l10n, QWidget *parent = nullptr);

    // "×" and the quantity: a whole one as an integer, any other with two decimals.
    static QString quantityLabel(double qty);
    // Rounded to a whole number (halves away from zero), "#,###", a blank and the currency.
    static QString moneyText(double amount, const QString &currency);

    QListView *linesView() const { return m_list; }
    CustomerDisplayLinesModel *linesModel() const { return m_model; }
    bool showsEmptyCart() const;
    QLabel *subtotalValue() const { return m_subtotal; }
    QLabel *discountValue() const { return m_discount; }
    QWidget *discountRow() const { return m_discountRow; }
    QLabel *totalValue() const { return m_total; }
    QLabel *emptyLabel() const { return m_empty; }

private:
    void apply();

    CustomerDisplaySnapshotValue *m_value;
    const PosL10n m_l10n;
    CustomerDisplayLinesModel *m_model;
    QStackedWidget *m_middle;
    QListView *m_list;
    QLabel *m_empty;
    QLabel *m_subtotal;
    QWidget *m_discountRow;
    QLabel *m_discount;
    QLabel *m_total;
};
