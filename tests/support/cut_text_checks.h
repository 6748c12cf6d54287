#pragma once

#include "widgets/pos_elided_label.h"
#include "widgets/pos_styled_button.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

// Captions a person sees cut: a styled button's or a kit label's text shortened with an ellipsis
// or a word of it broken over two lines, a kit label too low for the marks above or below its
// letters, a one-line label whose text runs past its box, or a wrapped one lower than its lines
// (QLabel clips both without a sign).
namespace PosCutText {

// True when a line of the kit label ends inside a word that the next line goes on with.
inline bool breaksAWord(const PosElidedLabel *label)
{
    const auto inWord = [](QChar c) { return c.isLetterOrNumber() || c.isMark(); };
    const QStringList lines = label->shownLines();
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!lines.at(i).isEmpty() && !lines.at(i + 1).isEmpty() && inWord(lines.at(i).back())
            && inWord(lines.at(i + 1).front()))
            return true;
    }
    return false;
}

inline QString describe(const QWidget *w, const QString &text)
{
    return QStringLiteral("%1 %2 \"%3\" %4 wide")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
        .arg(w->width());
}

inline QStringList cutCaptions(QWidget *root)
{
    QStringList out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->width() <= 0)
            continue;
        if (auto *button = qobject_cast<PosStyledButton *>(w); button && button->isElided())
            out << describe(w, button->text());
        else if (auto *label = qobject_cast<PosElidedLabel *>(w); label && label->isElided())
            out << describe(w, label->text());
        else if (label && breaksAWord(label))
            out << describe(w, label->text()) + QStringLiteral(", broken as \"%1\"").arg(label->shownLines().join(QLatin1Char('|')));
        else if (label && label->inkCut() > 0)
            out << describe(w, label->text()) + QStringLiteral(", %1 px of its letters cut off at %2 high").arg(label->inkCut()).arg(label->height());
        else if (auto *wrapped = qobject_cast<QLabel *>(w); wrapped && wrapped->wordWrap() && !wrapped->text().isEmpty()
                 && wrapped->heightForWidth(wrapped->width()) > wrapped->height())
            out << describe(w, wrapped->text()) + QStringLiteral(", %1 of %2 high").arg(wrapped->height()).arg(wrapped->heightForWidth(wrapped->width()));
        else if (auto *plain = qobject_cast<QLabel *>(w); plain && !plain->wordWrap() && !plain->text().isEmpty()
                 && (plain->textFormat() == Qt::PlainText || !Qt::mightBeRichText(plain->text()))) {
            const QFontMetricsF metrics(plain->font());
            qreal needed = 0;
            for (const QString &line : plain->text().split(QLatin1Char('\n')))
                needed = std::max(needed, metrics.horizontalAdvance(line));
            if (needed > plain->contentsRect().width() - 2 * plain->margin() + 0.5)
                out << describe(w, plain->text());
        }
    }
    return out;
}

} // namespace PosCutText
