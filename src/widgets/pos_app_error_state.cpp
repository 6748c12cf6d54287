/*
 * Turns a classified failure into a finished widget. fromMessage wraps its text as an exception
 * and hands it to fromError, which classifies it and calls the constructor. The constructor looks
 * up the texts, then builds either the card or the banner from them. The two builders create
 * m_retry only when there is a handler, and the constructor wires it afterwards. Icon, colours and
 * text keys are derived from the kind, so both forms agree for the same failure.
 */
#include "widgets/pos_app_error_state.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Room above the badge.
constexpr QMargins kErrorCardPadding{24, 28, 24, 24};
// The card asks for its full width and takes less only when the page is narrower; it is as
// tall as its wrapped texts need at that width.
class ErrorCardFrame : public QFrame
{
public:
    using QFrame::QFrame;
    // Until the card is shown its width is not laid out yet, so the height is worked out at full
    // card width. Once visible, a page that leaves it less width makes the texts wrap onto more
    // lines, and the hint grows taller with them; the width asked for stays the same.
    QSize sizeHint() const override
    {
        const int at = isVisible() ? std::min(width(), PosSize::messageCard) : PosSize::messageCard;
        return {PosSize::messageCard, heightForWidth(at)};
    }
    // The height in the hint is also the least height, so a short page cannot squash the texts,
    // while the width may shrink to what the contents need.
    QSize minimumSizeHint() const override { return {QFrame::minimumSizeHint().width(), sizeHint().height()}; }
};

// What the kind's icon and tint mean.
PosColorRole roleOf(AppErrorKind kind)
{
    switch (kind) {
    case AppErrorKind::offline:
    case AppErrorKind::timeout: return PosColorRole::warning;
    case AppErrorKind::server:
    case AppErrorKind::badResponse: return PosColorRole::danger;
    default: return PosColorRole::accent;
    }
}

} // namespace

PosAppErrorState::PosAppErrorState(AppErrorKind kind, std::optional<QString> detail, Retry onRetry,
                                   PosErrorLayout layout, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_detail(std::move(detail))
    , m_onRetry(std::move(onRetry))
    , m_layout(layout)
{
    const PosL10n &l10n = PosLocaleController::instance().l10n();
    // Both texts must be set before a builder runs, since the builders read m_title and m_body.
    m_title = l10n.t(titleKey(kind));
    m_body = l10n.t(bodyKey(kind));
    // A detail of blanks only is kept for detail() but takes no line in the view.
    const bool showDetail = m_detail && !m_detail->trimmed().isEmpty();
    if (layout == PosErrorLayout::banner)
        buildBanner(showDetail);
    else
        buildCard(showDetail);
    // Null when no handler was given, because the builders then add no button.
    if (m_retry) {
        m_retry->setObjectName(QStringLiteral("retry"));
        connect(m_retry, &QPushButton::clicked, this, [this] {
            if (m_onRetry)
                m_onRetry();
        });
        // Only this caption is registered for language changes; title and body keep the words they
        // were built with.
        PosKit::onLanguage(m_retry, [retry = m_retry](const PosL10n &l10n) {
            retry->setText(l10n.t(QStringLiteral("common.retry")));
        });
    }
}

PosAppErrorState *PosAppErrorState::fromError(const std::exception_ptr &error, Retry onRetry, PosErrorLayout layout,
                                              QWidget *parent)
{
    const ClassifiedAppError classified = classifyAppError(error);
    // The classifier's message becomes the detail line; without a parent the caller owns the
    // result.
    return new PosAppErrorState(classified.kind, classified.message, std::move(onRetry), layout, parent);
}

PosAppErrorState *PosAppErrorState::fromMessage(const QString &message, QWidget *parent)
{
    // The text travels inside a runtime_error so that it is classified like a caught exception;
    // the empty handler leaves the card without a retry button.
    return fromError(std::make_exception_ptr(std::runtime_error(message.toStdString())), {}, PosErrorLayout::compact,
                     parent);
}

void PosAppErrorState::buildCard(bool showDetail)
{
    // Full page and compact both come here and get the same card.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(PosPadding::page);
    outer->addStretch(1);
    auto *card = new ErrorCardFrame(this);
    card->setObjectName(QStringLiteral("card"));
    setPosRole(card, PosRoles::kitCard);
    card->setMaximumWidth(PosSize::messageCard);
    // Centred between stretches rather than by alignment, so that its height is asked at its own
    // width (an aligned item is asked at the whole row's width and would come out too low).
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(card);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(kErrorCardPadding);
    column->setSpacing(PosSpace::none);
    auto *badge = new PosIconView(iconOf(m_kind), 50, colorOf(m_kind), card);
    badge->setObjectName(QStringLiteral("icon"));
    badge->setBadge(108, posRoleColor(roleOf(m_kind), 0.12));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(PosSpace::badgeGap);
    QLabel *title = PosKit::label(m_title, PosRoles::errorTitle, card);
    title->setObjectName(QStringLiteral("title"));
    PosKit::setAlignment(title, Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(PosSpace::small);
    auto *body = new PosElidedLabel(m_body, 0, card);
    body->setObjectName(QStringLiteral("body"));
    setPosRole(body, PosRoles::errorBody);
    body->setHorizontalAlignment(Qt::AlignHCenter);
    body->setLineHeight(1.45);
    column->addWidget(body);
    // True only when m_detail holds a value, which makes the dereference below valid.
    if (showDetail) {
        column->addSpacing(PosSpace::medium);
        // Server text can hold long unbroken words: it wraps anywhere rather than widening the card.
        auto *detail = new PosElidedLabel(*m_detail, 0, card);
        detail->setObjectName(QStringLiteral("detail"));
        setPosRole(detail, PosRoles::errorDetail);
        detail->setHorizontalAlignment(Qt::AlignHCenter);
        column->addWidget(detail);
    }
    if (m_onRetry) {
        column->addSpacing(PosSpace::groupGap);
        m_retry = new QPushButton(card);
        setPosRole(m_retry, PosRoles::filledButton);
        column->addWidget(m_retry);
    }
}

void PosAppErrorState::buildBanner(bool showDetail)
{
    // The tint painted later is translucent, so Qt must still paint what lies beneath the banner
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(PosPadding::boxWide);
    row->setSpacing(PosSpace::regular);
    auto *icon = new PosIconView(iconOf(m_kind), 22, colorOf(m_kind), this);
    icon->setObjectName(QStringLiteral("icon"));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(PosSpace::hairline);
    QLabel *title = PosKit::label(m_title, PosRoles::bannerTitle, this);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    // The banner leaves m_body out: without a detail it shows the title alone.
    if (showDetail) {
        auto *detail = new PosElidedLabel(*m_detail, 2, this);
        detail->setObjectName(QStringLiteral("detail"));
        setPosRole(detail, PosRoles::bannerDetail);
        column->addWidget(detail);
    }
    row->addLayout(column, 1);
    if (m_onRetry) {
        m_retry = new QPushButton(this);
        setPosRole(m_retry, PosRoles::textButton);
        row->addWidget(m_retry, 0, Qt::AlignVCenter);
    }
}

void PosAppErrorState::paintEvent(QPaintEvent *)
{
    // The card form has its own styled frame, so only the banner is tinted here.
    if (m_layout != PosErrorLayout::banner)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), posRoleColor(roleOf(m_kind), 0.10));
}

