/*
 * Builds a window's content in a fixed order: screen openers, layout and page stack, text scaling,
 * language, then the home page. In the normal mode that is the sign-in gate, whose first painted
 * page is reported once through an application-wide event filter. In the print agent it is a blank
 * page that reads the token from the shared PosApi and gives way to the agent's screen; a token
 * handed over later can start that boot again. Language changes come back through applyLocale.
 */
#include "app/velmora_pos_app.h"

#include "app/pos_screen_wiring.h"
#include "app/pos_startup_log.h"
#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "l10n/pos_locale_controller.h"
#include "l10n/pos_locale_scope.h"
#include "screens/pos_page_route.h"
#include "screens/print_agent/pos_print_agent_screen.h"
#include "screens/shell/pos_shell_screen.h"
#include "screens/sign_in/pos_auth_gate.h"
#include "services/pos_api.h"
#include "theme/pos_text_scaler.h"
#include "widgets/pos_app_direction.h"
#include "widgets/pos_page_stack.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPosStartup, "velmora.startup", QtWarningMsg)

namespace {

// The print agent's first page: nothing to see; it reads the handed-over token back and opens
// the agent's screen, or ends the agent when there is none.
class PosAutoHomePage : public QWidget
{
public:
    PosAutoHomePage(std::shared_ptr<const PosRepositories> repositories, VelmoraPosApp::ExitQuietly exitQuietly)
        : m_repositories(std::move(repositories))
        , m_exitQuietly(std::move(exitQuietly))
    {
        setObjectName(QStringLiteral("autoHome"));
        // Once it stands on its page stack.
        QMetaObject::invokeMethod(
            this, [this] { posRunDetached(open(), QStringLiteral("PosAutoHome: ")); }, Qt::QueuedConnection);
    }

private:
    QCoro::Task<void> open()
    {
        // The page may be destroyed while the token is being read, so what is needed after the
        // wait is copied out of the members first.
        QPointer<PosAutoHomePage> self(this);
        const std::shared_ptr<const PosRepositories> repositories = m_repositories;
        const VelmoraPosApp::ExitQuietly exitQuietly = m_exitQuietly;
        std::optional<QString> token;
        try {
            token = co_await repositories->api->getToken();
        } catch (...) {
            // A failed read counts as no token and takes the same quiet exit.
            token.reset();
        }
        // Tested before the page itself, so a missing or empty token ends the agent even when this
        // page is already gone.
        if (!token || token->isEmpty()) {
            if (exitQuietly)
                exitQuietly();
            co_return;
        }
        // Another page may have taken this one's place during the wait; then nothing is opened.
        // The guard comes first because the second test uses the page's pointer.
        if (!self || !PosPageRoute::isShown(this))
            co_return;
        PosPageRoute::replace(this, new PosPrintAgentScreen(repositories, exitQuietly));
    }

    const std::shared_ptr<const PosRepositories> m_repositories;
    const VelmoraPosApp::ExitQuietly m_exitQuietly;
};

} // namespace

VelmoraPosApp::VelmoraPosApp(PosLocaleController &localeController, std::shared_ptr<PosApi> api, bool printAgent,
                             ExitQuietly exitQuietly, QWidget *window)
    : QWidget(window)
    , m_controller(&localeController)
    , m_api(std::move(api))
    , m_printAgent(printAgent)
    , m_exitQuietly(std::move(exitQuietly))
{
    setObjectName(QStringLiteral("velmoraPosApp"));
    // Set before the home page exists, so that it can open other pages from the start.
    PosShellScreen::setTabFactory(&PosHomeTabs::create);
    posInstallScreenOpeners();
    // The window must come without a layout, since Qt does not let a second one replace the first.
    auto *fill = new QVBoxLayout(window);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_pages = new PosPageStack(this);
    column->addWidget(m_pages);

    // The theme with the text scale of the window's size class, replaced (not multiplied) on
    // every change of class.
    m_scaler = new PosTextScaler(window);
    posFollowLocaleDirection(localeController);
    // Every page reaches the translations through this scope and retranslates on a change.
    new PosLocaleScope(localeController, this, [this](const PosL10n &) { applyLocale(); });
    // The scope's callback serves later changes; this call sets the title, locale and translator
    // before the home page is built.
    applyLocale();

    QWidget *home = nullptr;
    if (m_printAgent) {
        home = new PosAutoHomePage(PosRepositoriesFactory::load(m_api), m_exitQuietly);
        m_pages->replace(home);
        m_firstPageShown = true; // nothing of the agent is ever painted
    } else {
        auto *gate = new PosAuthGate(localeController);
        home = gate;
        m_pages->replace(home);
        auto watch = [this, gate] {
            if (QWidget *content = gate->content())
                watchFirstPaint(content, content->objectName() == QLatin1String("loginScreen")
                                             ? QStringLiteral("login")
                                             : QStringLiteral("activation"));
        };
        // A gate that has finished loading may already have sent its signal, so its content is
        // then watched directly.
        if (gate->isLoading())
            connect(gate, &PosAuthGate::loaded, this, watch);
        else
            watch();
    }
}

