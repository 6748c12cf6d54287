#include "screens/shell/pos_refused_changes_banner.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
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

// Changes that may have reached the server, or were never sent to it, are not called refused.
bool needsCheck(PosChangeNoticeKind kind)
{
    return kind == PosChangeNoticeKind::unconfirmed || kind == PosChangeNoticeKind::orderUnmatched
        || kind == PosChangeNoticeKind::unreadable;
}

// It goes by itself: the cashier leaves it be.
bool goesByItself(PosChangeNoticeKind kind)
{
    return kind == PosChangeNoticeKind::triedAgain || kind == PosChangeNoticeKind::waitsForTable;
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
    // Table names and the server's words may be of either script: each keeps its own order.
    const QString table = PosBidi::isolate(posTableDisplay(l10n, notice.table));
    const QString dash = QStringLiteral(" — ");
    switch (notice.kind) {
    case PosChangeNoticeKind::unreadable:
        // Never sent, said in the cashier's language.
        return (notice.kindKnown ? kindText(l10n, notice.type) : l10n.t(QStringLiteral("sync.kindUnknown"))) + dash + table + dash
            + PosBidi::isolate(l10n.t(QStringLiteral("sync.storedChangeUnreadable")));
    case PosChangeNoticeKind::waitsForTable: {
        QStringList kinds;
        for (const PosMutationType type : notice.waiting)
            if (!kinds.contains(kindText(l10n, type)))
                kinds << kindText(l10n, type);
        if (kinds.isEmpty())
            kinds << l10n.t(QStringLiteral("sync.kindUnknown"));
        // The comma of the cashier's script.
        const QString comma = PosLocales::isRightToLeft(l10n.locale()) ? QStringLiteral("، ") : QStringLiteral(", ");
        return kinds.join(comma) + dash + table + dash + PosBidi::isolate(l10n.t(QStringLiteral("sync.waitsForTable")));
    }
    case PosChangeNoticeKind::unconfirmed:
    case PosChangeNoticeKind::orderGone:
    case PosChangeNoticeKind::orderUnmatched:
    case PosChangeNoticeKind::refused:
    case PosChangeNoticeKind::triedAgain:
        break;
    }
    // A settlement set aside because its order is no longer the table's, or because it names no
    // order it could be matched to, and a change that may not have reached the server: said in the
    // cashier's language.
    const QString words = notice.kind == PosChangeNoticeKind::unconfirmed      ? l10n.t(QStringLiteral("sync.mayNotHaveReached"))
                          : notice.kind == PosChangeNoticeKind::orderGone      ? l10n.t(QStringLiteral("sync.settlementOrderGone"))
                          : notice.kind == PosChangeNoticeKind::orderUnmatched ? l10n.t(QStringLiteral("sync.settlementOrderUnmatched"))
                                                                               : cutWords(notice.words);
    QString text = kindText(l10n, notice.type) + dash + table;
    if (!words.isEmpty())
        text += dash + PosBidi::isolate(words);
    if (notice.kind == PosChangeNoticeKind::triedAgain)
        text += dash + l10n.t(QStringLiteral("sync.refusedTriedAgain"));
    return text;
}

void PosRefusedChangesBanner::showState(const QList<PosRefusedChangeNotice> &first, int total, bool dismissable)
{
    m_first = first.mid(0, listedRefusals);
    m_total = std::max(total, int(m_first.size()));
    m_dismissable = dismissable;
    retranslate(posL10n());
    PosKit::setShown(m_ok, m_dismissable);
    PosKit::setShown(this, m_total > 0);
}

void PosRefusedChangesBanner::retranslate(const PosL10n &l10n)
{
    bool check = false;
    bool refused = false;
    bool triedAgain = false;
    for (const PosRefusedChangeNotice &notice : std::as_const(m_first)) {
        check = check || needsCheck(notice.kind);
        refused = refused || !goesByItself(notice.kind);
        triedAgain = triedAgain || notice.kind == PosChangeNoticeKind::triedAgain;
    }
    const QString title = l10n.t(check             ? QStringLiteral("sync.checkTitle")
                                 : refused || triedAgain ? QStringLiteral("sync.refusedTitle")
                                                        : QStringLiteral("sync.waitingTitle"));
    titleLabel()->setText(title + QStringLiteral(" (") + PosBidi::isolateLtr(QString::number(m_total)) + QLatin1Char(')'));
    // One notice a line, an ellipsis for those beyond the first, the advice last: to check the
    // table for a change not sent again; when every one listed goes by itself, to leave them be
    // (each of those lines says so itself).
    QStringList lines;
    for (const PosRefusedChangeNotice &notice : std::as_const(m_first))
        lines << noticeText(l10n, notice);
    if (m_total > m_first.size())
        lines << QString(QChar(0x2026)); // the title counts them all; the OK brings the next up
    lines << l10n.t(refused || m_first.isEmpty() ? QStringLiteral("sync.refusedHint")
                    : triedAgain                 ? QStringLiteral("sync.refusedTriedAgainHint")
                                                 : QStringLiteral("sync.waitingHint"));
    detailLabel()->setText(lines.join(QLatin1Char('\n')));
    m_ok->setText(l10n.t(QStringLiteral("sync.refusedRead")));
}

#include "moc_pos_refused_changes_banner.cpp"
