/*
 * Draws the filter panel from a single set of inputs and reports what the user does through the
 * callbacks in that set. The constructor builds every fixed widget once; apply() then writes
 * texts, values and visibility into those widgets, and register chips are the one part that is
 * recreated. A click changes nothing on screen by itself: the owner is told, and the picture
 * follows when it calls setInputs(). Width is handled apart from the inputs: resizeEvent() picks
 * stacked or side by side, and applyNarrow() turns the same layouts round. Both paths meet in
 * alignButtons() and placeShowRing(), which depend on texts as well as on geometry.
 */
#include "screens/settings/pos_period_filter_bar.h"

#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_date_input_field.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_styled_button.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QFontMetricsF>
#include <QResizeEvent>

#include <cmath>

namespace {

// Dynamic property in which a chip carries its chosen state, written with the look and read back
// by isChipSelected().
constexpr char periodChipSelectedProperty[] = "posChipSelected";

// One of the two period options: icon and label, tinted with a check mark at its end when chosen.
class PeriodFilterModeOption : public QAbstractButton
{
public:
    // The label starts empty, because captions come from apply() in the current language.
    PeriodFilterModeOption(const QString &glyph, QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(PosPadding::boxWide);
        row->setSpacing(PosSpace::regular);
        m_icon = new PosIconView(glyph, 22, posRoleColor(PosColorRole::mutedText), this);
        m_label = PosKit::label(QString(), PosRoles::modeOption, this);
        m_label->setObjectName(QStringLiteral("label"));
        m_check = new PosIconView(PosIcons::checkCircle, 20, posRoleColor(PosColorRole::accent), this);
        m_check->setObjectName(QStringLiteral("check"));
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
        row->addWidget(m_label, 1);
        row->addWidget(m_check, 0, Qt::AlignVCenter);
        PosKit::passTapsThrough(this);
        // m_selected is already false here; m_known is what lets this first call through to set
        // the colours and hide the check.
        setSelected(false);
    }

    // The text is stored twice: the child label shows it, while the button's own text is never
    // painted and serves accessibility tools.
    void setCaption(const QString &text)
    {
        setText(text);
        m_label->setText(text);
    }

    void setSelected(bool selected)
    {
        // apply() calls this on every new set of inputs, so an unchanged choice returns before any
        // restyling.
        if (m_known && selected == m_selected)
            return;
        m_known = true;
        m_selected = selected;
        m_icon->setColor(selected ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::mutedText));
        PosKit::setRole(m_label, selected ? PosRoles::modeOptionSelected : PosRoles::modeOption);
        m_check->setVisible(selected);
        // The check keeps its room, so the label does not move when the choice changes.
        QSizePolicy keep = m_check->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        m_check->setSizePolicy(keep);
        update();
    }

    bool isSelected() const { return m_selected; }

    // The vertical policy is Fixed, so this height is the one the option gets: that of its
    // content, but at least PosTap::large.
    QSize sizeHint() const override
    {
        const QSize inner = layout()->sizeHint();
        return {inner.width(), std::max(inner.height(), PosTap::large)};
    }
    QSize minimumSizeHint() const override { return {layout()->minimumSize().width(), PosTap::large}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const double line = m_selected ? 1.5 : 1.0;
        // The outline is drawn centred on the path, so the path is moved in by half its width to
        // keep the stroke inside the widget: 0.75 on each side when chosen, 0.5 otherwise.
        path.addRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), PosRadius::card, PosRadius::card);
        QColor fill = m_selected ? posRoleColor(PosColorRole::accent, 0.07) : posRoleColor(PosColorRole::surface);
        // Tested after the choice, so the pressed tint replaces either fill while the outline
        // still shows which option is chosen.
        if (isDown())
            fill = posRoleColor(PosColorRole::text, 0.06);
        painter.fillPath(path, fill);
        painter.setPen(QPen(m_selected ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::line), line));
        painter.drawPath(path);
    }

private:
    PosIconView *m_icon;
    QLabel *m_label;
    PosIconView *m_check;
    bool m_selected = false;
    bool m_known = false;
};