QString PosAppErrorState::titleKey(AppErrorKind kind)
{
    // There is no default branch, so a compiler that checks enum switches can point out a kind
    // added later. Unknown breaks out to the fallback key below.
    switch (kind) {
    case AppErrorKind::offline: return QStringLiteral("error.offlineTitle");
    case AppErrorKind::timeout: return QStringLiteral("error.timeoutTitle");
    case AppErrorKind::server: return QStringLiteral("error.serverTitle");
    case AppErrorKind::client: return QStringLiteral("error.clientTitle");
    case AppErrorKind::unauthorized: return QStringLiteral("error.unauthorizedTitle");
    case AppErrorKind::notFound: return QStringLiteral("error.notFoundTitle");
    case AppErrorKind::badResponse: return QStringLiteral("error.badResponseTitle");
    case AppErrorKind::unknown: break;
    }
    return QStringLiteral("error.unknownTitle");
}

QString PosAppErrorState::bodyKey(AppErrorKind kind)
{
    QString key = titleKey(kind);
    // Relies on each title key containing "Title" once: "error.timeoutTitle" becomes
    // "error.timeoutBody". A key without it would come back unchanged and show the title again as
    // the body.
    key.replace(QLatin1String("Title"), QLatin1String("Body"));
    return key;
}

QString PosAppErrorState::iconOf(AppErrorKind kind)
{
    switch (kind) {
    case AppErrorKind::offline: return PosIcons::wifiOff;
    case AppErrorKind::timeout: return PosIcons::hourglass;
    case AppErrorKind::server: return PosIcons::cloudOff;
    case AppErrorKind::client: return PosIcons::infoOutline;
    case AppErrorKind::unauthorized: return PosIcons::lock;
    case AppErrorKind::notFound: return PosIcons::searchOff;
    case AppErrorKind::badResponse: return PosIcons::syncProblem;
    case AppErrorKind::unknown: break;
    }
    return PosIcons::errorOutline;
}

QColor PosAppErrorState::colorOf(AppErrorKind kind)
{
    return posRoleColor(roleOf(kind));
}

#include "moc_pos_app_error_state.cpp"
