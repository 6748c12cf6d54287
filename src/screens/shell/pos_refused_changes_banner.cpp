#include "screens/shell/pos_refused_changes_banner.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// As deep as the sign of unprinted tickets above or below it: both run the page's whole width.
constexpr QMargins kRefusedBannerPadding{16, 10, 16, 10};

QString cutWords(const QString &words)
{
    const QString trimmed = words.simplified();
    if (trimmed.size() <= PosRefusedChangesBanner::wordsShown)
        return trimmed;
    return trimmed.left(PosRefusedChangesBanner::wordsShown).trimmed() + QChar(0x2026);
}

} // namespace

PosRefusedChangesBanner::PosRefusedChangesBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("refusedChangesBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kRefusedBannerPadding);
    row->setSpacing(PosSpace::medium);
    row->addWidget(new PosIconView(PosIcons::syncProblem, 24, posRoleColor(PosColorRole::danger), this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::hairline);
    m_title = PosKit::label(QString(), PosRoles::bannerTitle, this);
    m_title->setObjectName(QStringLiteral("refusedChangesTitle"));
    m_title->setWordWrap(true);
    // The server's words and the restaurant's table names: plain text, never markup.
    m_detail = PosKit::label(QString(), PosRoles::bannerDetail, this);
    m_detail->setObjectName(QStringLiteral("refusedChangesDetail"));
    m_detail->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("refusedChangesOk"));
    setPosRole(m_ok, PosRoles::textButton);
    row->addWidget(m_ok, 0, Qt::AlignVCenter);
    connect(m_ok, &QPushButton::clicked, this, &PosRefusedChangesBanner::readTapped);
    PosKit::onLanguage(this, [this](const PosL10n &l10n) { retranslate(l10n); });
    PosKit::setShown(this, false);
}

QString PosRefusedChangesBanner::kindText(const PosL10n &l10n, PosMutationType type)
{
    switch (type.value()) {
    case PosMutationType::createOrder:
        return l10n.t(QStringLiteral("sync.kindAddition"));
    case PosMutationType::updateOrder:
        return l10n.t(QStringLiteral("sync.kindEdit"));
    case PosMutationType::transferTable:
        return l10n.t(QStringLiteral("sync.kindTransfer"));
    case PosMutationType::printJob:
        return l10n.t(QStringLiteral("sync.kindKitchenSend"));
    case PosMutationType::settleOrder:
        return l10n.t(QStringLiteral("sync.kindSettlement"));
    }
    return QString();
}

QString PosRefusedChangesBanner::noticeText(const PosL10n &l10n, const PosRefusedChangeNotice &notice)
{
    // Table names and the server's words may be of either script: each keeps its own order.
    QString text = kindText(l10n, notice.type) + QStringLiteral(" — ") + PosBidi::isolate(posTableDisplay(l10n, notice.table));
    const QString words = cutWords(notice.words);
    if (!words.isEmpty())
        text += QStringLiteral(" — ") + PosBidi::isolate(words);
    return text;
}

void PosRefusedChangesBanner::showState(const QList<PosRefusedChangeNotice> &first, int total)
{
    m_first = first.mid(0, listedRefusals);
    m_total = std::max(total, int(m_first.size()));
    retranslate(posL10n());
    PosKit::setShown(this, m_total > 0);
}

QString PosRefusedChangesBanner::title() const
{
    return m_title->text();
}

QString PosRefusedChangesBanner::detail() const
{
    return m_detail->text();
}

void PosRefusedChangesBanner::retranslate(const PosL10n &l10n)
{
    m_title->setText(l10n.t(QStringLiteral("sync.refusedTitle")) + QStringLiteral(" (") + PosBidi::isolateLtr(QString::number(m_total))
                     + QLatin1Char(')'));
    // One refusal a line, the ones beyond the first counted, the advice last.
    QStringList lines;
    for (const PosRefusedChangeNotice &notice : std::as_const(m_first))
        lines << noticeText(l10n, notice);
    if (m_total > m_first.size())
        lines << PosBidi::isolateLtr(QLatin1Char('+') + QString::number(m_total - m_first.size()));
    lines << l10n.t(QStringLiteral("sync.refusedHint"));
    m_detail->setText(lines.join(QLatin1Char('\n')));
    m_ok->setText(l10n.t(QStringLiteral("sync.refusedRead")));
}

void PosRefusedChangesBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), posRoleColor(PosColorRole::danger, 0.08));
    painter.fillRect(QRect(0, height() - 1, width(), 1), posRoleColor(PosColorRole::danger, 0.3));
}

#include "moc_pos_refused_changes_banner.cpp"