// Both looks share padding and radius, so only colours and border tell them apart. The horizontal
// padding of 14 is counted again in the maximum chip width in rebuildChips(); change the two
// together.
PosButtonLook periodChipLook(bool selected)
{
    if (selected)
        return PosButtonLook{.background = posRoleColor(PosColorRole::accent), .foreground = posRoleColor(PosColorRole::onAccent), .border = std::nullopt,
                             .radius = PosRadius::periodChip, .verticalPadding = 12, .horizontalPadding = 14};
    return PosButtonLook{.background = posRoleColor(PosColorRole::surface), .foreground = posRoleColor(PosColorRole::text),
                         .border = posRoleColor(PosColorRole::line), .radius = PosRadius::periodChip, .verticalPadding = 12,
                         .horizontalPadding = 14};
}

// A chosen chip shows the check in place of its own glyph. The caller therefore has to pass the
// original glyph each time, or it could not be put back when the choice moves on.
void periodChipSetSelected(PosStyledButton *chip, const QString &glyph, bool selected)
{
    chip->setProperty(periodChipSelectedProperty, selected);
    chip->setLook(periodChipLook(selected));
    chip->setGlyph(selected ? PosIcons::check : glyph, 18);
}

} // namespace

// Only the date fields take values from the inputs while they are built; the other texts and
// states wait for apply(). An empty `today` is handed on to both fields as it is.
PosPeriodFilterBar::PosPeriodFilterBar(const PosPeriodFilterInputs &inputs, QWidget *parent,
                                       std::function<QDate()> today)
    : QFrame(parent)
    , m_inputs(inputs)
{
    setPosRole(this, PosRoles::filterCard);
    // Maximum makes the size hint the upper limit, so spare height in the parent layout does not
    // stretch the card.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_column = new QVBoxLayout(this);
    m_column->setSpacing(PosSpace::none);

    // The register area: a fixed card, or a heading with the chips.
    m_registerArea = new QWidget(this);
    m_registerArea->setObjectName(QStringLiteral("registerArea"));
    auto *registerColumn = new QVBoxLayout(m_registerArea);
    registerColumn->setContentsMargins(QMargins(PosSpace::none, PosSpace::none, PosSpace::none, PosSpace::medium));
    registerColumn->setSpacing(PosSpace::small);
    m_lockedCard = new QFrame(m_registerArea);
    m_lockedCard->setObjectName(QStringLiteral("lockedCard"));
    setPosRole(m_lockedCard, PosRoles::filterLockedCard);
    auto *lockedRow = new QHBoxLayout(m_lockedCard);
    lockedRow->setContentsMargins(PosPadding::box);
    lockedRow->setSpacing(PosSpace::regular);
    lockedRow->addWidget(new PosIconView(PosIcons::pointOfSale, 22, posRoleColor(PosColorRole::accent), m_lockedCard), 0,
                         Qt::AlignVCenter);
    auto *lockedTexts = new QVBoxLayout;
    lockedTexts->setSpacing(PosSpace::hairline);
    m_lockedCaption = PosKit::label(QString(), PosRoles::filterCaption, m_lockedCard);
    m_lockedName = PosKit::label(QString(), PosRoles::filterValue, m_lockedCard);
    m_lockedName->setObjectName(QStringLiteral("lockedName"));
    m_lockedName->setWordWrap(true);
    lockedTexts->addWidget(m_lockedCaption);
    lockedTexts->addWidget(m_lockedName);
    lockedRow->addLayout(lockedTexts, 1);
    registerColumn->addWidget(m_lockedCard);
    m_chipsArea = new QWidget(m_registerArea);
    auto *chipsColumn = new QVBoxLayout(m_chipsArea);
    chipsColumn->setContentsMargins(PosPadding::none);
    chipsColumn->setSpacing(PosSpace::small);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(PosSpace::snug);
    heading->addWidget(new PosIconView(PosIcons::pointOfSale, 18, posRoleColor(PosColorRole::mutedText), m_chipsArea), 0,
                       Qt::AlignVCenter);
    m_chipsHeading = PosKit::label(QString(), PosRoles::filterCaption, m_chipsArea);
    heading->addWidget(m_chipsHeading, 1);
    chipsColumn->addLayout(heading);
    m_chipsHolder = new QWidget(m_chipsArea);
    m_chipsFlow = new PosFlowLayout(m_chipsHolder, 8, 8);
    chipsColumn->addWidget(m_chipsHolder);
    registerColumn->addWidget(m_chipsArea);
    m_column->addWidget(m_registerArea);

    // Today's shift or a date range.
    m_modes = new QBoxLayout(QBoxLayout::TopToBottom);
    // The locals keep the concrete type, which exists only in this file. The members hold them as
    // QAbstractButton, and apply() casts them back, which is valid as long as nothing else is
    // stored there.
    auto *shift = new PeriodFilterModeOption(PosIcons::schedule, this);
    shift->setObjectName(QStringLiteral("shiftOption"));
    auto *range = new PeriodFilterModeOption(PosIcons::dateRange, this);
    range->setObjectName(QStringLiteral("rangeOption"));
    m_shiftOption = shift;
    m_rangeOption = range;
    m_modes->addWidget(shift, 1);
    m_modes->addWidget(range, 1);
    m_column->addLayout(m_modes);
    // The callback is looked up in m_inputs at the moment of the click, so one replaced by
    // setInputs() takes effect without reconnecting. The test is needed because calling an empty
    // std::function throws.
    connect(shift, &QAbstractButton::clicked, this, [this] {
        if (m_inputs.onShiftMode)
            m_inputs.onShiftMode();
    });
    connect(range, &QAbstractButton::clicked, this, [this] {
        if (m_inputs.onRangeMode)
            m_inputs.onRangeMode();
    });

    // The range: its two days, Today and Show.
    m_rangeArea = new QWidget(this);
    m_rangeArea->setObjectName(QStringLiteral("rangeArea"));
    m_rangeBox = new QBoxLayout(QBoxLayout::TopToBottom, m_rangeArea);
    m_rangeBox->setContentsMargins(QMargins(PosSpace::none, PosSpace::medium, PosSpace::none, PosSpace::none));
    m_rangeBox->setSpacing(PosSpace::regular);
    m_fieldsBox = new QBoxLayout(QBoxLayout::TopToBottom);
    m_fieldsBox->setSpacing(PosSpace::regular);
    // Built once and kept: later days reach the fields through setValue() in apply(), never by
    // making new ones.
    m_from = new PosDateInputField(QString(), inputs.rangeFrom, !inputs.loading, m_rangeArea, today);
    m_from->setObjectName(QStringLiteral("fromField"));
    m_to = new PosDateInputField(QString(), inputs.rangeTo, !inputs.loading, m_rangeArea, today);
    m_to->setObjectName(QStringLiteral("toField"));
    m_fieldsBox->addWidget(m_from, 1);
    m_fieldsBox->addWidget(m_to, 1);
    m_rangeBox->addLayout(m_fieldsBox, 1);
    m_buttonsBox = new QHBoxLayout;
    m_buttonsBox->setSpacing(PosSpace::regular);
    m_today = new QPushButton(m_rangeArea);
    m_today->setObjectName(QStringLiteral("todayButton"));
    setPosRole(m_today, PosRoles::outlinedButton);
    m_today->setFixedHeight(PosTap::large);
    m_today->setAutoDefault(false);
    m_show = new PosStyledButton(QString(),
                                 PosButtonLook{.background = posRoleColor(PosColorRole::accent), .foreground = posRoleColor(PosColorRole::onAccent),
                                               .border = std::nullopt, .radius = PosRadius::control, .verticalPadding = 12,
                                               .horizontalPadding = 18},
                                 m_rangeArea);
    m_show->setObjectName(QStringLiteral("showButton"));
    setPosRole(m_show, PosRoles::cartFilled);
    m_show->setFixedHeight(PosTap::large);
    // A child of the button but in no layout, so placeShowRing() has to position it.
    m_showRing = new PosProgressRing(18, posRoleColor(PosColorRole::onAccent), 2.2, m_show);
    m_showRing->hide();
    m_buttonsBox->addWidget(m_today, 1);
    m_buttonsBox->addWidget(m_show, 1);
    m_rangeBox->addLayout(m_buttonsBox);
    m_column->addWidget(m_rangeArea);
    // There is no loading test here, unlike for Today and Show, since apply() switches the fields
    // themselves off during a load.
    connect(m_from, &PosDateInputField::committed, this, [this](const QDate &day) {
        if (m_inputs.onRangeFromChanged)
            m_inputs.onRangeFromChanged(day);
    });
    connect(m_to, &PosDateInputField::committed, this, [this](const QDate &day) {
        if (m_inputs.onRangeToChanged)
            m_inputs.onRangeToChanged(day);
    });
    // Today and Show stay enabled during a load, so the click handlers are what drops the presses.
    connect(m_today, &QPushButton::clicked, this, [this] {
        if (!m_inputs.loading && m_inputs.onToday)
            m_inputs.onToday();
    });
    connect(m_show, &QPushButton::clicked, this, [this] {
        if (!m_inputs.loading && m_inputs.onShow)
            m_inputs.onShow();
    });

    // The period of the report shown.
    m_periodArea = new QWidget(this);
    auto *periodColumn = new QVBoxLayout(m_periodArea);
    periodColumn->setContentsMargins(QMargins(PosSpace::none, PosSpace::regular, PosSpace::none, PosSpace::none));
    m_periodBox = new QFrame(m_periodArea);
    m_periodBox->setObjectName(QStringLiteral("periodBox"));
    setPosRole(m_periodBox, PosRoles::periodLabelBox);
    auto *periodRow = new QHBoxLayout(m_periodBox);
    periodRow->setContentsMargins(PosPadding::chip);
    m_periodLabel = PosKit::label(QString(), PosRoles::periodLabel, m_periodBox);
    m_periodLabel->setObjectName(QStringLiteral("periodLabel"));
    periodRow->addWidget(m_periodLabel);
    periodColumn->addWidget(m_periodBox);
    m_column->addWidget(m_periodArea);

    // The chip signature holds no translated text, so a change of language alone would leave the
    // old captions on the chips. Clearing it forces them to be made again. The constructor has no
    // apply() call of its own; the widgets are filled through this callback.
    PosKit::onLanguage(this, [this](const PosL10n &) {
        m_chipsSignature.clear();
        apply();
    });
    // m_narrow starts as true and resizeEvent() acts only on a change, so a bar that is narrow
    // from the start gets its margins, spacings and stretches from this call.
    applyNarrow();
}

