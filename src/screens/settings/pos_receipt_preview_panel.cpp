/*
 * Lays out a receipt preview under a row of language chips and keeps it in step with the state it
 * is handed. The panel keeps no copy of that state: a chip tap and a changed width only go out as
 * signals, and a new showState call has to follow for them to take effect. showState sizes the
 * box, picks the error, the loading note or the pane, and replaces the pane when its key changes.
 * The pane then renders by itself once it is visible.
 */
#include "screens/settings/pos_receipt_preview_panel.h"

#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_receipt_layout_rules.h"
#include "screens/settings/pos_receipt_preview_box.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_layout_editor_kit.h"
#include "widgets/pos_progress_ring.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Around the font error, inside the page.
constexpr QMargins receiptPreviewErrorPadding{12, 12, 12, 12};

} // namespace

PosReceiptPreviewPanel::PosReceiptPreviewPanel(PosReceiptPreviewPane::Renderer renderer, QWidget *parent)
    : QWidget(parent)
    , m_renderer(std::move(renderer))
{
    using namespace PosLayouting;
    const PosL10n &l10n = posL10n();
    QLabel *langLabel = PosKit::label(l10n.t(QStringLiteral("receiptLayout.previewLang")), PosRoles::optionTitle, this);
    m_paperPill = PosKit::label(QString(), PosRoles::languageBadge, this);
    m_paperPill->setObjectName(QStringLiteral("paperPill"));

    auto *chips = new QWidget(this);
    auto *flow = new PosFlowLayout(chips, PosSpace::small, PosSpace::small);
    // Each language by its own name, as a cashier who reads it looks for it (no codes beside names).
    for (const PosLocale locale : PosLocales::all) {
        const QString chosen = PosLocales::code(locale);
        // The chip's handler only reports the code; showState marks the selected chip from
        // state.lang. The code is captured by value, as the handler outlives the loop.
        auto *chip = new PosChoiceChip(PosLocales::nativeName(locale), [this, chosen] { emit languageChosen(chosen); }, chips);
        chip->setObjectName(QStringLiteral("lang_") + chosen);
        flow->addWidget(chip);
        m_langChips.append({chosen, chip});
    }

    m_previewBox = new PosReceiptPreviewBox(this);
    m_fontErrorLabel = PosKit::label(QString(), PosRoles::fieldError, m_previewBox->pageArea());
    m_fontErrorLabel->setObjectName(QStringLiteral("fontError"));
    m_fontErrorLabel->setWordWrap(true);
    m_fontErrorLabel->setContentsMargins(receiptPreviewErrorPadding);
    PosKit::setAlignment(m_fontErrorLabel, Qt::AlignCenter);
    m_previewLoading = new QWidget(m_previewBox->pageArea());
    m_previewLoading->setObjectName(QStringLiteral("previewLoading"));
    // The loading column keeps the style's margins and spacing.
    auto *loadingColumn = new QVBoxLayout(m_previewLoading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new PosProgressRing(28, posRoleColor(PosColorRole::accent), 2.5, m_previewLoading), 0, Qt::AlignCenter);
    QLabel *loadingText = PosKit::label(l10n.t(QStringLiteral("receiptLayout.previewLoading")), PosRoles::emptyText,
                                        m_previewLoading);
    loadingText->setWordWrap(true);
    PosKit::setAlignment(loadingText, Qt::AlignCenter);
    loadingColumn->addWidget(loadingText);
    loadingColumn->addStretch(1);
    // The pane joins this same column later, in showState, below these two, which are hidden while
    // it shows.
    Column{m_fontErrorLabel, m_previewLoading}.attachTo(m_previewBox->pageArea());
    connect(m_previewBox, &PosReceiptPreviewBox::availableWidthChanged, this, &PosReceiptPreviewPanel::availableWidthChanged);

    Column{Spacing{PosSpace::regular}, Row{Spacing{PosSpace::small}, langLabel, m_paperPill, Stretch{}}, chips,
           m_previewBox}
        .attachTo(this);
}

void PosReceiptPreviewPanel::showState(const PosReceiptPreviewState &state)
{
    const int paper = state.layout.paperMm();
    m_paperPill->setText(QStringLiteral(" ") + PosReceiptLayoutRules::paperLabel(paper) + QStringLiteral(" "));
    for (const auto &[code, chip] : std::as_const(m_langChips))
        chip->setSelected(code == state.lang);

    const int boxHeight = PosReceiptLayoutRules::previewHeightFor(state.sideBySide, paper);
    // The height goes first, then the page width follows from what the box can offer now.
    // setPageWidth leaves the box's own size alone, so it sets off no new width report.
    m_previewBox->setBoxHeight(boxHeight);
    const int pageWidth = PosReceiptLayoutRules::pageWidthFor(paper, m_previewBox->availableWidth());
    m_previewBox->setPageWidth(pageWidth);

    // One of the three shows at a time: an error wins, the pane needs both fonts and a sample, and
    // the loading note stands for the rest.
    const bool showPane = !state.fontError && state.fontsReady && state.view.has_value();
    PosKit::setShown(m_fontErrorLabel, state.fontError.has_value());
    m_fontErrorLabel->setText(state.fontError.value_or(QString()));
    PosKit::setShown(m_previewLoading, !state.fontError && !showPane);
    if (!showPane) {
        retirePane();
        m_paneKey.clear();
        return;
    }
    // Revision 7 on 210 mm paper with a page width of 300 and a box height of 400 gives
    // "7-210-300-400". The payload is not part of the key, so a changed payload must come with a
    // new revision to be shown.
    const QString key = QStringLiteral("%1-%2-%3-%4").arg(state.revision).arg(paper).arg(pageWidth).arg(boxHeight);
    if (m_pane && key == m_paneKey)
        return;
    // A new identity discards the shown pane: whatever it still renders is never shown.
    retirePane();
    m_paneKey = key;
    PosReceiptPreviewPane::Inputs inputs;
    inputs.revision = state.revision;
    inputs.receipt = state.view->payload;
    inputs.layout = state.layout;
    inputs.width = pageWidth;
    m_pane = new PosReceiptPreviewPane(std::move(inputs), m_renderer, m_previewBox->pageArea());
    m_pane->setObjectName(QStringLiteral("previewPane"));
    static_cast<QVBoxLayout *>(m_previewBox->pageArea()->layout())->addWidget(m_pane, 1);
    // The pane is made with a load pending, and its show event queues it.
    m_pane->show();
}

void PosReceiptPreviewPanel::retirePane()
{
    // Gone from the event loop, not at once: an edit comes from a tap, and the pane's finger
    // scroller must not leave the gesture manager while that tap is being delivered.
    if (QWidget *old = m_pane.data()) {
        m_pane = nullptr;
        // A hidden pane skips a load still queued; its own rendering already under way is marked
        // stale by its destructor.
        old->hide();
        if (QLayout *column = m_previewBox->pageArea()->layout())
            column->removeWidget(old);
        old->deleteLater();
    }
}

PosChoiceChip *PosReceiptPreviewPanel::languageChip(const QString &code) const
{
    // Codes are compared exactly; an unknown one gives null, which the caller has to check.
    for (const auto &[c, chip] : m_langChips)
        if (c == code)
            return chip;
    return nullptr;
}

#include "moc_pos_receipt_preview_panel.cpp"
