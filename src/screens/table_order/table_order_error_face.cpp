/*
 * Fills a widget with an error card and a back button, or leaves it empty. A call to showError
 * first clears the column and then builds new widgets from the exception it is given, so nothing
 * is updated in place. Taps leave as the signals retryTapped and backTapped, and the owner decides
 * what follows.
 */
#include "screens/table_order/table_order_error_face.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_styled_button.h"
#include "screens/table_order/looks/table_order_ui.h"

#include <QVBoxLayout>

TableOrderErrorFace::TableOrderErrorFace(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("errorFace"));
    // A layout constructed with a widget installs itself there; showError casts it back to
    // QVBoxLayout, so the two types must change together.
    new QVBoxLayout(this);
}

bool TableOrderErrorFace::showsError() const
{
    // Asks the child tree instead of a flag, so a card counts for as long as it is a child.
    return !findChildren<PosAppErrorState *>().isEmpty();
}

void TableOrderErrorFace::showError(const std::exception_ptr &error)
{
    QLayout *column = layout();
    // takeAt hands over the item, which must be deleted here, and gives null once the column is
    // empty. Stretches and spacing carry no widget, hence the inner test. deleteLater matters
    // because a tap on one of these buttons may be what led to this call.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (!error)
        return;
    auto *view = PosAppErrorState::fromError(
        error, [this] { emit retryTapped(); }, PosErrorLayout::fullPage, this);
    view->setObjectName(QStringLiteral("loadErrorView"));
    auto *back = new PosStyledButton(posL10n().t(QStringLiteral("common.back")),
                                     TableOrderUi::cartOutlinedBtn(posRoleColor(PosColorRole::text), posRoleColor(PosColorRole::line)), this);
    back->setObjectName(QStringLiteral("errorBack"));
    // Back points to the right in a right-to-left layout, so the glyphs swap.
    back->setGlyph(layoutDirection() == Qt::RightToLeft ? PosIcons::arrowForward : PosIcons::arrowBack);
    back->setMinimumWidth(PosOrderSize::errorBackWidth);
    connect(back, &QPushButton::clicked, this, &TableOrderErrorFace::backTapped);
    auto *box = static_cast<QVBoxLayout *>(column);
    // The card and, a gap under it, the way back, centred together.
    box->addStretch(1);
    box->addWidget(view);
    box->addSpacing(PosSpace::medium);
    box->addWidget(back, 0, Qt::AlignHCenter);
    box->addStretch(1);
}

#include "moc_table_order_error_face.cpp"
