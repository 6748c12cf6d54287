/*
 * Builds the editor's side panel once and then keeps it in step with a single set of values. The
 * constructor creates the widgets with empty texts; retranslate() fills the fixed captions and
 * apply() writes whatever depends on the current values, including which sections are visible. A
 * user action travels outwards as a signal, in some cases after rounding to a step or clamping,
 * and m_values stays as it was until the owner answers through setValues(). Steppers and sliders
 * therefore compute from, or compare with, the last values received. Writing a name into the text
 * field is guarded by a flag so that it isn't reported back as typing.
 */
#include "screens/tables/floor_plan_options_sidebar.h"

#include "l10n/pos_locale_controller.h"
#include "screens/tables/floor_plan_edit_rules.h"
#include "screens/tables/floor_plan_switch_row.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_layout_editor_kit.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_styled_button.h"
#include "widgets/pos_text_field_with_keyboard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Glyphs of the icon font that only this panel uses.
const QString sidebarLayersGlyph = QStringLiteral("layers");
const QString sidebarArrowUpGlyph = QStringLiteral("arrow_upward");
const QString sidebarArrowDownGlyph = QStringLiteral("arrow_downward");

// Shared by the text buttons as minimum height and by the glyph buttons, close button and save
// button as their size, so changing it resizes the nudge pad and steppers too.
constexpr int sidebarTouch = PosTap::large;
// The nudge pad's empty centre, one button wide.
constexpr int sidebarNudgeGap = sidebarTouch;

// The default argument is evaluated on each call, so the colour is looked up when a button is made
// and not when the program starts. Delete floor passes the danger colour to keep the tile shape
// with a red foreground.
PosButtonLook sidebarTileLook(const QColor &foreground = posRoleColor(PosColorRole::text))
{
    return {.background = posRoleColor(PosColorRole::surface), .foreground = foreground, .border = posRoleColor(PosColorRole::line), .radius = PosRadius::tile,
            .verticalPadding = 12, .horizontalPadding = 8};
}

// Used for the two removals that stand as full-width buttons, the park table's and the selected
// table's; border and foreground share the danger colour while the ground stays that of the
// surface.
PosButtonLook sidebarOutlinedRed()
{
    return {.background = posRoleColor(PosColorRole::surface), .foreground = posRoleColor(PosColorRole::danger), .border = posRoleColor(PosColorRole::danger),
            .radius = PosRadius::tile, .verticalPadding = 12, .horizontalPadding = 12};
}

// The button starts without text because its caption depends on the language; retranslate() sets
// it. The object name is fixed and independent of the language.
PosStyledButton *sidebarButton(const QString &objectName, const QString &glyph, const PosButtonLook &look,
                               QWidget *parent)
{
    auto *button = new PosStyledButton(QString(), look, parent);
    button->setObjectName(objectName);
    // An empty glyph name leaves the button with text only.
    if (!glyph.isEmpty())
        button->setGlyph(glyph, 20);
    button->setMinimumHeight(sidebarTouch);
    // Takes all the width its layout offers but keeps its own height, so two tiles in a grid row
    // share the width and a lone button fills the section.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// A square button that carries only a glyph (steppers and the nudge pad).
PosStyledButton *sidebarGlyphButton(const QString &objectName, const QString &glyph, QWidget *parent)
{
    auto *button = new PosStyledButton(QString(), sidebarTileLook(), parent);
    button->setObjectName(objectName);
    button->setGlyph(glyph, 22);
    button->setFixedSize(sidebarTouch, sidebarTouch);
    return button;
}

// The rounded, light-grey box of one section.
class SidebarSectionBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The rectangle is inset by half a pixel on each side because a 1 px pen is centred on the
    // path: without it half of the outline would fall outside the widget and be cut off, and the
    // rest would look blurred.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(posRoleColor(PosColorRole::line), 1));
        painter.setBrush(posRoleColor(PosColorRole::chipGround));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PosRadius::card, PosRadius::card);
    }
};

