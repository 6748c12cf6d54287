// The print configuration of the settings and reports screen: its two sections, the open menu
// section, loading the configuration once and saving it from the footer.
#include "screens/settings/pos_settings_reports_screen.h"

#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "theme/pos_colors.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_snack_bar.h"

#include <QCoroSignal>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString printScreenRight = QStringLiteral("pos.settings");

} // namespace

bool PosSettingsReportsScreen::useLocalCashierPrinter() const
{
    return !m_registers.isEmpty() || m_boundRegisterId.has_value();
}

bool PosSettingsReportsScreen::printNav() const
{
    return m_nav == PosSettingsNav::printStations || m_nav == PosSettingsNav::categories;
}

QCoro::Task<void> PosSettingsReportsScreen::ensurePrintLoaded()
{
    if (!m_perms.hasExplicit(printScreenRight))
        co_return;
    QPointer<PosSettingsReportsScreen> self(this);
    // Whether this terminal keeps the cashier printer is known only once the registers were read:
    // a load before that could send this terminal's printer to the server.
    if (!m_registersSyncedOnce) {
        co_await qCoro(this, &PosSettingsReportsScreen::firstRegisterSyncEnded);
        if (!self)
            co_return;
    }
    if (m_print->loading())
        co_return;
    if (!m_controller->printLoaded()) {
        co_await m_print->load(useLocalCashierPrinter());
        if (!self)
            co_return;
        m_controller->setPrintLoaded(true);
    } else if (useLocalCashierPrinter()) {
        co_await m_print->overlayLocalCashierPrinter();
        if (!self)
            co_return;
    }
    notifyReports();
}

QCoro::Task<void> PosSettingsReportsScreen::savePrint()
{
    if (!m_perms.hasExplicit(printScreenRight) || m_print->saving() || !m_controller->printLoaded())
        co_return;
    QPointer<PosSettingsReportsScreen> self(this);
    auto save = m_print->save(useLocalCashierPrinter());
    notifyReports();
    const std::optional<QString> failure = co_await std::move(save);
    if (!self)
        co_return;
    if (isVisible()) {
        if (failure)
            PosSnackBar::showFailure(this, *failure);
        else
            PosSnackBar::showMessage(this, posL10n().t(QStringLiteral("settings.printSaved")));
    }
    notifyReports();
}

void PosSettingsReportsScreen::openCategory(qint64 id)
{
    m_openCategoryId = id;
    notifyReports();
}

void PosSettingsReportsScreen::closeCategory()
{
    m_openCategoryId.reset();
    notifyReports();
}

QString PosSettingsReportsScreen::openCategoryTitle() const
{
    if (m_openCategoryId)
        if (const auto category = m_print->categoryById(*m_openCategoryId))
            return category->name;
    return posL10n().t(QStringLiteral("settings.categoryItems"));
}

QToolButton *PosSettingsReportsScreen::headerBackButton()
{
    const QString glyph = layoutDirection() == Qt::RightToLeft ? PosIcons::arrowForward : PosIcons::arrowBack;
    QToolButton *back = PosKit::iconButton(glyph, PosColors::darkText, 22,
                                           posL10n().t(QStringLiteral("settings.backToCategories")));
    back->setObjectName(QStringLiteral("backToCategories"));
    connect(back, &QToolButton::clicked, this, &PosSettingsReportsScreen::closeCategory);
    return back;
}

void PosSettingsReportsScreen::addOpenSectionGroup()
{
    // Tiles built again while the sidebar shows: shown at once and the column held at their
    // height, so that its scroll area does not squeeze them.
    QTimer::singleShot(0, this, [self = QPointer<PosSettingsReportsScreen>(this)] {
        if (!self || !self->m_sidebarNav->parentWidget())
            return;
        for (const auto &[nav, tile] : std::as_const(self->m_tiles))
            tile->show();
        for (QLabel *label : std::as_const(self->m_groupLabels))
            label->show();
        if (self->m_openSectionTile)
            self->m_openSectionTile->show();
        self->m_sidebarNav->activate();
        self->m_sidebarNav->parentWidget()->setMinimumHeight(self->m_sidebarNav->totalMinimumSize().height());
    });
    if (m_nav != PosSettingsNav::categories || !m_openCategoryId)
        return;
    QLabel *label = PosSettingsUi::sectionLabel(posL10n().t(QStringLiteral("settings.openSection")));
    label->setObjectName(QStringLiteral("settings.openSection"));
    label->setContentsMargins(6, 10, 6, 2);
    m_sidebarNav->addWidget(label);
    m_groupLabels.append(label);
    const auto category = m_print->categoryById(*m_openCategoryId);
    PosSidebarTile *tile = PosSettingsUi::sidebarTile(
        PosIcons::menu, category ? category->name : posL10n().t(QStringLiteral("settings.categories")), [] {}, true, true);
    tile->setObjectName(QStringLiteral("openSection"));
    tile->setMinimumHeight(44);
    m_sidebarNav->addWidget(tile);
    m_openSectionTile = tile;
}

QWidget *PosSettingsReportsScreen::printBodyFor(PosSettingsNav nav)
{
    if (nav == PosSettingsNav::printStations) {
        if (QWidget *known = m_bodyByNav.value(int(nav)))
            return known;
        auto *body = new PosPrintStationsSection(m_print.get());
        m_bodies->addWidget(body);
        m_bodyByNav.insert(int(nav), body);
        return body;
    }
    if (nav != PosSettingsNav::categories)
        return nullptr;
    if (m_openCategoryId) {
        if (m_openCategoryBody && m_openCategoryBody->categoryId() == *m_openCategoryId)
            return m_openCategoryBody;
        // Another section opens with an empty search.
        delete m_openCategoryBody;
        m_openCategoryBody = new PosPrintCategoryItemsSection(m_print.get(), *m_openCategoryId);
        m_bodies->addWidget(m_openCategoryBody);
        return m_openCategoryBody;
    }
    if (m_openCategoryBody)
        m_openCategoryBody->deleteLater();
    if (QWidget *known = m_bodyByNav.value(int(nav)))
        return known;
    auto *body = new PosPrintCategoriesListSection(m_print.get());
    m_bodies->addWidget(body);
    m_bodyByNav.insert(int(nav), body);
    return body;
}

bool PosSettingsReportsScreen::refreshPrintBody(QWidget *body)
{
    QPointer<PosSettingsReportsScreen> self(this);
    auto onChanged = [self] {
        if (self && self->isVisible())
            self->notifyReports();
    };
    if (auto *stations = qobject_cast<PosPrintStationsSection *>(body)) {
        stations->setInputs({onChanged, m_marketPos, useLocalCashierPrinter()});
        return true;
    }
    if (auto *list = qobject_cast<PosPrintCategoriesListSection *>(body)) {
        list->setInputs({[self](qint64 id) {
                             if (self)
                                 self->openCategory(id);
                         },
                         m_marketPos});
        return true;
    }
    if (auto *items = qobject_cast<PosPrintCategoryItemsSection *>(body)) {
        items->setInputs({onChanged, m_marketPos});
        return true;
    }
    return false;
}
