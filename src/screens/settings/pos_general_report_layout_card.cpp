/*
 * Builds a column of controls from one layout value and turns each use of a control into a changed
 * copy of that value. build() creates the controls, show_() writes m_layout into them, and patch()
 * passes a changed copy to the callback without touching m_layout. What the user picks therefore
 * becomes the card's own value only when the owner comes back through setLayout(). The sliders are
 * kept in m_sliders under their field names, and show_() goes by those names to find the value for
 * each.
 */
#include "screens/settings/pos_general_report_layout_card.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_layout_editor_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *generalReportWrapped(const QString &text, const char *role, QWidget *parent)
{
    QLabel *label = PosKit::label(text, role, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The outer layout has to exist before the language hook is set up, because build() fetches it and
// fills it. It stays for the life of the card; only the body inside it is replaced.
PosGeneralReportLayoutCard::PosGeneralReportLayoutCard(GeneralReportLayoutView layout,
                                                       std::function<void(GeneralReportLayoutView)> onChanged,
                                                       QWidget *parent)
    : QFrame(parent)
    , m_layout(layout)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("generalReportLayoutCard"));
    setPosRole(this, PosRoles::kitCard);
    new QVBoxLayout(this);
    PosKit::onLanguage(this, [this](const PosL10n &) { build(); });
}

// Hides QWidget::setLayout(), so on this class the name means the print layout. The controls are
// updated in place, not rebuilt.
void PosGeneralReportLayoutCard::setLayout(const GeneralReportLayoutView &layout)
{
    m_layout = layout;
    show_();
}

// Gives null for a name that is not in the list. The pointer holds only until the next build(),
// which deletes the sliders along with the body.
PosLabelledSlider *PosGeneralReportLayoutCard::slider(const QString &field) const
{
    for (const auto &[f, s] : m_sliders)
        if (f == field)
            return s;
    return nullptr;
}

void PosGeneralReportLayoutCard::patch(const GeneralReportLayoutView &layout)
{
    // With an empty callback the change is dropped; calling an empty std::function would throw.
    if (m_onChanged)
        m_onChanged(layout);
}