// Turns a raw slider position into the nearest allowed value, counted in whole steps from the
// minimum. With minimum 24, step 12 and 6 divisions, 50 gives 26 / 12 = 2.17, so 2 steps and 48,
// while 55 gives 2.58, so 3 steps and 60. The step must not be zero.
int sidebarSliderStep(double value, int minimum, int step, int divisions)
{
    // The subtraction is done in double, so the division keeps its fraction for the rounding; an
    // exact half goes away from zero. The clamp on the next line keeps positions beyond either end
    // inside the range: 200 on the grid scale would be 15 steps and becomes 6, which is 96.
    const long steps = std::lround((value - minimum) / step);
    return minimum + int(std::clamp(steps, 0L, long(divisions))) * step;
}

} // namespace

// build() has to run first, since retranslate() and apply() use the widgets it creates without
// checking for null. The closing apply() shows the defaults of Values, so the panel is consistent
// before the owner's first setValues().
FloorPlanOptionsSidebar::FloorPlanOptionsSidebar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("floorPlanSidebar"));
    build();
    PosKit::onLanguage(this, [this](const PosL10n &) { retranslate(); });
    apply();
}

// Only the sign of the direction counts, and zero goes up like a positive number. From 100, a
// press on minus asks for 90 and one on plus for 110; clampSize() then has the last word on the
// limits.
int FloorPlanOptionsSidebar::steppedSize(int shown, int direction)
{
    return FloorPlanEditRules::clampSize(shown + (direction < 0 ? -sizeStep : sizeStep));
}

// Makes an empty section with its heading and hands the parts back through the pointers. title and
// body are written without a check and must not be null; icon may be, for sections whose heading
// glyph doesn't change. The caller adds its controls to the returned body, below the heading.
QWidget *FloorPlanOptionsSidebar::section(const QString &objectName, const QString &glyph, QLabel **title,
                                          QVBoxLayout **body, PosIconView **icon)
{
    // Created without a parent: the box gets one when build() adds it to the panel's list layout,
    // so a caller has to place every box it asks for.
    auto *box = new SidebarSectionBox;
    box->setObjectName(objectName);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(QMargins(PosSpace::medium, PosSpace::regular, PosSpace::medium, PosSpace::medium));
    column->setSpacing(PosSpace::small);
    auto *head = new QHBoxLayout;
    head->setSpacing(PosSpace::small);
    auto *glyphView = new PosIconView(glyph, 18, posRoleColor(PosColorRole::accent), box);
    head->addWidget(glyphView);
    *title = PosKit::label(QString(), PosRoles::panelTitle, box);
    (*title)->setWordWrap(true);
    head->addWidget(*title, 1);
    column->addLayout(head);
    *body = column;
    // Only the name section asks for the icon, because apply() swaps its glyph between table and
    // floor.
    if (icon)
        *icon = glyphView;
    return box;
}

