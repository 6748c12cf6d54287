/*
 * A one-row band driven by setEditor(), which stores the table key, composes the sentence and
 * decides whether the band is shown. It starts hidden, and text() reports the sentence only while
 * it is not hidden.
 */
#include "screens/table_order/table_soft_lock_banner.h"

#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QHBoxLayout>

TableSoftLockBanner::TableSoftLockBanner(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("softLockBanner"));
    setPosRole(this, PosRoles::softLockBanner);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(PosPadding::slimRow);
    row->setSpacing(PosSpace::small);
    m_icon = new PosIconView(PosIcons::peopleOutline, 18, posRoleColor(PosColorRole::noticeText), this);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    // The name is a user's: the label draws it as plain text.
    m_text = new PosElidedLabel(QString(), 1, this);
    m_text->setObjectName(QStringLiteral("softLockText"));
    setPosRole(m_text, PosRoles::softLockText);
    row->addWidget(m_text, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    PosKit::setShown(this, false);
}

void TableSoftLockBanner::setEditor(const QString &tableKey, const std::optional<QString> &editorName)
{
    // Stored even when there is no name, so tableKey() follows the latest call while the band is
    // hidden.
    m_tableKey = tableKey;
    // None and a name of blanks both become empty here, which clears the text and hides the band;
    // "  Ana " gives the lead, one space and "Ana".
    const QString name = editorName.value_or(QString()).trimmed();
    const QString lead = PosLocaleController::instance().l10n().t(QStringLiteral("order.remoteEditorLead"));
    m_text->setText(name.isEmpty() ? QString() : lead + QLatin1Char(' ') + name);
    PosKit::setShown(this, !name.isEmpty());
}

QString TableSoftLockBanner::text() const
{
    // isHidden() is the band's own flag; isVisible() would also be false while a parent is not on
    // screen yet.
    return isHidden() ? QString() : m_text->text();
}

#include "moc_table_soft_lock_banner.cpp"
