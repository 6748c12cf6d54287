/*
 * Puts a banner above the wrapped content and a covering layer over both, and decides from the
 * latest status which of them shows. The status arrives through the constructor or setStatus(),
 * retranslate() writes it into the labels of both surfaces, and refresh() then derives visibility,
 * the time left and the content's enabled state. The countdown keeps its own figure in
 * m_remaining, because the status holds only what the last check reported. Ticks lower that figure
 * and finally call the recheck action, whose owner is expected to answer through setStatus().
 */
#include "screens/shell/app_update_gate.h"

#include "background/pos_poll_timer.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "services/updates/app_update_check.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The gate's card stands alone in the middle of the window: roomier than a dialog.
constexpr QMargins kGateCardPadding{30, 28, 30, 28};

// Narrow at the end edge, where the banner's own button brings its padding.
constexpr QMargins kGateBannerPadding{16, 10, 8, 10};

const QColor kGateBannerGround{0xFF, 0xF7, 0xED};
const QColor kGateBannerBorder{0xFE, 0xD7, 0xAA};
const QColor kGateOrange{0xEA, 0x58, 0x0C};

// The light orange strip of an offered update.
class UpdateGateBanner : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), kGateBannerGround);
        // The border is a single row of pixels along the bottom edge, drawn after the ground so
        // that it stays on top.
        painter.fillRect(QRect(0, height() - 1, width(), 1), kGateBannerBorder);
    }
};

// The dark layer of a forced update: black at 72 %, taking every press, with the card in its
// middle.
class UpdateGateLayer : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // An alpha of 184 out of 255 gives the 72 %: 0.72 × 255 = 183.6, rounded up.
        painter.fillRect(rect(), QColor(0, 0, 0, 184));
    }
    // QWidget's own handlers ignore mouse events, which passes them on to the parent. These empty
    // ones leave the event accepted, so a press beside the card ends here.
    void mousePressEvent(QMouseEvent *) override {}
    void mouseReleaseEvent(QMouseEvent *) override {}
};

// The raised white card.
class UpdateGateCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The card is drawn smaller than the widget to leave room for the shadow, whose widest
        // ring spreads 6 pixels to either side.
        const QRectF card = QRectF(rect()).adjusted(6, 4, -6, -8);
        painter.setPen(Qt::NoPen);
        // Rings go from the widest and faintest to the narrowest and darkest: alpha is 2 at i = 6
        // and 12 at i = 1. They overlap, so the shadow deepens towards the card, and the +3 shifts
        // it downwards.
        for (int i = 6; i >= 1; --i) {
            painter.setBrush(QColor(0, 0, 0, 14 - 2 * i));
            painter.drawRoundedRect(card.adjusted(-i, -i + 3, i, i + 3), PosRadius::updateCard + i, PosRadius::updateCard + i);
        }
        painter.setBrush(posRoleColor(PosColorRole::surface));
        painter.drawRoundedRect(card, PosRadius::updateCard, PosRadius::updateCard);
    }
};

} // namespace

