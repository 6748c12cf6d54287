#include "screens/shell/pos_refused_changes_banner.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_conflict_resolver.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QLabel>
#include <QPushButton>

namespace {

QString cutWords(const QString &words)
{
    const QString trimmed = words.simplified();
    if (trimmed.size() <= PosRefusedChangesBanner::wordsShown)
        return trimmed;
    return trimmed.left(PosRefusedChangesBanner::wordsShown).trimmed() + QChar(0x2026);
}

// A settlement set aside here, without asking the server: it names no order it could be matched to.
bool isUnmatchedSettlement(const PosRefusedChangeNotice &notice)
{
    return notice.type == PosMutationType::settleOrder && notice.words == PosConflictResolver::settlementOrderUnmatchedNote;
}

// A stored change this version cannot read: the server never saw it.
bool isUnreadable(const PosRefusedChangeNotice &notice)
{
    return !notice.kindKnown || notice.words == PosConflictResolver::storedChangeUnreadableNote;
}

} // namespace

PosRefusedChangesBanner::PosRefusedChangesBanner(QWidget *parent)
    : PosShellSign(QStringLiteral("refusedChanges"), PosIcons::syncProblem, parent)
    , m_ok(new QPushButton(this))
{
    m_ok->setObjectName(QStringLiteral("refusedChangesOk"));
    setPosRole(m_ok, PosRoles::textButton);
    addAction(m_ok);
    connect(m_ok, &QPushButton::clicked, this, &PosRefusedChangesBanner::readTapped);
    PosKit::onLanguage(this, [this](const PosL10n &l10n) { retranslate(l10n); });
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
    // A stored change this version cannot read: never sent, said in the cashier's language.
    if (isUnreadable(notice))
        return (notice.kindKnown ? kindText(l10n, notice.type) : l10n.t(QStringLiteral("sync.kindUnknown"))) + QStringLiteral(" — ")
            + PosBidi::isolate(posTableDisplay(l10n, notice.table)) + QStringLiteral(" — ")
            + PosBidi::isolate(l10n.t(QStringLiteral("sync.storedChangeUnreadable")));
    // Table names and the server's words may be of either script: each keeps its own order.
    QString text = kindText(l10n, notice.type) + QStringLiteral(" — ") + PosBidi::isolate(posTableDisplay(l10n, notice.table));
    // A settlement set aside because its order is no longer the table's, or because it names no
    // order it could be matched to: said in the cashier's language.
    const bool orderGone = notice.type == PosMutationType::settleOrder && notice.words == PosConflictResolver::settlementOrderGoneNote;
    const QString words = notice.unconfirmed              ? l10n.t(QStringLiteral("sync.mayNotHaveReached"))
                          : orderGone                     ? l10n.t(QStringLiteral("sync.settlementOrderGone"))
                          : isUnmatchedSettlement(notice) ? l10n.t(QStringLiteral("sync.settlementOrderUnmatched"))
                                                          : cutWords(notice.words);
    if (!words.isEmpty())
        text += QStringLiteral(" — ") + PosBidi::isolate(words);
    if (notice.triedAgain)
        text += QStringLiteral(" — ") + l10n.t(QStringLiteral("sync.refusedTriedAgain"));
    return text;
}

void PosRefusedChangesBanner::showState(const QList<PosRefusedChangeNotice> &first, int total)
{
    m_first = first.mid(0, listedRefusals);
    m_total = std::max(total, int(m_first.size()));
    retranslate(posL10n());
    PosKit::setShown(this, m_total > 0);
}

void PosRefusedChangesBanner::retranslate(const PosL10n &l10n)
{
    // Changes that may have reached the server, or were never sent to it, are not called refused.
    bool unconfirmed = false;
    for (const PosRefusedChangeNotice &notice : std::as_const(m_first))
        unconfirmed = unconfirmed || notice.unconfirmed || isUnmatchedSettlement(notice) || isUnreadable(notice);
    const QString title = l10n.t(unconfirmed ? QStringLiteral("sync.checkTitle") : QStringLiteral("sync.refusedTitle"));
    titleLabel()->setText(title + QStringLiteral(" (") + PosBidi::isolateLtr(QString::number(m_total)) + QLatin1Char(')'));
    // One refusal a line, an ellipsis for those beyond the first, the advice last: to check the
    // table for a change not sent again; when every one listed is tried again, to leave them be
    // (each of those lines says so itself).
    QStringList lines;
    bool final = m_first.isEmpty();
    for (const PosRefusedChangeNotice &notice : std::as_const(m_first)) {
        lines << noticeText(l10n, notice);
        final = final || !notice.triedAgain;
    }
    if (m_total > m_first.size())
        lines << QString(QChar(0x2026)); // the title counts them all; the OK brings the next up
    lines << l10n.t(final ? QStringLiteral("sync.refusedHint") : QStringLiteral("sync.refusedTriedAgainHint"));
    detailLabel()->setText(lines.join(QLatin1Char('\n')));
    m_ok->setText(l10n.t(QStringLiteral("sync.refusedRead")));
}

#include "moc_pos_refused_changes_banner.cpp"