// The whole set is replaced, callbacks included; a field left out by the caller falls back to its
// default and not to the earlier value.
void PosPeriodFilterBar::setInputs(const PosPeriodFilterInputs &inputs)
{
    m_inputs = inputs;
    apply();
}

// A null chip, or a button that never had the property set, counts as not chosen.
bool PosPeriodFilterBar::isChipSelected(const PosStyledButton *chip)
{
    return chip && chip->property(periodChipSelectedProperty).toBool();
}

// Writes every input into the existing widgets and can be repeated freely. The order matters in
// two places: the field labels are set before alignButtons() measures them, and the Show button is
// polished before its font is measured.
void PosPeriodFilterBar::apply()
{
    const PosL10n &l10n = posL10n();
    applyRegisters();

    static_cast<PeriodFilterModeOption *>(m_shiftOption)->setCaption(l10n.t(QStringLiteral("reports.filterShiftToday")));
    static_cast<PeriodFilterModeOption *>(m_rangeOption)->setCaption(l10n.t(QStringLiteral("reports.filterByDate")));
    static_cast<PeriodFilterModeOption *>(m_shiftOption)->setSelected(m_inputs.shiftMode);
    static_cast<PeriodFilterModeOption *>(m_rangeOption)->setSelected(!m_inputs.shiftMode);

    // Hiding the area leaves both date fields alive, so they are still there when the range mode
    // comes back.
    PosKit::setShown(m_rangeArea, !m_inputs.shiftMode);
    m_from->setLabel(l10n.t(QStringLiteral("settings.orderHistoryFrom")));
    m_to->setLabel(l10n.t(QStringLiteral("settings.orderHistoryTo")));
    alignButtons();
    m_from->setValue(m_inputs.rangeFrom);
    m_to->setValue(m_inputs.rangeTo);
    m_from->setFieldEnabled(!m_inputs.loading);
    m_to->setFieldEnabled(!m_inputs.loading);
    m_today->setText(l10n.t(QStringLiteral("settings.orderHistoryToday")));
    const QString showText = l10n.t(QStringLiteral("settings.orderHistoryShow"));
    // The caption keeps the button's width while the ring stands in its place.
    m_show->ensurePolished();
    // Measured from the real caption even during a load, when the button's text is empty. A
    // caption 61.3 wide gives 62 + 40 = 102; the 40 covers the horizontal padding of 18 on both
    // sides and leaves 4 over.
    m_show->setMinimumWidth(int(std::ceil(QFontMetricsF(m_show->font()).horizontalAdvance(showText))) + 40);
    m_show->setText(m_inputs.loading ? QString() : showText);
    // Keeps the button named for accessibility tools while its visible text is empty.
    m_show->setAccessibleName(showText);
    PosKit::setShown(m_showRing, m_inputs.loading);
    placeShowRing();

    // The area is hidden, not just the box in it, so that its top margin goes too and no gap stays
    // at the foot of the card.
    PosKit::setShown(m_periodArea, !m_inputs.periodLabel.isEmpty());
    m_periodLabel->setText(m_inputs.periodLabel);
}

