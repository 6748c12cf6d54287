/*
 * Shows a summary over a row of three metrics, built from five ready-made texts. The first
 * showTexts call builds both widgets; later calls write changed texts into the labels already
 * there, and rebuild the two only if those labels cannot be found. metricValues finds the metric
 * labels for that update by their role property.
 */
#include "screens/settings/pos_receipt_layout_summary.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_settings_ui.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

PosReceiptLayoutSummary::PosReceiptLayoutSummary(QWidget *parent)
    : QWidget(parent)
    , m_column(PosLayouting::Column{PosLayouting::Spacing{PosSpace::wide}}.attachTo(this))
{
}

void PosReceiptLayoutSummary::showTexts(const Texts &texts)
{
    // The 0x1f separator keeps the field borders in the key, so "ab", "c" and "a", "bc" differ.
    // Five empty texts still join to four separators, so the first call never equals the empty
    // m_signature and goes on to build.
    const QString signature =
        QStringList{texts.value, texts.detail, texts.paper, texts.count, texts.method}.join(QChar(0x1f));
    if (signature == m_signature)
        return;
    m_signature = signature;
    // Every slider step changes the note: the shown labels take the new texts in place (new
    // widgets would be polished again on each step).
    if (m_summary && m_metrics) {
        auto *valueLabel = m_summary->findChild<QLabel *>(QStringLiteral("value"));
        auto *noteLabel = m_summary->findChild<QLabel *>(QStringLiteral("note"));
        const QList<QWidget *> values = metricValues();
        if (valueLabel && noteLabel && values.size() == 3) {
            valueLabel->setText(texts.value);
            noteLabel->setText(texts.detail);
            // Labels and texts are matched by position alone, so this order must stay the one
            // given to metricsRow below.
            const QStringList metrics{texts.paper, texts.count, texts.method};
            for (int i = 0; i < 3; ++i)
                static_cast<QLabel *>(values[i])->setText(metrics[i]);
            return;
        }
    }
    const PosL10n &l10n = posL10n();
    // Both are null on the first call, which delete accepts; a deleted widget also leaves the
    // column's layout.
    delete m_summary;
    delete m_metrics;
    m_summary = PosSettingsUi::summaryHeader(texts.detail, l10n.t(QStringLiteral("settings.receiptLayout")), texts.value);
    m_summary->setObjectName(QStringLiteral("summaryHeader"));
    m_metrics = PosSettingsUi::metricsRow(
        {{posRoleColor(PosColorRole::accent), l10n.t(QStringLiteral("receiptLayout.paper")), texts.paper},
         {posRoleColor(PosColorRole::accent), l10n.t(QStringLiteral("receiptLayout.display")), texts.count},
         {posRoleColor(PosColorRole::mutedText), l10n.t(QStringLiteral("receiptLayout.printMethod")), texts.method}});
    m_metrics->setObjectName(QStringLiteral("metrics"));
    m_column->addWidget(m_summary);
    m_column->addWidget(m_metrics);
}

QList<QWidget *> PosReceiptLayoutSummary::metricValues() const
{
    QList<QWidget *> values;
    if (!m_metrics)
        return values;
    for (QLabel *label : m_metrics->findChildren<QLabel *>())
        if (label->property(PosRoles::property).toString() == QLatin1String(PosRoles::metricValue))
            values.append(label);
    return values;
}

#include "moc_pos_receipt_layout_summary.cpp"
