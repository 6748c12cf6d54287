#pragma once

#include "domain/view_models/pos_menu_item_variant_view.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

#include <functional>

struct PosButtonLook;
class PosStyledButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The money text of a price, as the screen writes it.
using VariantPickerMoneyFormatter = std::function<QString(double)>;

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

// The pieces both forms build from: type, the header's content and the fixed-height buttons.
namespace VariantPickerParts {

inline const QColor shadeStart{0xC4, 0x1E, 0x26};
inline const QColor frameTint{0xF8, 0xFA, 0xFC};
inline const QColor iconTile{0xF3, 0xF4, 0xF6};

QFont font(const QWidget *widget, double size, int weight);
void setTextColor(QWidget *widget, const QColor &color);
QLabel *label(const QString &text, double size, int weight, const QColor &color, QWidget *parent);
// The header's content: an icon on a tile, the title above the item's name, the close button.
QToolButton *header(QVBoxLayout *box, bool shaded, const QString &glyph, const QString &title,
                    const QString &itemName);
PosStyledButton *button(const QString &text, const PosButtonLook &look, int height, QWidget *parent);
// The weight form's header band, shaded along the reading direction, or plain.
QWidget *band(bool shaded, double radius, QWidget *parent);

} // namespace VariantPickerParts