// The locked card and the chips exclude each other inside the register area; showRegisterFilter
// hides both by hiding the area.
void PosPeriodFilterBar::applyRegisters()
{
    const PosL10n &l10n = posL10n();
    PosKit::setShown(m_registerArea, m_inputs.showRegisterFilter);
    PosKit::setShown(m_lockedCard, m_inputs.registerFilterLocked);
    PosKit::setShown(m_chipsArea, !m_inputs.registerFilterLocked);
    const QString caption = l10n.t(QStringLiteral("reports.filterRegister"));
    m_lockedCaption->setText(caption);
    m_chipsHeading->setText(caption);

    QString name = l10n.t(QStringLiteral("reports.filterAllRegisters"));
    // With an id set, the name starts as the plain caption and is replaced when a register
    // matches. If id 7 is selected and the list holds 3 and 5, the card shows the caption, not
    // "all registers", which would be untrue.
    if (m_inputs.selectedRegisterId) {
        name = caption;
        for (const PosRegisterInfo &r : m_inputs.registers)
            if (r.id() == *m_inputs.selectedRegisterId)
                name = r.name();
    }
    m_lockedName->setText(name);

    // While locked, the hidden chips may go stale. The first unlocked call compares signatures and
    // catches up.
    if (!m_inputs.registerFilterLocked)
        rebuildChips();
}