// Builds one row of caption, minus, value and plus. The flag decides whether the row reads and
// reports the width or the height. The row has no parent until the caller puts it in a layout; the
// caption is filled by retranslate() and the number by apply().
QWidget *FloorPlanOptionsSidebar::stepper(const QString &objectName, QLabel **caption, QLabel **value, bool width)
{
    auto *row = new QWidget;
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(PosPadding::none);
    layout->setSpacing(PosSpace::snug);
    *caption = PosKit::label(QString(), PosRoles::fieldLabel, row);
    (*caption)->setWordWrap(true);
    layout->addWidget(*caption, 1);
    PosStyledButton *minus = sidebarGlyphButton(objectName + QStringLiteral("Minus"), PosIcons::remove, row);
    layout->addWidget(minus);
    *value = PosKit::label(QString(), PosRoles::panelTitle, row);
    (*value)->setObjectName(objectName + QStringLiteral("Value"));
    (*value)->setMinimumWidth(PosSize::stepperValue);
    PosKit::setAlignment(*value, Qt::AlignCenter);
    layout->addWidget(*value);
    PosStyledButton *plus = sidebarGlyphButton(objectName + QStringLiteral("Plus"), PosIcons::add, row);
    layout->addWidget(plus);
    // Captures this and the flag by value, as the buttons call it long after this function has
    // returned. It reads m_values at the time of the press, so it follows later setValues() calls.
    auto report = [this, width](int direction) {
        // From the value shown; the panel shows the new one when it is given it.
        const int shown = width ? m_values.tableWidth : m_values.tableHeight;
        // A second press before the owner has set the new size starts from the same number again:
        // with 100 shown, two quick presses on plus would both report 110.
        const int next = steppedSize(shown, direction);
        if (width)
            emit widthChanged(next);
        else
            emit heightChanged(next);
    };
    connect(minus, &QPushButton::clicked, this, [report] { report(-1); });
    connect(plus, &QPushButton::clicked, this, [report] { report(1); });
    return row;
}

