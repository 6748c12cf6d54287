/*
 * Runs the print agent from one widget: the constructor builds the view, takes over the session
 * and starts boot, which loops until the poller runs, the agent ends or a failure rules out
 * another try. m_error and m_running decide what showState displays; m_ended and m_leaving tell a
 * boot that is still waiting to give up. Both ways out, end and signOut, halt the work through
 * stopWork first. The screen can be deleted during any wait, so the coroutines check a guarded
 * pointer, or use only local copies, before they go on.
 */
#include "screens/print_agent/pos_print_agent_screen.h"

#include "core/pos_detached.h"
#include "core/pos_json_reader.h"
#include "data/pos_repositories.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_realtime_sync.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "screens/pos_page_route.h"
#include "screens/pos_screen_openers.h"
#include "screens/print_agent/pos_print_agent_status_card.h"
#include "services/permissions/pos_permissions.h"
#include "services/pos_api.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/app_error.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_close_guard.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"

#include <QCoroTimer>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Narrow at the end edge, where the text buttons bring their own padding.
constexpr QMargins kAgentBarPadding{16, 4, 8, 4};

const QString kAgentLog = QStringLiteral("PosPrintAgentScreen: ");
const QString kAgentTitlePrefix = QStringLiteral("محطة الطباعة — ");
const QString kAgentRunningTitle = QStringLiteral("محطة الطباعة تعمل");
const QString kAgentRunningBody = QStringLiteral(
    "يعمل في الخلفية — يمكنك إغلاق تطبيق الكاشير الرئيسي وستُطبَع أوامر المطبخ من الهاتف تلقائياً.\n\n"
    "إغلاق هذه النافذة يُخفِيها فقط ولا يوقف الطباعة. استخدم «إيقاف الوكيل» لإيقافها نهائياً.");
const QString kAgentErrorTitle = QStringLiteral("تعذّر تشغيل محطة الطباعة");
const QString kAgentNoRight = QStringLiteral("هذا الحساب لا يملك صلاحية طباعة المطبخ.");

// The screen that holds the agent's session: a new one (after a hand-off) takes it over from a
// failed one, whose late destruction must then leave the session's callback and printing alone.
QPointer<PosPrintAgentScreen> &agentSessionHolder()
{
    static QPointer<PosPrintAgentScreen> holder;
    return holder;
}

} // namespace

std::chrono::milliseconds PosPrintAgentScreen::retryWait(int failures)
{
    // Doubles until the limit is reached or passed, then cuts back to it: 1 failure gives 5 s, 2
    // give 10 s, 4 give 40 s, and 5 give 80 s, cut to 60 s. Leaving the loop at the limit also
    // keeps a long run of failures from overflowing the wait.
    std::chrono::milliseconds wait = firstRetryWait;
    for (int i = 1; i < failures && wait < longestRetryWait; ++i)
        wait *= 2;
    return std::min(wait, longestRetryWait);
}