// Works in two steps: chips are recreated only when the offered registers changed, and then every
// chip is restyled for the current selection. A new selection alone thus keeps the buttons,
// including the one whose click led to setInputs().
void PosPeriodFilterBar::rebuildChips()
{
    // The signature lists what the chips are built from, with control characters as separators, so
    // that ordinary text in a name cannot blur two entries. Register 3 named "Bar" with code "B1"
    // gives the fields 3, Bar and B1, after the entry for the all-registers chip.
    QStringList parts{m_inputs.allowAllRegisters ? QStringLiteral("all") : QString()};
    for (const PosRegisterInfo &r : m_inputs.registers)
        parts << QString::number(r.id()) + QLatin1Char('\x1f') + r.name() + QLatin1Char('\x1f') + r.code();
    const QString signature = parts.join(QLatin1Char('\x1e'));
    if (signature != m_chipsSignature) {
        m_chipsSignature = signature;
        qDeleteAll(m_chips);
        m_chips.clear();
        const PosL10n &l10n = posL10n();
        auto addChip = [this](const QString &label, const QString &tooltip, const QString &glyph,
                              std::optional<qint64> id) {
            auto *chip = new PosStyledButton(label, periodChipLook(false), m_chipsHolder);
            setPosRole(chip, PosRoles::filterChip);
            chip->ensurePolished();
            chip->setToolTip(tooltip);
            // Glyph and id travel with the chip, because the restyling loop below sees only the
            // buttons. The all-registers chip gets an invalid QVariant as its id, which keeps it
            // distinct from any real id, zero included.
            chip->setProperty("posChipGlyph", glyph);
            chip->setProperty("posChipId", id ? QVariant(*id) : QVariant());
            // Room beside the label: 28 for padding, 18 for the glyph and 8 more make 54, so a
            // chip is at most 160 + 54 = 214 wide.
            const int extra = 2 * 14 + 18 + 8;
            chip->setMaximumWidth(int(chipLabelMaxWidth) + extra);
            chip->setMinimumHeight(PosTap::minimum);
            // The id is captured by value, so the handler does not depend on the register list,
            // which setInputs() may replace. The all-registers chip reports an empty optional.
            connect(chip, &QPushButton::clicked, this, [this, id] {
                if (!m_inputs.loading && m_inputs.onRegisterChanged)
                    m_inputs.onRegisterChanged(id);
            });
            m_chipsFlow->addWidget(chip);
            m_chips.append(chip);
        };
        if (m_inputs.allowAllRegisters)
            addChip(l10n.t(QStringLiteral("reports.filterAllRegistersShort")),
                    l10n.t(QStringLiteral("reports.filterAllRegisters")), PosIcons::gridView, std::nullopt);
        for (const PosRegisterInfo &r : m_inputs.registers)
            addChip(r.displayName(), r.code().isEmpty() ? r.name() : r.code(), PosIcons::storefront, r.id());
    }
    for (PosStyledButton *chip : std::as_const(m_chips)) {
        const QVariant id = chip->property("posChipId");
        // A register's chip is chosen when its id equals the selected one, the all-registers chip
        // when nothing is selected. With 5 selected, chip 5 is chosen and both chip 3 and "all"
        // are not. With no selection and no all-registers chip, none is chosen.
        const bool selected = id.isValid() ? (m_inputs.selectedRegisterId && *m_inputs.selectedRegisterId == id.toLongLong())
                                           : !m_inputs.selectedRegisterId.has_value();
        periodChipSetSelected(chip, chip->property("posChipGlyph").toString(), selected);
    }
}

