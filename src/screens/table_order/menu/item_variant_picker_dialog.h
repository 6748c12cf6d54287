#pragma once

#include "domain/view_models/pos_menu_item_variant_view.h"
#include "screens/table_order/menu/variant_picker_selection.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class PosFlowLayout;
class PosStyledButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// Asks which variant of a menu item to add. Variants without a meaningful colour give the grid of
// weight options (a tap chooses); otherwise the colour and size picker (a colour, a size of it,
// then "add to order"). Both are in-window overlays; a tap beside, Escape, the close button and
// Cancel give none.
class ItemVariantPickerDialog
{
public:
    using MoneyFormatter = std::function<QString(double)>;

    ItemVariantPickerDialog() = delete;

    // None also when the context or its window goes. The caller opens it only for an item with
    // at least one variant.
    static QCoro::Task<std::optional<PosMenuItemVariantView>> show(QWidget *context, QString currencyUnit,
                                                                   MoneyFormatter formatMoney, QString itemName,
                                                                   QList<PosMenuItemVariantView> variants);
    // A price as both forms write it: the formatter's text, a blank and the currency.
    static QString priceText(const MoneyFormatter &formatMoney, double price, const QString &currencyUnit,
                             Qt::LayoutDirection direction);
};

// The frame both forms share: a header band, a body that scrolls as a whole, buttons that stay.
// Its height follows its content up to what the overlay allows.
class VariantPickerFrame : public QFrame
{
    Q_OBJECT

public:
    struct Look
    {
        QColor background;
        double radius = 18;
        int maxWidth = 460;
    };

    VariantPickerFrame(Look look, QWidget *parent = nullptr);

    QVBoxLayout *headerBox() const { return m_headerBox; }
    QVBoxLayout *bodyBox() const { return m_bodyBox; }
    QHBoxLayout *buttonRow() const { return m_buttonRow; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *body() const { return m_body; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // Accepted with the chosen variant, or cancelled.
    void chosen(const PosMenuItemVariantView &variant);
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
    QVBoxLayout *m_headerBox;
    QScrollArea *m_scroll;
    QWidget *m_body;
    QVBoxLayout *m_bodyBox;
    QWidget *m_buttons;
    QHBoxLayout *m_buttonRow;
};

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
    double m_ratio;
};

// The weight-option grid: one card per variant, a tap chooses it.
class WeightVariantPicker : public VariantPickerFrame
{
    Q_OBJECT

public:
    WeightVariantPicker(const QString &itemName, const QList<PosMenuItemVariantView> &variants,
                        const QString &priceUnit, const ItemVariantPickerDialog::MoneyFormatter &formatMoney,
                        QWidget *parent = nullptr);

    int columns() const { return m_columns; }
    QList<WeightVariantCard *> cards() const { return m_cards; }
    QToolButton *closeButton() const { return m_close; }
    PosStyledButton *cancelButton() const { return m_cancel; }

private:
    int m_columns;
    QList<WeightVariantCard *> m_cards;
    QToolButton *m_close;
    PosStyledButton *m_cancel;
};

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
    ColorSizeVariantPicker(const QString &itemName, const QList<PosMenuItemVariantView> &variants,
                           const QString &priceUnit, const ItemVariantPickerDialog::MoneyFormatter &formatMoney,
                           QWidget *parent = nullptr);

    const VariantPickerSelection &selection() const { return m_selection; }
    QList<ColorSwatch *> swatches() const { return m_swatches; }
    QList<SizeChip *> chips() const { return m_chips; }
    QLabel *totalLabel() const { return m_total; }
    QToolButton *closeButton() const { return m_close; }
    PosStyledButton *cancelButton() const { return m_cancel; }
    PosStyledButton *addButton() const { return m_add; }

private:
    void rebuildChips();
    void refresh();

    VariantPickerSelection m_selection;
    QString m_priceUnit;
    ItemVariantPickerDialog::MoneyFormatter m_format;
    QList<ColorSwatch *> m_swatches;
    QList<SizeChip *> m_chips;
    QWidget *m_chipBox;
    PosFlowLayout *m_chipFlow;
    QLabel *m_total;
    QToolButton *m_close;
    PosStyledButton *m_cancel;
    PosStyledButton *m_add;
};
