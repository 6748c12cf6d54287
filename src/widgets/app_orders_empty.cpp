/*
 * Builds the panel that stands in for an online-order list without entries. The segment picks one
 * set of glyph, colour role and text key, and the constructor turns it into a badge and a wrapped
 * label. The label starts empty and gets its words from the language callback. The list form puts
 * an empty spacer on top, which is sized when the panel is shown in its window.
 */
#include "widgets/app_orders_empty.h"

#include "l10n/pos_l10n.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

struct AppOrdersEmptyLook
{
    QString glyph;
    PosColorRole color;
    QString key;
};

AppOrdersEmptyLook appOrdersEmptyLook(int segment)
{
    if (segment == 0)
        return {PosIcons::inbox, PosColorRole::warning, QStringLiteral("orders.emptyPending")};
    if (segment == 2)
        return {PosIcons::history, PosColorRole::mutedText, QStringLiteral("orders.emptyHistory")};
    return {PosIcons::deliveryDining, PosColorRole::info, QStringLiteral("orders.emptyActive")};
}

} // namespace

AppOrdersEmpty::AppOrdersEmpty(int segment, bool listForm, QWidget *parent)
    : QWidget(parent)
    , m_segment(segment)
    , m_listForm(listForm)
{
    setObjectName(QStringLiteral("appOrdersEmpty"));
    const AppOrdersEmptyLook look = appOrdersEmptyLook(segment);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::card);
    column->setSpacing(PosSpace::medium);
    if (listForm) {
        m_gap = new QWidget(this);
        column->addWidget(m_gap);
    } else {
        column->addStretch(1);
    }
    auto *icon = new PosIconView(look.glyph, 48, posRoleColor(look.color, 0.5), this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setBadge(96, posRoleColor(look.color, 0.1));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_text = PosKit::label(QString(), PosRoles::emptyText, this);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setWordWrap(true);
    PosKit::setAlignment(m_text, Qt::AlignCenter);
    column->addWidget(m_text);
    column->addStretch(1);
    // The key is copied into the closure because look is gone once the constructor returns.
    PosKit::onLanguage(this, [this, key = look.key](const PosL10n &l10n) { m_text->setText(l10n.t(key)); });
}

void AppOrdersEmpty::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeGap();
}

void AppOrdersEmpty::placeGap()
{
    // m_gap exists in the list form only; 12 % of a window 720 high is 86.4, cut to 86.
    if (m_gap && window())
        m_gap->setFixedHeight(int(window()->height() * 0.12));
}

#include "moc_app_orders_empty.cpp"
