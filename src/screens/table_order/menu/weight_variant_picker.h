/*
 * Declares a card button that paints a name above a price, and the grid that builds such cards
 * from the variants and turns a click into a choice. The cards hold finished text only; the grid
 * knows which variant each stands for.
 */
#pragma once

#include "domain/view_models/pos_menu_item_variant_view.h"
#include "screens/table_order/menu/variant_picker_frame.h"

#include <QAbstractButton>
#include <QList>
#include <QString>

class PosStyledButton;
class QToolButton;

// One weight option: its size (or its label) and its price.
class WeightVariantCard : public QAbstractButton
{
    Q_OBJECT

public:
    WeightVariantCard(const QString &name, const QString &price, double aspectRatio, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_price;
    // Width divided by height, used as a divisor, so it must not be zero.
    double m_ratio;
};

// The weight-option grid: one card per variant, a tap chooses it.
class WeightVariantPicker : public VariantPickerFrame
{
    Q_OBJECT

public:
    WeightVariantPicker(const QList<PosMenuItemVariantView> &variants, const QString &priceUnit,
                        const VariantPickerMoneyFormatter &formatMoney, QWidget *parent = nullptr);

    int columns() const { return m_columns; }
    QList<WeightVariantCard *> cards() const { return m_cards; }
    PosStyledButton *cancelButton() const { return m_cancel; }

private:
    int m_columns;
    // In the order of the variants given; the picker is their parent and deletes them.
    QList<WeightVariantCard *> m_cards;
    PosStyledButton *m_cancel;
};