PosPrintAgentScreen::PosPrintAgentScreen(std::shared_ptr<const PosRepositories> repositories, ExitQuietly exitQuietly,
                                         QWidget *parent, Options options)
    : QWidget(parent)
    , m_repositories(std::move(repositories))
    , m_exitQuietly(std::move(exitQuietly))
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("printAgentScreen"));
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    setPosRole(this, PosRoles::pageGround);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);

    auto *bar = new QWidget(this);
    setPosRole(bar, PosRoles::appBar);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setMinimumHeight(PosBarHeight::appBar);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(kAgentBarPadding);
    barRow->setSpacing(PosSpace::tight);
    // The restaurant's name comes from the server: plain text.
    m_title = PosKit::label(kAgentTitlePrefix + m_restaurantName, PosRoles::pageTitle, bar);
    m_title->setObjectName(QStringLiteral("printAgentTitle"));
    barRow->addWidget(m_title, 1);
    m_stop = new QPushButton(stopLabel, bar);
    m_stop->setObjectName(QStringLiteral("printAgentStop"));
    setPosRole(m_stop, PosRoles::dangerTextButton);
    m_signOut = new QPushButton(bar);
    m_signOut->setObjectName(QStringLiteral("printAgentSignOut"));
    setPosRole(m_signOut, PosRoles::textButton);
    PosKit::onLanguage(m_signOut, [this](const PosL10n &l10n) { m_signOut->setText(l10n.t(QStringLiteral("common.logout"))); });
    barRow->addWidget(m_stop);
    barRow->addWidget(m_signOut);
    column->addWidget(bar);

    auto *middle = new QVBoxLayout;
    middle->setContentsMargins(PosPadding::card);
    middle->addStretch(1);
    m_card = new PosPrintAgentStatusCard(this);
    m_card->setObjectName(QStringLiteral("printAgentStatusCard"));
    m_card->setMaximumWidth(cardMaxWidth);
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Centred by stretches, not by an alignment: a widget placed by alignment gets its preferred
    // size, and the wrapped lines of its texts would not get the height they need.
    auto *cardRow = new QHBoxLayout;
    cardRow->addStretch(1);
    // The large factor gives the card nearly the whole row until it meets its maximum width; the
    // side stretches then share the rest. In a row of 1000 pixels the card takes 420 and each side
    // 290.
    cardRow->addWidget(m_card, 100);
    cardRow->addStretch(1);
    middle->addLayout(cardRow);
    m_ring = new PosProgressRing(36, posRoleColor(PosColorRole::accent), 3.5, this);
    middle->addWidget(m_ring, 0, Qt::AlignHCenter);
    middle->addStretch(1);
    column->addLayout(middle, 1);

    // The callback given to the api below is held outside this screen and may be called after its
    // deletion, so it captures a guarded pointer instead of `this`.
    QPointer<PosPrintAgentScreen> self(this);
    connect(m_stop, &QPushButton::clicked, this, [self] {
        if (self)
            posRunDetached(self->quit(), kAgentLog);
    });
    connect(m_signOut, &QPushButton::clicked, this, [self] {
        if (self)
            posRunDetached(self->signOut(), kAgentLog);
    });
    // Neither an error nor the running flag is set yet, so this shows the progress ring.
    showState();

    agentSessionHolder() = this;
    // A rejected token ends the agent: it cannot print for anyone any more.
    m_repositories->api->setOnUnauthorized([self]() -> QCoro::Task<void> {
        if (self)
            co_await self->end(QStringLiteral("the server rejected the session"));
    });
    // Comes last because the boot runs at once up to its first wait, and relies on the widgets and
    // the callback set up above.
    posRunDetached(boot(), kAgentLog);
}

PosPrintAgentScreen::~PosPrintAgentScreen()
{
    if (agentSessionHolder() != this)
        return;
    m_repositories->api->setOnUnauthorized({});
    // The poller is shared by the whole process and would go on printing after this screen is
    // deleted.
    PosPrintQueuePoller::instance().stop();
}

QString PosPrintAgentScreen::title() const
{
    return m_title->text();
}

void PosPrintAgentScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Closing the window only hides it; printing goes on.
    QPointer<QWidget> w = window();
    // Done on show, when the screen sits in its final window. A screen without a parent is its own
    // window and gets no guard.
    if (w && w != this)
        PosCloseGuard::install(w, [w] {
            if (w)
                w->hide();
        });
}

void PosPrintAgentScreen::showState()
{
    m_title->setText(kAgentTitlePrefix + m_restaurantName);
    // An error wins over the running flag. Exactly one of card and ring is visible afterwards, so
    // callers set both members before they call this.
    if (m_error)
        m_card->showState(PosIcons::errorOutline, posRoleColor(PosColorRole::danger), kAgentErrorTitle, *m_error);
    else if (m_running)
        m_card->showState(PosIcons::print, posRoleColor(PosColorRole::success), kAgentRunningTitle, kAgentRunningBody);
    PosKit::setShown(m_card, m_error || m_running);
    PosKit::setShown(m_ring, !m_error && !m_running);
    emit stateChanged();
}