// The limit applies to the bar's own width, not the window's: 759 is narrow, 760 is wide. The
// layouts are turned only when the limit is crossed, but the ring is centred again after every
// resize, as the Show button may have changed size.
void PosPeriodFilterBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const bool narrow = event->size().width() < wideFrom;
    if (narrow != m_narrow) {
        m_narrow = narrow;
        applyNarrow();
    }
    placeShowRing();
}

// Changes only direction, spacing, stretch and alignment of the layouts built in the constructor.
// No widget is recreated or moved to another parent, so focus and typed text are kept when the
// width crosses the limit.
void PosPeriodFilterBar::applyNarrow()
{
    const int pad = m_narrow ? 12 : 14;
    m_column->setContentsMargins(pad, pad, pad, pad);
    m_modes->setDirection(m_narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_modes->setSpacing(m_narrow ? 8 : 10);
    m_rangeBox->setDirection(m_narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_fieldsBox->setDirection(m_narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Wide: the buttons at their natural widths, level with the fields' frames.
    m_buttonsBox->setStretchFactor(m_today, m_narrow ? 1 : 0);
    m_buttonsBox->setStretchFactor(m_show, m_narrow ? 1 : 0);
    // AlignTop makes the top margin from alignButtons() count from the top of the row. Stacked,
    // the empty alignment lets the buttons fill the width again.
    m_rangeBox->setAlignment(m_buttonsBox, m_narrow ? Qt::Alignment() : Qt::AlignTop);
    alignButtons();
}

// The fields' labels stand above their frames: wide, the buttons start level with the frames.
void PosPeriodFilterBar::alignButtons()
{
    // isVisibleTo() asks whether the label would show inside its field, so the answer holds even
    // before the bar is on screen, when isVisible() would be false. A label 16 high gives an
    // offset of 16 + 4 = 20, a hidden one gives 0. The "from" field stands for both.
    const QWidget *label = m_from->field()->labelView();
    const int frameTop = label->isVisibleTo(m_from) ? label->sizeHint().height() + 4 : 0;
    m_buttonsBox->setContentsMargins(QMargins(PosSpace::none, m_narrow ? PosSpace::none : frameTop, PosSpace::none, PosSpace::none));
}

// The ring's parent is the button, so the centre is taken in the button's own coordinates. It
// needs calling again whenever that button may have changed size.
void PosPeriodFilterBar::placeShowRing()
{
    QRect ring(QPoint(), m_showRing->sizeHint());
    ring.moveCenter(m_show->rect().center());
    m_showRing->setGeometry(ring);
}

#include "moc_pos_period_filter_bar.cpp"
