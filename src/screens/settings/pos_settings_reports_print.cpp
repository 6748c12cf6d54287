// The print configuration of the settings and reports screen: what its two pages reach, the open
// menu section, loading the configuration once and saving it from the footer.
#include "screens/settings/pos_settings_reports_screen.h"

#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "theme/pos_color_role.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_snack_bar.h"

#include <QCoroSignal>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both ensurePrintLoaded and savePrint ask for this right; without it they return at once and tell
// the user nothing.
const QString printScreenRight = QStringLiteral("pos.settings");

// An already finished task, which the page hooks return when the screen is gone, so that a caller
// still has something to await.
QCoro::Task<void> screenPrintNothing()
{
    co_return;
}

} // namespace

bool PosSettingsReportsScreen::useLocalCashierPrinter() const
{
    return !m_reports->registers().isEmpty() || m_reports->boundRegisterId().has_value();
}

// With no section open m_nav is empty and equals neither value, so the answer is false.
bool PosSettingsReportsScreen::printNav() const
{
    return m_nav == PosSettingsNav::printStations || m_nav == PosSettingsNav::categories;
}

// Reads the configuration the first time; on later calls only this terminal's own cashier printer
// is laid over what is loaded.
QCoro::Task<void> PosSettingsReportsScreen::ensurePrintLoaded()
{
    if (!m_perms.hasExplicit(printScreenRight))
        co_return;
    // The screen can be destroyed during an await, so this pointer is checked before a member is
    // touched again.
    QPointer<PosSettingsReportsScreen> self(this);
    // Whether this terminal keeps the cashier printer is known only once the registers were read:
    // a load before that could send this terminal's printer to the server.
    if (!m_registersSyncedOnce) {
        co_await qCoro(this, &PosSettingsReportsScreen::firstRegisterSyncEnded);
        if (!self)
            co_return;
    }
    // Two calls can wait for the same signal; the one that resumes second finds the load running
    // and leaves it to the first.
    if (m_print->loading())
        co_return;
    if (!m_controller->printLoaded()) {
        co_await m_print->load(useLocalCashierPrinter());
        if (!self)
            co_return;
        // Set only after the load has returned: savePrint does nothing before that, and a load
        // that throws leaves the flag down, so the next call tries again.
        m_controller->setPrintLoaded(true);
    } else if (useLocalCashierPrinter()) {
        co_await m_print->overlayLocalCashierPrinter();
        if (!self)
            co_return;
    }
    notifyReports();
}

// Does nothing while a save is running or before the configuration was loaded, so an unread store
// is not written back.
QCoro::Task<void> PosSettingsReportsScreen::savePrint()
{
    if (!m_perms.hasExplicit(printScreenRight) || m_print->saving() || !m_controller->printLoaded())
        co_return;
    QPointer<PosSettingsReportsScreen> self(this);
    // A QCoro task starts when it is called, so the notify below already sees the save begun; its
    // result is awaited after that.
    auto save = m_print->save(useLocalCashierPrinter());
    notifyReports();
    const std::optional<QString> failure = co_await std::move(save);
    if (!self)
        co_return;
    // The result is told only on a visible screen, but the notify at the end runs in both cases.
    // An empty optional means success.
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

QToolButton *PosSettingsReportsScreen::headerBackButton()
{
    // Back points against the reading direction: left in left-to-right layouts, right in
    // right-to-left ones.
    const QString glyph = layoutDirection() == Qt::RightToLeft ? PosIcons::arrowForward : PosIcons::arrowBack;
    QToolButton *back = PosKit::iconButton(glyph, posRoleColor(PosColorRole::text), 22,
                                           posL10n().t(QStringLiteral("settings.backToCategories")));
    back->setObjectName(QStringLiteral("backToCategories"));
    connect(back, &QToolButton::clicked, this, &PosSettingsReportsScreen::closeCategory);
    return back;
}

std::optional<QString> PosSettingsReportsScreen::openSectionName() const
{
    if (m_nav != PosSettingsNav::categories || !m_openCategoryId)
        return std::nullopt;
    // An open id that the store does not know falls back to the general categories title, so the
    // header still has a name.
    const auto category = m_print->categoryById(*m_openCategoryId);
    return category ? category->name : posL10n().t(QStringLiteral("settings.categories"));
}

PosPrintPageHooks PosSettingsReportsScreen::printHooks()
{
    // The functions below capture this pointer instead of the screen, so a page that calls one too
    // late gets a finished task, no category or false.
    QPointer<PosSettingsReportsScreen> self(this);
    PosPrintPageHooks hooks;
    hooks.store = m_print.get();
    hooks.ensureLoaded = [self]() -> QCoro::Task<void> { return self ? self->ensurePrintLoaded() : screenPrintNothing(); };
    hooks.save = [self]() -> QCoro::Task<void> { return self ? self->savePrint() : screenPrintNothing(); };
    hooks.openCategoryId = [self]() -> std::optional<qint64> { return self ? self->m_openCategoryId : std::nullopt; };
    hooks.setOpenCategory = [self](std::optional<qint64> id) {
        if (!self)
            return;
        if (id)
            self->openCategory(*id);
        else
            self->closeCategory();
    };
    hooks.useLocalCashierPrinter = [self] { return self && self->useLocalCashierPrinter(); };
    return hooks;
}