// The status is moved into m_status, so m_remaining has to be read from the member and not from
// the parameter. This relies on m_status being declared before m_remaining in the class.
AppUpdateGate::AppUpdateGate(QWidget *content, AppUpdateStatus status, std::function<void()> recheck, QWidget *parent,
                             Options options)
    : QWidget(parent)
    , m_content(content)
    , m_status(std::move(status))
    , m_recheckAction(std::move(recheck))
    , m_timer(options.makeTimer ? options.makeTimer() : std::make_unique<PosPollTimer>())
    , m_remaining(m_status.secondsRemaining())
{
    setObjectName(QStringLiteral("appUpdateGate"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);

    m_banner = new UpdateGateBanner(this);
    m_banner->setObjectName(QStringLiteral("updateBanner"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(kGateBannerPadding);
    bannerRow->setSpacing(PosSpace::medium);
    bannerRow->addWidget(new PosIconView(PosIcons::info, 24, kGateOrange, m_banner), 0, Qt::AlignTop);
    auto *bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(PosSpace::hairline);
    m_bannerTitle = PosKit::label(QString(), PosRoles::bannerTitle, m_banner);
    m_bannerBody = PosKit::label(QString(), PosRoles::bannerDetail, m_banner);
    m_bannerBody->setWordWrap(true);
    m_bannerRemaining = PosKit::label(QString(), PosRoles::bannerTitle, m_banner);
    m_bannerRemaining->setObjectName(QStringLiteral("updateRemaining"));
    bannerTexts->addWidget(m_bannerTitle);
    bannerTexts->addWidget(m_bannerBody);
    bannerTexts->addWidget(m_bannerRemaining);
    bannerRow->addLayout(bannerTexts, 1);
    m_bannerDownload = new QPushButton(m_banner);
    setPosRole(m_bannerDownload, PosRoles::textButton);
    bannerRow->addWidget(m_bannerDownload, 0, Qt::AlignVCenter);
    m_bannerClose = PosKit::iconButton(PosIcons::close, posRoleColor(PosColorRole::mutedText), 20, QString(), m_banner);
    bannerRow->addWidget(m_bannerClose, 0, Qt::AlignTop);
    column->addWidget(m_banner);

    m_content->setParent(this);
    // The stretch gives the content all the height the banner leaves, and the whole height once
    // the banner is hidden.
    column->addWidget(m_content, 1);

    // The layer is deliberately not added to the column: it has to lie over the banner and the
    // content, so refresh() and resizeEvent() set its geometry by hand.
    m_forced = new UpdateGateLayer(this);
    m_forced->setObjectName(QStringLiteral("updateForcedLayer"));
    auto *layerColumn = new QVBoxLayout(m_forced);
    layerColumn->setContentsMargins(PosPadding::card);
    auto *card = new UpdateGateCard(m_forced);
    card->setMaximumWidth(cardMaxWidth);
    // A vertical policy of Maximum keeps the card from growing past its size hint; the equal
    // stretches above and below then centre it.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(kGateCardPadding);
    cardColumn->setSpacing(PosSpace::medium);
    cardColumn->addWidget(new PosIconView(PosIcons::fileDownload, 56, posRoleColor(PosColorRole::accent), card), 0, Qt::AlignHCenter);
    m_forcedTitle = PosKit::label(QString(), PosRoles::errorTitle, card);
    PosKit::setAlignment(m_forcedTitle, Qt::AlignCenter);
    m_forcedBody = PosKit::label(QString(), PosRoles::errorBody, card);
    PosKit::setAlignment(m_forcedBody, Qt::AlignCenter);
    m_forcedBody->setWordWrap(true);
    cardColumn->addWidget(m_forcedTitle);
    cardColumn->addWidget(m_forcedBody);
    cardColumn->addSpacing(PosSpace::snug);
    m_forcedDownload = new QPushButton(card);
    setPosRole(m_forcedDownload, PosRoles::filledButton);
    m_forcedDownload->setIcon(PosIcons::icon(PosIcons::fileDownload, posRoleColor(PosColorRole::onAccent)));
    m_forcedDownload->setIconSize(QSize(PosSize::downloadIcon, PosSize::downloadIcon));
    cardColumn->addWidget(m_forcedDownload);
    m_recheck = new QPushButton(card);
    setPosRole(m_recheck, PosRoles::textButton);
    cardColumn->addWidget(m_recheck, 0, Qt::AlignHCenter);
    layerColumn->addStretch(1);
    layerColumn->addWidget(card, 0, Qt::AlignHCenter);
    layerColumn->addStretch(1);
    m_forced->hide();

    connect(m_bannerDownload, &QPushButton::clicked, this, [this] { openDownload(); });
    connect(m_forcedDownload, &QPushButton::clicked, this, [this] { openDownload(); });
    // The dismissal lasts across later grace statuses. Only a changed status that is forced clears
    // it, in setStatus().
    connect(m_bannerClose, &QToolButton::clicked, this, [this] {
        m_dismissed = true;
        refresh();
    });
    connect(m_recheck, &QPushButton::clicked, this, [this] {
        if (m_recheckAction)
            m_recheckAction();
    });
    connect(m_timer.get(), &PosPollTimer::timeout, this, [this] { onTick(); });

    PosKit::onLanguage(this, [this](const PosL10n &) { retranslate(); });
    startCountdownIfDue();
}

AppUpdateGate::~AppUpdateGate()
{
    m_timer->stop();
}

// Minutes are rounded down: 5430 seconds give 1 h and 30 min, 7199 give 1 h and 59 min. An empty
// result makes refresh() hide the label.
QString AppUpdateGate::remainingText(qint64 seconds, const PosL10n &l10n)
{
    if (seconds < 1)
        return QString();
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    if (h > 0)
        return l10n.t(QStringLiteral("update.remainingHm"), {{QStringLiteral("h"), h}, {QStringLiteral("m"), m}});
    // From 1 to 59 seconds the division gives 0 minutes, so the text says 1 while there is still
    // time left.
    return l10n.t(QStringLiteral("update.remainingM"), {{QStringLiteral("m"), std::max<qint64>(m, 1)}});
}

QString AppUpdateGate::bodyText(const AppUpdateStatus &status, const PosL10n &l10n)
{
    // A message of nothing but white space counts as none, and the built-in text is used.
    const QString message = status.message().value_or(QString()).trimmed();
    if (!message.isEmpty())
        return message;
    const QString version = PosBidi::isolateLtr(status.latestVersion().value_or(QString()));
    const QString key = status.phase() == QLatin1String("forced") ? QStringLiteral("update.forcedBody")
                                                                  : QStringLiteral("update.graceBody");
    return l10n.t(key, {{QStringLiteral("v"), version}});
}

void AppUpdateGate::setStatus(AppUpdateStatus status)
{
    // Compared before the move below overwrites the old status. A check that repeats the same
    // phase and seconds must not wind the countdown back: if it reports 600 again while
    // m_remaining is down to 540, 540 stays. The message and the download address are still taken
    // from the new status.
    const bool same = status.phase() == m_status.phase() && status.secondsRemaining() == m_status.secondsRemaining();
    m_status = std::move(status);
    if (!same) {
        m_remaining = m_status.secondsRemaining();
        // A lock ends an earlier dismissal, so if the phase later returns to grace the banner
        // shows again.
        if (m_status.isForced())
            m_dismissed = false;
        startCountdownIfDue();
    }
    retranslate();
}

void AppUpdateGate::startCountdownIfDue()
{
    // m_countdownRunning is never reset, so the timer is started here once at most. A later figure
    // is simply picked up by the ticks already running.
    if (m_countdownRunning || !m_status.isGrace() || m_status.secondsRemaining().value_or(0) <= 0)
        return;
    m_countdownRunning = true;
    m_timer->start(std::chrono::milliseconds(tickMs));
}

// Lowers the time left by one step and asks for a new check when it is used up. With 45 seconds
// left, the first tick shows 15; the second reaches 0 and calls the recheck action. While the
// figure stays at 0, later ticks ask again, so a check that brought no change is repeated every 30
// seconds.
void AppUpdateGate::onTick()
{
    // Once started it runs for the gate's life.
    m_timer->start(std::chrono::milliseconds(tickMs));
    // Without a time limit there is nothing to count, but the timer stays armed for a status that
    // brings one.
    if (!m_remaining)
        return;
    const qint64 before = *m_remaining;
    // The 30 is tickMs in seconds; the two have to change together.
    m_remaining = std::max<qint64>(0, before - 30);
    refresh();
    // Called last because the action may lead straight back into setStatus(), which replaces
    // m_remaining.
    if (before <= 30 && m_recheckAction)
        m_recheckAction();
}

// Reads the address at the moment of the click, so both buttons follow the latest status.
void AppUpdateGate::openDownload()
{
    // Only an absolute http or https address with a host is handed to the system.
    if (const std::optional<QUrl> url = AppUpdateCheck::openableDownloadUrl(m_status.downloadUrl()))
        QDesktopServices::openUrl(*url);
}

// Fills the banner and the forced card alike, whichever is showing, so a change of phase needs no
// other text path. It ends in refresh() because the time left is a translated text too.
void AppUpdateGate::retranslate()
{
    const PosL10n &l10n = posL10n();
    m_bannerTitle->setText(l10n.t(QStringLiteral("update.graceTitle")));
    m_forcedTitle->setText(l10n.t(QStringLiteral("update.forcedTitle")));
    const QString body = bodyText(m_status, l10n);
    m_bannerBody->setText(body);
    m_forcedBody->setText(body);
    m_bannerDownload->setText(l10n.t(QStringLiteral("update.download")));
    m_forcedDownload->setText(l10n.t(QStringLiteral("update.download")));
    m_recheck->setText(l10n.t(QStringLiteral("update.recheck")));
    m_bannerClose->setToolTip(l10n.t(QStringLiteral("common.close")));
    refresh();
}

void AppUpdateGate::refresh()
{
    const bool offered = m_status.updateAvailable() && m_status.phase() != QLatin1String("ok");
    const bool forced = m_status.isForced();
    const bool bannerShown = offered && !forced && !m_dismissed;
    // m_remaining is empty only when the status has no seconds either; the fallback then gives 0,
    // and the label is hidden.
    const qint64 seconds = m_remaining ? *m_remaining : m_status.secondsRemaining().value_or(0);
    const QString remaining = remainingText(seconds, posL10n());
    m_bannerRemaining->setText(remaining);
    PosKit::setShown(m_bannerRemaining, !remaining.isEmpty());
    PosKit::setShown(m_banner, bannerShown);
    // Under the forced layer the content takes no mouse, key or focus.
    m_content->setEnabled(!forced);
    if (forced) {
        // The geometry is set again here because no layout does it, and raise() puts the layer
        // above the banner and the content.
        m_forced->setGeometry(rect());
        m_forced->show();
        m_forced->raise();
        if (m_content->isAncestorOf(QApplication::focusWidget()))
            m_recheck->setFocus();
    } else {
        m_forced->hide();
    }
}

void AppUpdateGate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Done even while the layer is hidden, so that it already fits when it is shown.
    m_forced->setGeometry(rect());
}

#include "moc_app_update_gate.cpp"