// Runs once, from the constructor. Sections are added in their order on screen, and all of them
// are created whatever the mode; apply() only shows or hides them, so no other method has to
// expect a missing widget.
void FloorPlanOptionsSidebar::build()
{
    // A plain widget doesn't fill its ground by itself; with this on, Qt paints it in the
    // palette's Window colour, which is why that role is replaced below.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, posRoleColor(PosColorRole::surface));
    setPalette(white);

    auto *root = new QVBoxLayout(this);
    // The 4 px stripe is painted above the header.
    root->setContentsMargins(QMargins(PosSpace::none, PosSpace::tight, PosSpace::none, PosSpace::none));
    root->setSpacing(PosSpace::none);

    // Header: badge, title and subtitle, close.
    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(QMargins(PosSpace::medium, PosSpace::regular, PosSpace::snug, PosSpace::regular));
    headerRow->setSpacing(PosSpace::regular);
    m_badge = new PosIconView(PosIcons::tune, 20, posRoleColor(PosColorRole::accent), header);
    m_badge->setBadge(40, posRoleColor(PosColorRole::accent, 0.12), PosRadius::tile);
    headerRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(PosSpace::none);
    m_title = PosKit::label(QString(), PosRoles::pageTitle, header);
    m_title->setObjectName(QStringLiteral("sidebarTitle"));
    m_title->setWordWrap(true);
    m_subtitle = PosKit::label(QString(), PosRoles::pageSubtitle, header);
    m_subtitle->setObjectName(QStringLiteral("sidebarSubtitle"));
    m_subtitle->setWordWrap(true);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    headerRow->addLayout(titles, 1);
    m_close = PosKit::iconButton(PosIcons::close, posRoleColor(PosColorRole::text), 24, QString(), header);
    m_close->setObjectName(QStringLiteral("sidebarClose"));
    m_close->setMinimumSize(sidebarTouch, sidebarTouch);
    connect(m_close, &QToolButton::clicked, this, &FloorPlanOptionsSidebar::closeRequested);
    headerRow->addWidget(m_close, 0, Qt::AlignVCenter);
    root->addWidget(header);

    // Has no parent yet; the scroll area takes ownership in setWidget() further down.
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(QMargins(PosSpace::medium, PosSpace::tight, PosSpace::medium, PosSpace::medium));
    list->setSpacing(PosSpace::regular);

    // Park tables (market mode).
    QVBoxLayout *body = nullptr;
    // The body pointer is reused: each section() call overwrites it, so a section's controls must
    // be added before the next section is made, or they would land in the wrong box.
    m_parkSection = section(QStringLiteral("parkSection"), PosIcons::pointOfSale, &m_parkTitle, &body);
    m_addPark = sidebarButton(QStringLiteral("addParkTable"), PosIcons::add,
                              {.background = posRoleColor(PosColorRole::accent), .foreground = posRoleColor(PosColorRole::onAccent), .border = std::nullopt, .radius = PosRadius::tile,
                               .verticalPadding = 12, .horizontalPadding = 12},
                              m_parkSection);
    connect(m_addPark, &QPushButton::clicked, this, &FloorPlanOptionsSidebar::addParkTableRequested);
    m_removePark = sidebarButton(QStringLiteral("removeParkTable"), PosIcons::remove, sidebarOutlinedRed(), m_parkSection);
    connect(m_removePark, &QPushButton::clicked, this, &FloorPlanOptionsSidebar::removeParkTableRequested);
    body->addWidget(m_addPark);
    body->addWidget(m_removePark);
    list->addWidget(m_parkSection);

    // Grid.
    m_gridSection = section(QStringLiteral("gridSection"), PosIcons::gridView, &m_gridTitle, &body);
    m_showGrid = new FloorPlanSwitchRow(m_gridSection);
    m_showGrid->setObjectName(QStringLiteral("showGrid"));
    // The request is passed on as it comes. The panel itself changes the switch in apply(),
    // through showOn(), once the owner has set the new value.
    connect(m_showGrid, &FloorPlanSwitchRow::toggleRequested, this, &FloorPlanOptionsSidebar::showGridChanged);
    m_snapGrid = new FloorPlanSwitchRow(m_gridSection);
    m_snapGrid->setObjectName(QStringLiteral("snapGrid"));
    connect(m_snapGrid, &FloorPlanSwitchRow::toggleRequested, this, &FloorPlanOptionsSidebar::snapToGridChanged);
    m_gridValue = PosKit::label(QString(), PosRoles::fieldLabel, m_gridSection);
    m_gridValue->setObjectName(QStringLiteral("gridSizeValue"));
    // 24 + 6 * 12 = 96, so the slider offers 24, 36, 48, 60, 72, 84 and 96.
    const int gridMax = minGridSize + gridDivisions * gridStep;
    m_gridSlider = new PosStepSlider(minGridSize, gridMax, [this](double value) {
        // Only the divisions: the thumb is put back on the step it reports.
        const int size = sidebarSliderStep(value, minGridSize, gridStep, gridDivisions);
        m_gridSlider->showValue(size);
        // Dragging within one step stays silent: with 48 shown, position 50 rounds back to 48 and
        // nothing is emitted, while 55 reports 60. A shown size that lies between steps, such as
        // 50, does report 48 when the slider gives that position.
        if (size != m_values.gridSize)
            emit gridSizeChanged(size);
    }, m_gridSection);
    m_gridSlider->setObjectName(QStringLiteral("gridSize"));
    m_gridSlider->setSingleStep(gridStep);
    m_gridSlider->setPageStep(gridStep);
    body->addWidget(m_showGrid);
    body->addWidget(m_snapGrid);
    body->addWidget(m_gridValue);
    body->addWidget(m_gridSlider);
    list->addWidget(m_gridSection);

    // Actions.
    m_actionsSection = section(QStringLiteral("actionsSection"), PosIcons::autoAwesome, &m_actionsTitle, &body);
    // This button and the smaller add tile below emit the same signal. apply() shows one or the
    // other, depending on whether the section is for delivery.
    m_addDeliveryTable = sidebarButton(QStringLiteral("addDeliveryTable"), PosIcons::add, sidebarTileLook(), m_actionsSection);
    connect(m_addDeliveryTable, &QPushButton::clicked, this, &FloorPlanOptionsSidebar::addTableRequested);
    body->addWidget(m_addDeliveryTable);
    // The four tiles sit in a widget of their own so that apply() can hide them together.
    m_tileGrid = new QWidget(m_actionsSection);
    auto *tiles = new QGridLayout(m_tileGrid);
    tiles->setContentsMargins(PosPadding::none);
    tiles->setSpacing(PosSpace::small);
    m_addTable = sidebarButton(QStringLiteral("addTable"), PosIcons::add, sidebarTileLook(), m_tileGrid);
    connect(m_addTable, &QPushButton::clicked, this, &FloorPlanOptionsSidebar::addTableRequested);
    m_addFloor = sidebarButton(QStringLiteral("addFloor"), PosIcons::add, sidebarTileLook(), m_tileGrid);
    connect(m_addFloor, &QPushButton::clicked, this, &FloorPlanOptionsSidebar::addFloorRequested);
    m_editFloorName = sidebarButton(QStringLiteral("editFloorName"), PosIcons::edit, sidebarTileLook(), m_tileGrid);
    connect(m_editFloorName, &QPushButton::clicked, this, &FloorPlanOptionsSidebar::editFloorNameRequested);
    m_deleteFloor = sidebarButton(QStringLiteral("deleteFloor"), PosIcons::deleteOutline,
                                  sidebarTileLook(posRoleColor(PosColorRole::danger)), m_tileGrid);
    connect(m_deleteFloor, &QPushButton::clicked, this, &FloorPlanOptionsSidebar::removeFloorRequested);
    tiles->addWidget(m_addTable, 0, 0);
    tiles->addWidget(m_addFloor, 0, 1);
    tiles->addWidget(m_editFloorName, 1, 0);
    tiles->addWidget(m_deleteFloor, 1, 1);
    body->addWidget(m_tileGrid);
    list->addWidget(m_actionsSection);

    // The selected table, or the floor.
    m_nameSection = section(QStringLiteral("nameSection"), sidebarLayersGlyph, &m_nameTitle, &body, &m_nameIcon);
    m_name = new PosTextFieldWithKeyboard(PosTextFieldOptions{}, m_nameSection);
    m_name->setObjectName(QStringLiteral("nameField"));
    // textChanged also fires when apply() writes the name. The flag filters that out, so only
    // changes that don't come from apply() are reported as edits.
    connect(m_name, &PosTextFieldWithKeyboard::textChanged, this, [this](const QString &text) {
        if (!m_settingName)
            emit nameEdited(text);
    });
    // Return in the field does the same as the apply button.
    connect(m_name->lineEdit(), &QLineEdit::returnPressed, this, &FloorPlanOptionsSidebar::applyNameRequested);
    m_applyName = sidebarButton(QStringLiteral("applyName"), PosIcons::check,
                                {.background = posRoleColor(PosColorRole::surface), .foreground = posRoleColor(PosColorRole::accent),
                                 .border = posRoleColor(PosColorRole::accent), .radius = PosRadius::tile, .verticalPadding = 12,
                                 .horizontalPadding = 12},
                                m_nameSection);
    connect(m_applyName, &QPushButton::clicked, this, &FloorPlanOptionsSidebar::applyNameRequested);
    body->addWidget(m_name);
    body->addWidget(m_applyName);

    // Groups everything that needs a selected table, from the size steppers to the remove button,
    // so that one call in apply() hides it all when the name section stands for the floor.
    m_tableControls = new QWidget(m_nameSection);
    m_tableControls->setObjectName(QStringLiteral("tableControls"));
    auto *controls = new QVBoxLayout(m_tableControls);
    controls->setContentsMargins(QMargins(PosSpace::none, PosSpace::tight, PosSpace::none, PosSpace::none));
    controls->setSpacing(PosSpace::small);
    // The layout already belongs to m_tableControls, so adding the row gives it that parent.
    controls->addWidget(stepper(QStringLiteral("width"), &m_widthCaption, &m_widthValue, true));
    controls->addWidget(stepper(QStringLiteral("height"), &m_heightCaption, &m_heightValue, false));
    m_radiusValue = PosKit::label(QString(), PosRoles::fieldLabel, m_tableControls);
    m_radiusValue->setObjectName(QStringLiteral("cornerRadiusValue"));
    controls->addWidget(m_radiusValue);
    // Runs from 0 to 12 * 4 = 48. Position 10 is 2.5 steps, rounds up to 3 and reports 12. As with
    // the grid, the thumb is put on the step first and a signal follows only if the radius differs
    // from the one shown.
    m_radiusSlider = new PosStepSlider(0, radiusDivisions * radiusStep, [this](double value) {
        const int radius = sidebarSliderStep(value, 0, radiusStep, radiusDivisions);
        m_radiusSlider->showValue(radius);
        if (radius != m_values.cornerRadius)
            emit cornerRadiusChanged(radius);
    }, m_tableControls);
    m_radiusSlider->setObjectName(QStringLiteral("cornerRadius"));
    m_radiusSlider->setSingleStep(radiusStep);
    m_radiusSlider->setPageStep(radiusStep);
    controls->addWidget(m_radiusSlider);
    m_moveCaption = PosKit::label(QString(), PosRoles::fieldLabel, m_tableControls);
    controls->addWidget(m_moveCaption);

    // ↑, then ← and → with a gap between them (the row follows the layout direction, so ← is its
    // first control and stands on the right in right-to-left pages), then ↓.
    auto *pad = new QWidget(m_tableControls);
    pad->setObjectName(QStringLiteral("nudgePad"));
    auto *padColumn = new QVBoxLayout(pad);
    padColumn->setContentsMargins(PosPadding::none);
    padColumn->setSpacing(PosSpace::tight);
    // Each button carries a fixed direction of one unit. y grows downwards, as in Qt's widget
    // coordinates, so up is (0, -1) and down is (0, 1).
    auto nudgeButton = [this, pad](const QString &name, const QString &glyph, int dx, int dy) {
        PosStyledButton *button = sidebarGlyphButton(name, glyph, pad);
        connect(button, &QPushButton::clicked, this, [this, dx, dy] { emit nudgeRequested(dx, dy); });
        return button;
    };
    padColumn->addWidget(nudgeButton(QStringLiteral("nudgeUp"), sidebarArrowUpGlyph, 0, -1), 0, Qt::AlignHCenter);
    auto *middle = new QHBoxLayout;
    // The spacing leaves exactly one button's width between left and right, and the stretches on
    // both sides centre the pair, which lines the gap up with the up and down buttons.
    middle->setSpacing(sidebarNudgeGap);
    middle->addStretch(1);
    middle->addWidget(nudgeButton(QStringLiteral("nudgeLeft"), PosIcons::arrowBack, -1, 0));
    middle->addWidget(nudgeButton(QStringLiteral("nudgeRight"), PosIcons::arrowForward, 1, 0));
    middle->addStretch(1);
    padColumn->addLayout(middle);
    padColumn->addWidget(nudgeButton(QStringLiteral("nudgeDown"), sidebarArrowDownGlyph, 0, 1), 0, Qt::AlignHCenter);
    controls->addWidget(pad);

    m_removeTable = sidebarButton(QStringLiteral("removeTable"), PosIcons::deleteOutline, sidebarOutlinedRed(),
                                  m_tableControls);
    connect(m_removeTable, &QPushButton::clicked, this, &FloorPlanOptionsSidebar::removeTableRequested);
    controls->addWidget(m_removeTable);
    body->addWidget(m_tableControls);
    list->addWidget(m_nameSection);

    // Other.
    m_otherSection = section(QStringLiteral("otherSection"), PosIcons::infoOutline, &m_otherTitle, &body);
    m_refresh = sidebarButton(QStringLiteral("refreshPlan"), PosIcons::refresh,
                              {.background = Qt::transparent, .foreground = posRoleColor(PosColorRole::accent), .border = std::nullopt, .radius = PosRadius::tile,
                               .verticalPadding = 12, .horizontalPadding = 8},
                              m_otherSection);
    connect(m_refresh, &QPushButton::clicked, this, &FloorPlanOptionsSidebar::refreshRequested);
    body->addWidget(m_refresh);
    list->addWidget(m_otherSection);
    list->addStretch(1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sidebarScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, so captions wrap; with the horizontal bar off,
    // anything wider could not be scrolled to.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content's layout has to be in place before this call, as the scroll area sizes and shows
    // the widget from it.
    m_scroll->setWidget(content);
    posEnableFingerScroll(m_scroll);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which switches the content's background filling on. With both
    // fills off, the panel's own surface colour shows through between the sections.
    content->setAutoFillBackground(false);
    root->addWidget(m_scroll, 1);

    // Added to the root layout and not to the scrolled content, so saving stays in view however
    // far the sections are scrolled.
    m_footer = new PosSaveFooter(true, QString(), [this] { emit saveRequested(); }, false, this);
    m_footer->setObjectName(QStringLiteral("saveBar"));
    m_footer->button()->setFixedHeight(sidebarTouch);
    root->addWidget(m_footer);
}

// Defined here because the header only forward-declares the footer's class; calling it, or
// converting it to QWidget as saveBar() does, needs the full type.
PosStyledButton *FloorPlanOptionsSidebar::saveButton() const
{
    return m_footer->button();
}

QWidget *FloorPlanOptionsSidebar::saveBar() const
{
    return m_footer;
}

QList<QWidget *> FloorPlanOptionsSidebar::sections() const
{
    return {m_parkSection, m_gridSection, m_actionsSection, m_nameSection, m_otherSection};
}

// Sets the captions that depend on the language alone. Title, subtitle, hint, save text and the
// texts with a number in them depend on the values too, so the apply() at the end renews those.
void FloorPlanOptionsSidebar::retranslate()
{
    const PosL10n &l10n = posL10n();
    const auto t = [&l10n](const char *key) { return l10n.t(QString::fromLatin1(key)); };
    m_close->setToolTip(t("common.close"));
    m_parkTitle->setText(t("register.setupShort"));
    m_addPark->setText(t("register.addParkTable"));
    m_removePark->setText(t("register.removeParkTable"));
    m_gridTitle->setText(t("floorPlan.grid"));
    m_showGrid->setCaption(t("floorPlan.showGrid"));
    m_snapGrid->setCaption(t("floorPlan.alignGrid"));
    m_actionsTitle->setText(t("floorPlan.actions"));
    m_addDeliveryTable->setText(t("floorPlan.addTable"));
    m_addTable->setText(t("tables.table"));
    m_addFloor->setText(t("tables.floor"));
    m_editFloorName->setText(t("floorPlan.labelField"));
    m_deleteFloor->setText(t("floorPlan.deleteFloor"));
    m_applyName->setText(t("floorPlan.applyName"));
    m_widthCaption->setText(t("floorPlan.width"));
    m_heightCaption->setText(t("floorPlan.height"));
    m_moveCaption->setText(t("floorPlan.moveTable"));
    m_removeTable->setText(t("floorPlan.removeTable"));
    m_otherTitle->setText(t("floorPlan.other"));
    m_refresh->setText(t("floorPlan.refreshPlan"));
    // Forgetting the last hint makes apply() set the field's decoration again, even if the new
    // language has the same wording.
    m_nameHint.clear();
    m_applied = false;
    // Called directly and not through setValues(), which would return early because the values
    // themselves haven't changed.
    apply();
}

// Equal values are skipped, so the owner may call this after any change without the whole panel
// being rewritten. The comparison covers all the fields of Values; a field added there is included
// without further work.
void FloorPlanOptionsSidebar::setValues(const Values &values)
{
    if (m_applied && values == m_values)
        return;
    m_values = values;
    apply();
}

// Writes the whole of m_values to the widgets and can be repeated at will, as it depends on
// nothing but the values, the language and the last hint.
void FloorPlanOptionsSidebar::apply()
{
    m_applied = true;
    const Values &v = m_values;
    const PosL10n &l10n = posL10n();
    m_title->setText(l10n.t(v.parkTablesOnly ? QStringLiteral("register.setupShort") : QStringLiteral("floorPlan.optionsTitle")));
    m_subtitle->setText(
        l10n.t(v.parkTablesOnly ? QStringLiteral("register.addParkTable") : QStringLiteral("floorPlan.saveOnceHint")));

    // With park tables only, the grid, actions, name and footer disappear. The park section
    // follows marketCounter on its own, so it can also appear beside the full editor.
    const bool editor = !v.parkTablesOnly;
    PosKit::setShown(m_parkSection, v.marketCounter);
    // While busy, the park buttons are disabled here and the footer is told separately below; the
    // other controls are left as they are.
    m_addPark->setEnabled(!v.busy);
    m_removePark->setEnabled(!v.busy);
    PosKit::setShown(m_gridSection, editor);
    PosKit::setShown(m_actionsSection, editor);
    PosKit::setShown(m_nameSection, editor);
    // The other section holds only the refresh: always there.
    PosKit::setShown(m_footer, editor);

    m_showGrid->showOn(v.showGrid);
    m_snapGrid->showOn(v.snapToGrid);
    // A size from the server outside the slider's steps shows as it is, the thumb at the end.
    m_gridValue->setText(l10n.t(QStringLiteral("floorPlan.gridSizeValue"), {{QStringLiteral("n"), v.gridSize}}));
    m_gridSlider->showValue(v.gridSize);

    PosKit::setShown(m_addDeliveryTable, v.isDeliverySection);
    PosKit::setShown(m_tileGrid, !v.isDeliverySection);

    m_nameTitle->setText(
        l10n.t(v.hasSelection ? QStringLiteral("floorPlan.selectedTable") : QStringLiteral("floorPlan.currentFloor")));
    m_nameIcon->setGlyph(v.hasSelection ? PosIcons::tableRestaurant : sidebarLayersGlyph);
    const QString hint =
        l10n.t(v.hasSelection ? QStringLiteral("floorPlan.tableHint") : QStringLiteral("floorPlan.floorHint"));
    // The decoration is rebuilt only when the hint's text differs, which is the case when the
    // selection switches between table and floor or after a language change.
    if (hint != m_nameHint) {
        m_nameHint = hint;
        PosFieldDecoration decoration;
        decoration.hint = hint;
        m_name->field()->setDecoration(decoration);
    }
    // While the user types, the owner sends back the text the field already holds. Writing it
    // again would move the cursor to the end, so the field is left alone unless the texts differ.
    if (m_name->text() != v.name) {
        // The flag has to surround setText(), because the change signal is delivered during that
        // call.
        m_settingName = true;
        m_name->setText(v.name);
        m_settingName = false;
    }
    PosKit::setShown(m_tableControls, v.hasSelection);
    // Sizes and radius are written even when the controls are hidden, so they are current as soon
    // as a table is selected.
    m_widthValue->setText(QString::number(v.tableWidth));
    m_heightValue->setText(QString::number(v.tableHeight));
    m_radiusValue->setText(l10n.t(QStringLiteral("floorPlan.cornerRadiusValue"), {{QStringLiteral("n"), v.cornerRadius}}));
    m_radiusSlider->showValue(v.cornerRadius);

    m_footer->setBusy(v.busy);
    m_footer->button()->setText(l10n.t(v.busy ? QStringLiteral("floorPlan.saving") : QStringLiteral("floorPlan.savePlan")));
}

void FloorPlanOptionsSidebar::paintEvent(QPaintEvent *event)
{
    // The base class paints first so that the stripe lies on top. It spans the full width at the
    // time of painting and needs no resize handling.
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 4), posRoleColor(PosColorRole::accent));
}

#include "moc_floor_plan_options_sidebar.cpp"
