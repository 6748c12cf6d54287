#pragma once

#include "domain/view_models/pos_menu_item_variant_view.h"
#include "theme/pos_color_role.h"
#include "widgets/pos_form_dialog.h"

#include <QFont>
#include <QString>

#include <functional>

struct PosDialogSizing;
class PosOverlay;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The money text of a price, as the screen writes it.
using VariantPickerMoneyFormatter = std::function<QString(double)>;

// What both forms share: the kit's dialog frame with the form's title, the item's name under it
// and its glyph; a body that scrolls as a whole; the frame's action row. Placed with insets and
// caps of its own.
class VariantPickerFrame : public PosFormDialog
{
    Q_OBJECT

public:
    explicit VariantPickerFrame(QWidget *parent = nullptr);

    QVBoxLayout *bodyBox() const { return m_bodyBox; }
    // The frame's close button; none until framed.
    QToolButton *closeButton() const;

    // Frames the picker and opens it over the context's window.
    PosOverlay *openOver(QWidget *context, const QString &title, const QString &itemName, const QString &glyph,
                         double maxWidth, const PosDialogSizing &sizing);

signals:
    // Accepted with the chosen variant, or cancelled.
    void chosen(const PosMenuItemVariantView &variant);
    void cancelled();

private:
    QVBoxLayout *m_bodyBox;
};

// The pieces both forms build from: type and text colour.
namespace VariantPickerParts {

QFont font(const QWidget *widget, double size, int weight);
// A plain-text label in the given type; its colour is one of the text roles.
QLabel *label(const QString &text, double size, int weight, PosColorRole color, QWidget *parent);

} // namespace VariantPickerParts
