/*
 * Provides the shell and text pieces that the variant forms share. The constructor puts an empty
 * column on the dialog for a form to fill, and openOver passes the title, item name, glyph and
 * sizing to the base class, which does the framing. The free functions build fonts and labels in
 * the app's typography.
 */
#include "screens/table_order/menu/variant_picker_frame.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_metrics.h"
#include "theme/pos_text_scaler.h"
#include "theme/pos_theme.h"
#include "theme/pos_typography.h"
#include "util/pos_menu_color.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_styled_button.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

VariantPickerFrame::VariantPickerFrame(QWidget *parent)
    : PosFormDialog(parent)
{
    // Installed as this widget's own layout, so a form adds to this column and must not set a
    // second layout.
    m_bodyBox = new QVBoxLayout(this);
    m_bodyBox->setContentsMargins(PosPadding::none);
    m_bodyBox->setSpacing(PosSpace::regular);
}

QToolButton *VariantPickerFrame::closeButton() const
{
    return frame() ? frame()->closeButton() : nullptr;
}

PosOverlay *VariantPickerFrame::openOver(QWidget *context, const QString &title, const QString &itemName,
                                         const QString &glyph, double maxWidth, const PosDialogSizing &sizing)
{
    return openFramed(context, title, itemName, glyph, maxWidth, sizing);
}

namespace VariantPickerParts {

QFont font(const QWidget *widget, double size, int weight)
{
    // The text scale is read at the time of the call; a font already made does not follow a later
    // change.
    return PosTypography::arabic({.fontSize = size, .fontWeight = weight}).toFont(widget->font(), PosTextScaler::current());
}

QLabel *label(const QString &text, double size, int weight, PosColorRole color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a name containing markup would be rendered
    // instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The new label is passed as the widget, so its own font is the base for the result.
    label->setFont(font(label, size, weight));
    setPosRole(label, posTextRole(color));
    return label;
}

} // namespace VariantPickerParts

#include "moc_variant_picker_frame.cpp"
