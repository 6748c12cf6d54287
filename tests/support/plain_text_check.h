#pragma once

#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QWidget>

// Server and user text must never be read as markup: a QLabel renders an image tag or a link in
// rich or automatic text format. Screen tests walk their shown page (and its overlays, which live
// in the same window) and fail on any label left in a format other than plain text.
namespace PosTestPlainText {

// The labels under `root` (itself included) that are not in plain text, described for the message.
inline QStringList richLabels(const QWidget *root)
{
    QStringList found;
    if (!root)
        return found;
    QList<const QLabel *> labels;
    if (const auto *self = qobject_cast<const QLabel *>(root))
        labels << self;
    for (const QLabel *label : root->findChildren<const QLabel *>())
        labels << label;
    for (const QLabel *label : std::as_const(labels)) {
        if (label->textFormat() == Qt::PlainText)
            continue;
        const QString name = label->objectName().isEmpty() ? QStringLiteral("QLabel") : label->objectName();
        found << QStringLiteral("%1 \"%2\"").arg(name, label->text().left(40));
    }
    return found;
}

} // namespace PosTestPlainText

// Fails the test when a label under the widget may read its text as markup.
#define POS_VERIFY_PLAIN_TEXT(widget)                                                                          \
    do {                                                                                                       \
        const QStringList posRichLabels = PosTestPlainText::richLabels(widget);                                \
        QVERIFY2(posRichLabels.isEmpty(),                                                                      \
                 qPrintable(QStringLiteral("labels not in plain text: ") + posRichLabels.join(QStringLiteral(", ")))); \
    } while (false)