void PosGeneralReportLayoutCard::build()
{
    // Built whole again when the language changes: the old body goes with everything in it.
    auto *outer = static_cast<QVBoxLayout *>(QFrame::layout());
    outer->setContentsMargins(PosPadding::section);
    // Deleting the body takes it out of the outer layout and destroys its children. The pointers
    // in m_sliders dangle from here on, so the list is emptied before new sliders go in.
    delete m_body;
    m_sliders.clear();
    m_body = new QWidget(this);
    outer->addWidget(m_body);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::regular);
    const PosL10n &l10n = posL10n();

    auto *head = new QWidget(m_body);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(PosPadding::none);
    headRow->setSpacing(PosSpace::regular);
    headRow->addWidget(new PosIconView(PosIcons::receiptLong, 22, posRoleColor(PosColorRole::accent), head), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(PosSpace::hairline);
    titles->addWidget(generalReportWrapped(l10n.t(QStringLiteral("printStations.generalReportTitle")),
                                           PosRoles::panelTitle, head));
    titles->addWidget(generalReportWrapped(l10n.t(QStringLiteral("printStations.generalReportIntro")),
                                           PosRoles::panelSubtitle, head));
    headRow->addLayout(titles, 1);
    column->addWidget(head);

    column->addWidget(generalReportWrapped(l10n.t(QStringLiteral("printStations.generalReportPaper")),
                                           PosRoles::optionTitle, m_body));
    // The callback copies m_layout when a chip is used, not when it is built, so it starts from
    // the latest value the owner gave and changes the paper alone.
    m_paper = new PosPaperChips([this](int paper) {
        GeneralReportLayoutView next = m_layout;
        next.paperMm = paper;
        patch(next);
    }, m_body);
    m_paper->chip(58)->setLabel(l10n.t(QStringLiteral("receiptLayout.paper58")));
    m_paper->chip(80)->setLabel(l10n.t(QStringLiteral("receiptLayout.paper80")));
    m_paper->chip(210)->setLabel(l10n.t(QStringLiteral("receiptLayout.paperA4")));
    column->addWidget(m_paper);

    // Adds one slider, with its hint below it if there is one, and registers it under its field
    // name. The setter is captured by value because the slider's callback runs long after this
    // lambda's arguments are gone.
    auto addSlider = [this, column](const QString &field, const QString &label, const QString &hint, int min, int max,
                                    const QString &unit, std::function<void(GeneralReportLayoutView &, double)> set) {
        auto *slider = new PosLabelledSlider(label, QString(), min, max, unit, [this, set](double v) {
            GeneralReportLayoutView next = m_layout;
            set(next, v);
            patch(next);
        }, m_body);
        slider->setObjectName(field);
        column->addWidget(slider);
        if (!hint.isEmpty())
            column->addWidget(generalReportWrapped(hint, PosRoles::optionSubtitle, m_body));
        m_sliders.append({field, slider});
    };
    addSlider(QStringLiteral("fontSizePt"), l10n.t(QStringLiteral("printStations.generalReportFontSize")),
              l10n.t(QStringLiteral("printStations.generalReportFontSizeHint")), 8, 28, l10n.t(QStringLiteral("receiptLayout.pointUnit")),
              [](GeneralReportLayoutView &l, double v) { l.fontSizePt = v; });
    // The only slider here that reaches below zero.
    addSlider(QStringLiteral("lineSpacing"), l10n.t(QStringLiteral("receiptLayout.lineSpacing")),
              l10n.t(QStringLiteral("printStations.generalReportLineSpacingHint")), -12, 24, l10n.t(QStringLiteral("receiptLayout.pointUnit")),
              [](GeneralReportLayoutView &l, double v) { l.lineSpacing = v; });

    column->addWidget(generalReportWrapped(l10n.t(QStringLiteral("receiptLayout.margins")), PosRoles::panelTitle, m_body));
    column->addWidget(generalReportWrapped(l10n.t(QStringLiteral("printStations.generalReportMarginsHint")),
                                           PosRoles::optionSubtitle, m_body));
    // Four margin rows, 4 apart: the label above the slider, the value after it.
    auto *margins = new QVBoxLayout;
    margins->setSpacing(PosSpace::tight);
    for (const auto &[field, key] : posLayoutMarginSides()) {
        // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
        // The callback then holds its own copy of the side's name.
        const QString side = field;
        auto *row = new PosLabelledSlider(PosLabelledSlider::Style::valueAfterSlider, l10n.t(key), 0, 48,
                                          [this, side](double v) {
                                              GeneralReportLayoutView next = m_layout;
                                              posLayoutSetMargin(next, side, v);
                                              patch(next);
                                          },
                                          m_body);
        row->setObjectName(field);
        margins->addWidget(row);
        m_sliders.append({field, row});
    }
    column->addLayout(margins);
    // The new controls have not been given the values of m_layout yet. After a language change
    // this brings back what was shown before.
    show_();
}

void PosGeneralReportLayoutCard::show_()
{
    // Nothing has been built yet, so there is nothing to write into; build() calls this again at
    // its end.
    if (!m_paper)
        return;
    m_paper->showPaper(m_layout.paperMm);
    // Every name other than the two tested here is taken for a margin side, so a slider for a new
    // field needs a branch of its own.
    for (const auto &[field, slider] : std::as_const(m_sliders)) {
        if (field == QLatin1String("fontSizePt"))
            slider->showValue(m_layout.fontSizePt);
        else if (field == QLatin1String("lineSpacing"))
            slider->showValue(m_layout.lineSpacing);
        else
            slider->showValue(posLayoutMargin(m_layout, field));
    }
}

#include "moc_pos_general_report_layout_card.cpp"