void VelmoraPosApp::takeHandedToken()
{
    if (!m_printAgent)
        return;
    // The cast gives null for a page of another type. So a failed agent screen, a login page or a
    // boot page is replaced, while an agent screen that has not failed stays. The caller has
    // already saved the token on the shared PosApi, where the new boot page reads it.
    const auto *agent = qobject_cast<const PosPrintAgentScreen *>(m_pages->current());
    if (agent && !agent->hasFailed())
        return;
    m_pages->pushAndClear(new PosAutoHomePage(PosRepositoriesFactory::load(m_api), m_exitQuietly));
}

VelmoraPosApp::~VelmoraPosApp()
{
    // Does nothing if the filter was never installed or went with the first paint.
    qApp->removeEventFilter(this);
    if (m_toolkitTranslator)
        QCoreApplication::removeTranslator(m_toolkitTranslator.get());
}

QString VelmoraPosApp::applicationTitle(bool printAgent, const PosL10n &l10n)
{
    return printAgent ? QStringLiteral("Velmora — محطة الطباعة") : l10n.t(QStringLiteral("app.title"));
}

QString VelmoraPosApp::toolkitLanguage(const PosLocaleController &controller)
{
    return PosLocales::materialLocale(controller.locale());
}

void VelmoraPosApp::applyLocale()
{
    if (!m_controller)
        return;
    const QString title = applicationTitle(m_printAgent, m_controller->l10n());
    QGuiApplication::setApplicationDisplayName(title);
    if (!m_printAgent)
        window()->setWindowTitle(title);

    // The toolkit's own texts and formats follow the interface language, never the system's.
    const QString language = toolkitLanguage(*m_controller);
    QLocale::setDefault(QLocale(language));
    // The old translator is removed while it still exists; left installed, it would go on
    // answering for texts the new language lacks.
    if (m_toolkitTranslator) {
        QCoreApplication::removeTranslator(m_toolkitTranslator.get());
        m_toolkitTranslator.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    // For "ar" this loads ":/qt_translations/qtbase_ar.qm". If loading fails, no translator is
    // kept and the toolkit shows its built-in texts.
    if (translator->load(QStringLiteral(":/qt_translations/qtbase_%1.qm").arg(language))) {
        QCoreApplication::installTranslator(translator.get());
        // Installing does not pass ownership, so the member keeps the translator alive as long as
        // it is in use.
        m_toolkitTranslator = std::move(translator);
    }
}

void VelmoraPosApp::watchFirstPaint(QWidget *page, const QString &name)
{
    // One page is watched at a time. If it is destroyed before it was painted, the guarded pointer
    // turns null and a later page can be watched.
    if (m_firstPageShown || m_firstPage)
        return;
    m_firstPage = page;
    m_firstPageName = name;
    // A page covered by opaque children gets no paint event of its own: the first paint of any
    // widget of the page counts.
    qApp->installEventFilter(this);
}

bool VelmoraPosApp::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the events of the whole application, so the cheap type test comes first, and
    // the widget test must precede the cast.
    if (event->type() == QEvent::Paint && !m_firstPageShown && m_firstPage && watched->isWidgetType()
        && (watched == m_firstPage || m_firstPage->isAncestorOf(static_cast<QWidget *>(watched)))) {
        // The flag is set and the filter removed before the signal goes out, so a slot that causes
        // more painting cannot trigger a second report.
        m_firstPageShown = true;
        qApp->removeEventFilter(this);
        qCInfo(lcPosStartup).noquote() << "first page shown:" << m_firstPageName;
        emit firstPageShown(m_firstPageName);
    }
    // The event is passed on, not swallowed; the signal therefore comes just before the widget
    // handles its paint.
    return QWidget::eventFilter(watched, event);
}

#include "moc_velmora_pos_app.cpp"