QCoro::Task<void> PosPrintAgentScreen::boot()
{
    QPointer<PosPrintAgentScreen> self(this);
    // A share of its own keeps the repositories alive through the waits, even when the screen and
    // its member are gone.
    const std::shared_ptr<const PosRepositories> repositories = m_repositories;
    for (int failures = 1;; ++failures) {
        // The failure is carried out of the handler because C++ allows no co_await inside a catch
        // block, and the retry below has to wait.
        std::exception_ptr failure;
        bool allowed = false;
        try {
            const PosBootstrapEntity boot = co_await repositories->useCases->commands.bootstrapApp.execute();
            if (!self)
                co_return;
            const Json &answer = boot.snapshot().snapshot();
            if (answer.contains("restaurant") && answer["restaurant"].is_object()) {
                // When no name can be read the earlier one stays. The title takes the new name at
                // the next showState.
                if (const std::optional<QString> name = PosJson::textOf(answer["restaurant"].value("name", Json())))
                    m_restaurantName = *name;
            }
            const PosPermissions permissions = co_await PosPermissions::load();
            if (!self)
                co_return;
            allowed = permissions.canPrintStationKitchen();
        } catch (...) {
            // A failed load of the permissions lands here too, and is retried or given up by the
            // same test as a failed bootstrap.
            failure = std::current_exception();
        }
        // A stop, a rejected token or a sign-out may have come during the waits; starting the
        // poller now would resume printing for a session that is being closed.
        if (!self || m_ended || m_leaving)
            co_return;
        if (!failure) {
            // An earlier attempt may have left its error text, which would hide the running card.
            m_error.reset();
            if (!allowed) {
                // Alive without the right, it would hold the agent's place and print nothing.
                m_error = kAgentNoRight;
                // Shown before end, so that the reason is on the card while the work is being
                // stopped.
                showState();
                co_await end(QStringLiteral("this account may not print kitchen tickets"));
                co_return;
            }
            PosPrintQueuePoller::instance().start(repositories, true);
            if (QWidget *w = window(); w && w != this)
                w->hide();
            m_running = true;
            showState();
            emit runningChanged(true);
            co_return;
        }
        m_error = PosNetworkErrors::friendlyMessage(failure);
        // Also done for failures that will be retried, so the card explains during the wait why
        // nothing prints; m_failed stays false in that case.
        showState();
        // The boot is a read: a time-out is tried again like a lost connection.
        if (!PosNetworkErrors::isRetryableRead(failure)) {
            qWarning().noquote() << kAgentLog + QStringLiteral("the boot failed:") << posErrorText(failure);
            m_failed = true;
            // showState has signalled already, but before m_failed was set, so listeners need a
            // second signal to see the flag.
            emit stateChanged();
            co_return;
        }
        // The count starts at 1 and grows with each pass: the third failure in a row waits 20 s.
        const std::chrono::milliseconds wait = retryWait(failures);
        qInfo().noquote() << kAgentLog + QStringLiteral("the server cannot be reached (%1); trying again in %2 s")
                                             .arg(posErrorText(failure))
                                             .arg(wait.count() / 1000);
        if (m_options.delay)
            co_await m_options.delay(wait);
        else
            co_await QCoro::sleepFor(wait);
        // Without this second check, an agent stopped or signed out during the wait would send
        // another bootstrap request.
        if (!self || m_ended || m_leaving)
            co_return;
    }
}

QCoro::Task<void> PosPrintAgentScreen::stopWork()
{
    // Stopped before the first wait, so no printing goes on while the real-time client closes.
    // Only process-wide objects are used here, which lets this finish after the screen is gone.
    PosPrintQueuePoller::instance().stop();
    try {
        co_await PosRealtimeSync::instance().stop();
    } catch (...) {
        // The session ends either way.
    }
}

QCoro::Task<void> PosPrintAgentScreen::end(QString reason)
{
    // The stop button and a rejected token can both arrive; only the first runs the exit function.
    if (m_ended)
        co_return;
    m_ended = true;
    m_running = false;
    qInfo().noquote() << kAgentLog + QStringLiteral("ending the print agent:") << reason;
    // Copied because the screen may be deleted while the work stops; the agent must still exit
    // then, so the call below needs no check of the screen.
    const ExitQuietly exitQuietly = m_exitQuietly;
    co_await stopWork();
    if (exitQuietly)
        exitQuietly();
}

QCoro::Task<void> PosPrintAgentScreen::quit()
{
    return end(QStringLiteral("stopped by the user"));
}

QCoro::Task<void> PosPrintAgentScreen::signOut()
{
    // Ignores a second click, and a sign-out after the agent has begun to end.
    if (m_leaving || m_ended)
        co_return;
    // Makes a waiting boot give up. end does not look at this flag, so the agent can still be
    // stopped during a sign-out.
    m_leaving = true;
    QPointer<PosPrintAgentScreen> self(this);
    const std::shared_ptr<const PosRepositories> repositories = m_repositories;
    // The sign-out's own answer is no rejected session.
    repositories->api->setOnUnauthorized({});
    m_running = false;
    co_await stopWork();
    // Never fails: the token and the stored rights are forgotten whatever the server answered.
    co_await repositories->useCases->commands.logout.execute();
    // The page may have been deleted or have left its stack during the waits, and then has no
    // place to give to the sign-in page.
    if (!self || !PosPageRoute::isShown(this))
        co_return;
    // With no sign-in opener installed this is null, and the agent's screen stays where it is.
    if (QWidget *signIn = PosScreenOpeners::signIn())
        PosPageRoute::replace(this, signIn);
}

#include "moc_pos_print_agent_screen.cpp"
