#pragma once

#include "domain/view_models/pos_menu_item_variant_view.h"
#include "screens/table_order/menu/variant_picker_frame.h"
#include "screens/table_order/menu/variant_picker_selection.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class PosFlowLayout;
class PosStyledButton;
class QLabel;
class QToolButton;

// A colour of the colour row: a filled circle, the key as text when the colour is unknown, or a
// texture for the variants without a colour; the outline shows the selection.
class ColorSwatch : public QAbstractButton
{
    Q_OBJECT

public:
    ColorSwatch(const QString &colorKey, QWidget *parent = nullptr);

    const QString &colorKey() const { return m_key; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The kind of face drawn: "fill", "text" or "texture".
    QString face() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;
    std::optional<QColor> m_color;
    bool m_selected = false;
};

// A size of the selected colour, as a pill; the empty size shows "order.oneSize".
class SizeChip : public QAbstractButton
{
    Q_OBJECT

public:
    SizeChip(const QString &sizeKey, const QString &text, QWidget *parent = nullptr);

    const QString &sizeKey() const { return m_key; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;
    bool m_selected = false;
};

// The colour and size picker: colours, the sizes of the selected colour, the price of the match.
class ColorSizeVariantPicker : public VariantPickerFrame
{
    Q_OBJECT

public:
    ColorSizeVariantPicker(const QList<PosMenuItemVariantView> &variants, const QString &priceUnit,
                           const VariantPickerMoneyFormatter &formatMoney, QWidget *parent = nullptr);

    const VariantPickerSelection &selection() const { return m_selection; }
    QList<ColorSwatch *> swatches() const { return m_swatches; }
    QList<SizeChip *> chips() const { return m_chips; }
    QLabel *totalLabel() const { return m_total; }
    PosStyledButton *cancelButton() const { return m_cancel; }
    PosStyledButton *addButton() const { return m_add; }

private:
    void rebuildChips();
    void refresh();

    VariantPickerSelection m_selection;
    QString m_priceUnit;
    VariantPickerMoneyFormatter m_format;
    QList<ColorSwatch *> m_swatches;
    QList<SizeChip *> m_chips;
    QWidget *m_chipBox;
    PosFlowLayout *m_chipFlow;
    QLabel *m_total;
    PosStyledButton *m_cancel;
    PosStyledButton *m_add;
};
