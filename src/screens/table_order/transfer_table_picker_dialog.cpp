/*
 * Lets the user pick a target table from searchable sections of square tiles and returns its id to
 * an awaiting caller. The constructor builds every section and tile once; a search only changes
 * which tiles are hidden, after which each grid closes the gaps and the scroll area's size is
 * worked out again. Grids position their tiles by hand and report a height for a given width,
 * which is what lets the dialog fit its content. A click stores the id in m_result and accepts the
 * overlay that show() is waiting on.
 */
#include "screens/table_order/transfer_table_picker_dialog.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_dialog_frame.h"
#include "screens/table_order/looks/table_order_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Column count, grid height and tile positions all use this gap; they must share one value, or
// tiles would overrun the height the grid reports.
constexpr int kTransferSpacing = PosSpace::small;
constexpr double kTransferMaxWidth = 560;

// As tall as its content for the width it has, so that a short list gives a short dialog; it
// shrinks and scrolls when the window is lower.
class TransferPickerScroll : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // The content's height depends on its width, because the grids wrap. A viewport narrower than
    // 200, as it can be before the first layout, is measured as 200, so that a few pixels of width
    // do not yield one very tall column.
    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const int width = std::max(viewport()->width(), 200);
        const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        return {width, height + 2};
    }
    QSize minimumSizeHint() const override { return {0, 120}; }
};

QWidget *transferSectionHeader(const QString &name, const QColor &color, QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("transferSectionHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(PosPadding::none);
    row->setSpacing(PosSpace::small);
    auto *bar = new QFrame(header);
    bar->setFixedSize(PosDialogSize::sectionMark);
    // A plain QFrame does not paint its Window colour by itself; without this the coloured bar
    // would not be seen.
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, color);
    bar->setPalette(barPalette);
    row->addWidget(bar, 0, Qt::AlignVCenter);
    // A kit label: a floor name in the other script still starts at the leading side.
    QLabel *title = PosKit::label(name, nullptr, header);
    title->setObjectName(QStringLiteral("transferSectionTitle"));
    QFont font = title->font();
    font.setPointSizeF(13);
    font.setWeight(QFont::Black);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, color);
    title->setPalette(palette);
    row->addWidget(title, 1);
    return header;
}

} // namespace

// Tile

TransferTableTile::TransferTableTile(PosTablePickerView table, bool delivery, QWidget *parent)
    : QAbstractButton(parent)
    , m_table(std::move(table))
    , m_delivery(delivery)
{
    setObjectName(QStringLiteral("transferTile"));
    setProperty("tableId", m_table.id());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_table.displayLabel());
    // The size is chosen once from the label's length and does not follow the tile size.
    // paintEvent() measures and draws with this same font.
    QFont f = font();
    f.setPointSizeF(labelPointSize());
    f.setWeight(QFont::Black);
    setFont(f);
}

double TransferTableTile::labelPointSize() const
{
    return m_table.label().size() <= 4 ? 14 : 11;
}

QString TransferTableTile::shownLabel() const
{
    return m_table.label().isEmpty() ? QStringLiteral("—") : m_table.label();
}

bool TransferTableTile::matches(const QString &query, const QString &groupName) const
{
    if (query.isEmpty())
        return true;
    // Only the table's texts are lower-cased here, so the query must arrive lower-cased, as
    // setQuery() makes it. A match on the group name keeps the whole section: "terr" keeps each
    // tile of a floor named "Terrace".
    return m_table.label().toLower().contains(query) || m_table.displayLabel().toLower().contains(query)
           || groupName.toLower().contains(query);
}

// Only a hint: the tile is in no layout, and TransferTableGrid::relayout() sets its real size,
// which is 52 on a phone.
QSize TransferTableTile::sizeHint() const
{
    return {64, 64};
}

void TransferTableTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool open = m_table.isOpen();
    QColor fill, border, text;
    // An open order changes fill and border in both families; the text colour changes with it only
    // for dine-in tables.
    if (m_delivery) {
        fill = posRoleColor(open ? PosColorRole::infoSoft : PosColorRole::infoGround);
        border = posRoleColor(open ? PosColorRole::infoStrong : PosColorRole::infoLine);
        text = posRoleColor(PosColorRole::infoInk);
    } else {
        fill = posRoleColor(open ? PosColorRole::dangerSoft : PosColorRole::successSoft);
        border = posRoleColor(open ? PosColorRole::danger : PosColorRole::vacant);
        text = posRoleColor(open ? PosColorRole::dangerInk : PosColorRole::successInk);
    }
    const double width = open ? 2 : 1;
    QPainterPath shape;
    // A pen is drawn centred on its path, so the shape is inset by half the pen's width: 1 for the
    // 2-wide border of an open table, 0.5 otherwise. Without the inset the widget's edge would
    // clip the border.
    shape.addRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), PosRadius::tile, PosRadius::tile);
    // The tile paints itself entirely, so this slightly darker fill is its only sign of being
    // pressed.
    painter.fillPath(shape, isDown() ? fill.darker(108) : fill);
    painter.setPen(QPen(border, width));
    painter.drawPath(shape);

    // At most two lines, the second elided.
    painter.setPen(text);
    const QRect box = rect().adjusted(4, 4, -4, -4);
    const QFontMetrics metrics(font());
    const QString label = shownLabel();
    QStringList lines;
    QTextLayout layout(label, font());
    layout.setTextOption(QTextOption(Qt::AlignCenter));
    layout.beginLayout();
    // createLine() turns invalid once the text is used up, so a short label gives one line. If
    // "Garden 12" breaks after the blank, the first part is "Garden " trimmed, and the second
    // starts at index 7 and is "12".
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before textLength() is read: it decides how much text the line
        // takes and where the next one starts.
        line.setLineWidth(box.width());
        // The second line takes the rest; a word wider than the tile is elided too.
        const QString part = i == 1 ? label.mid(line.textStart()) : label.mid(line.textStart(), line.textLength()).trimmed();
        lines << metrics.elidedText(part.trimmed(), Qt::ElideRight, box.width());
    }
    layout.endLayout();
    const int lineHeight = metrics.lineSpacing();
    // Centres the block of one or two lines. In a 64 tile the box starts at 4 and is 56 high; two
    // lines of 18 leave 20 over, so the first is drawn at 4 + 10 = 14.
    int y = box.top() + (box.height() - lineHeight * int(lines.size())) / 2;
    for (const QString &line : std::as_const(lines)) {
        painter.drawText(QRect(box.left(), y, box.width(), lineHeight), Qt::AlignCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

// Grid

TransferTableGrid::TransferTableGrid(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("transferGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The grid becomes the tile's owner. setParent() leaves the tile hidden, so it takes no place
// until applyQuery() shows it and calls relayout().
void TransferTableGrid::addTile(TransferTableTile *tile)
{
    tile->setParent(this);
    m_tiles << tile;
}

void TransferTableGrid::setTileSize(int size)
{
    // The dialog calls this on each show and resize; an unchanged size stops here, as relayout()
    // would request another layout pass for nothing.
    if (size == m_tileSize)
        return;
    m_tileSize = size;
    relayout();
}

int TransferTableGrid::columnsFor(int width, int tileSize)
{
    // n tiles need n - 1 gaps, so adding one gap to the width lets each tile count as tile plus
    // gap. With 64 tiles 8 apart, a width of 424 gives 432 / 72 = 6 columns and 423 gives 5. The
    // lower bound of 1 also keeps the divisions by the column count valid at width 0.
    return std::clamp(int(std::floor(double(width + kTransferSpacing) / (tileSize + kTransferSpacing))), 1, 32);
}

int TransferTableGrid::visibleCount() const
{
    // Tests each tile's own hidden flag; isVisible() would be false for all of them before the
    // dialog is on screen, and the grid would then report height 0.
    return int(std::count_if(m_tiles.begin(), m_tiles.end(), [](const TransferTableTile *t) { return !t->isHidden(); }));
}

int TransferTableGrid::heightForWidth(int width) const
{
    const int shown = visibleCount();
    // Without this, zero rows would give a height of minus one gap.
    if (shown == 0)
        return 0;
    const int columns = columnsFor(width, m_tileSize);
    // Rounds up: 7 tiles in 6 columns give (7 + 5) / 6 = 2 rows, hence 2 * 64 + 8 = 136 high.
    const int rows = (shown + columns - 1) / columns;
    return rows * m_tileSize + (rows - 1) * kTransferSpacing;
}

QSize TransferTableGrid::sizeHint() const
{
    // A preferred width of six columns, 424 for 64 tiles. The height is right for that width only;
    // for any other width heightForWidth() gives it.
    const int width = 6 * m_tileSize + 5 * kTransferSpacing;
    return {width, heightForWidth(width)};
}

QSize TransferTableGrid::minimumSizeHint() const
{
    return {m_tileSize, 0};
}

void TransferTableGrid::relayout()
{
    const int columns = columnCount();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Counts shown tiles only, so those that remain after a search move up into the places of the
    // hidden ones.
    int index = 0;
    for (TransferTableTile *tile : std::as_const(m_tiles)) {
        if (tile->isHidden())
            continue;
        const int row = index / columns;
        const int column = index % columns;
        int x = column * (m_tileSize + kTransferSpacing);
        // Qt mirrors layouts, not geometry set by hand, so right-to-left is done here: in a 424
        // wide grid the first 64 tile goes to 424 - 0 - 64 = 360.
        if (rtl)
            x = width() - x - m_tileSize;
        tile->setGeometry(x, row * (m_tileSize + kTransferSpacing), m_tileSize, m_tileSize);
        ++index;
    }
    // The number of rows may have changed, so the layout around the grid has to ask for its height
    // again.
    updateGeometry();
}

void TransferTableGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Dialog

TransferTablePickerDialog::TransferTablePickerDialog(const QList<PosTablePickerView> &deliveryTables,
                                                     const QList<TransferFloorSectionView> &dineInSections,
                                                     QWidget *parent)
    : QWidget(parent)
{
    const PosL10n &l10n = posL10n();
    setObjectName(QStringLiteral("transferTablePicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::medium);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("transferSearch"));
    m_search->setClearButtonEnabled(true);
    PosFieldDecoration decoration = TableOrderUi::dialogFieldDecoration(QString());
    decoration.hint = l10n.t(QStringLiteral("order.transferSearch"));
    decoration.suffixIcon = QStringLiteral("search");
    m_search->setPlaceholderText(decoration.hint);
    column->addWidget(new PosDecoratedField(m_search, decoration, this));

    m_scroll = new TransferPickerScroll(this);
    posEnableFingerScroll(m_scroll);
    m_scroll->setObjectName(QStringLiteral("transferScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has no parent until setWidget() below hands it to the scroll area. Its layout must exist
    // before addSection() is called, which appends to it.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("transferContent"));
    auto *sections = new QVBoxLayout(m_content);
    sections->setContentsMargins(PosPadding::none);
    sections->setSpacing(PosSpace::small);
    for (const TransferFloorSectionView &section : dineInSections)
        addSection(section.floorName(), section.tables(), false);
    if (!deliveryTables.isEmpty())
        addSection(l10n.t(QStringLiteral("delivery.title")), deliveryTables, true);
    m_empty = PosKit::label(l10n.t(QStringLiteral("order.transferSearchEmpty")), PosRoles::optionSubtitle, m_content);
    m_empty->setObjectName(QStringLiteral("transferEmpty"));
    PosKit::setAlignment(m_empty, Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setMinimumHeight(PosDialogSize::emptyNoteHeight);
    sections->addWidget(m_empty);
    // Takes the spare height, so that a short result stays at the top instead of being spread over
    // the viewport.
    sections->addStretch(1);
    m_scroll->setWidget(m_content);
    // Has to follow setWidget(), which turns the background fill of its widget on.
    m_content->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { setQuery(text); });
    // Called directly because setQuery() with an empty text would return early, m_query being
    // empty already. This first pass shows the tiles and settles whether the empty note is
    // visible.
    applyQuery();
}

TransferTablePickerDialog::~TransferTablePickerDialog() = default;

void TransferTablePickerDialog::addSection(const QString &name, const QList<PosTablePickerView> &tables, bool delivery)
{
    // A floor without tables gets no header and no entry in m_sections, so searching for its name
    // finds nothing.
    if (tables.isEmpty())
        return;
    auto *sections = static_cast<QVBoxLayout *>(m_content->layout());
    Section section;
    section.name = name;
    section.delivery = delivery;
    section.header =
        transferSectionHeader(name, posRoleColor(delivery ? PosColorRole::infoStrong : PosColorRole::accent), m_content);
    section.grid = new TransferTableGrid(m_content);
    for (const PosTablePickerView &table : tables) {
        auto *tile = new TransferTableTile(table, delivery);
        section.grid->addTile(tile);
        // The id is copied into the handler: table refers to an element of the caller's list,
        // which need not outlive this call.
        connect(tile, &QAbstractButton::clicked, this, [this, id = table.id()] { choose(id); });
    }
    sections->addWidget(section.header);
    sections->addWidget(section.grid);
    // The space after a section is a widget, not layout spacing, so that applyQuery() can hide it
    // together with the section.
    section.gap = new QWidget(m_content);
    section.gap->setFixedHeight(PosSpace::small);
    sections->addWidget(section.gap);
    m_sections << section;
}

QCoro::Task<std::optional<QString>> TransferTablePickerDialog::show(QWidget *context,
                                                                   QList<PosTablePickerView> deliveryTables,
                                                                   QList<TransferFloorSectionView> dineInSections,
                                                                   QString currentTableText)
{
    if (!context)
        co_return std::nullopt;
    const PosL10n &l10n = posL10n();
    auto *dialog = new TransferTablePickerDialog(deliveryTables, dineInSections);
    const PosLayout layout = PosLayout::of(context);
    const double maxWidth = layout.isPhone() ? layout.dialogMaxWidth() : kTransferMaxWidth;
    // The frame is made only here; frame() is null for a dialog that was constructed directly.
    dialog->m_frame = new PosDialogFrame(l10n.t(QStringLiteral("order.transferTo")),
                                           l10n.t(QStringLiteral("order.transferFrom"),
                                                  {{QStringLiteral("table"), currentTableText}}),
                                           QStringLiteral("swap_horiz"), dialog, nullptr, maxWidth);
    dialog->m_frame->setObjectName(QStringLiteral("transferFrame"));
    PosOverlay *overlay = dialog->m_frame->open(context);
    // If the dialog is destroyed while the caller waits, the pointer turns null and the answer is
    // none.
    QPointer<TransferTablePickerDialog> alive = dialog;
    QCoro::Task<std::optional<QString>> answer = PosOverlay::result<QString>(
        overlay, [alive]() -> std::optional<QString> { return alive ? alive->m_result : std::nullopt; });
    co_return co_await std::move(answer);
}

void TransferTablePickerDialog::setQuery(const QString &text)
{
    // This is the form matches() relies on. Typing a blank after "a" leaves the query the same, so
    // nothing is laid out again.
    const QString query = text.trimmed().toLower();
    if (query == m_query)
        return;
    m_query = query;
    applyQuery();
}

// For each section the order matters: first the tiles' flags, then header, grid and gap by whether
// any tile is left, then relayout(), which skips hidden tiles and would otherwise place them by
// the previous search.
void TransferTablePickerDialog::applyQuery()
{
    bool anyShown = false;
    for (const Section &section : std::as_const(m_sections)) {
        int shown = 0;
        for (TransferTableTile *tile : section.grid->tiles()) {
            const bool keep = tile->matches(m_query, section.name);
            tile->setVisible(keep);
            shown += keep ? 1 : 0;
        }
        for (QWidget *w : {section.header, static_cast<QWidget *>(section.grid), section.gap})
            w->setVisible(shown > 0);
        section.grid->relayout();
        anyShown = anyShown || shown > 0;
    }
    // Also shown when there are no tables at all, as the loop then has no section to visit.
    m_empty->setVisible(!anyShown);
    m_content->updateGeometry();
    // The scroll area's hint is computed from its content, but its own parent layout learns of a
    // change only through this call; without it the dialog would keep its height from before the
    // search.
    m_scroll->updateGeometry();
}

void TransferTablePickerDialog::choose(const QString &tableId)
{
    // Stored before accept(), since the callback in show() reads it from the dialog. Outside an
    // overlay the id is only stored.
    m_result = tableId;
    if (PosOverlay *overlay = PosOverlay::of(this))
        overlay->accept();
}

// Goes by sections, then by tiles in the order they were added, and reads hidden flags, so it also
// works before the dialog is on screen.
QList<TransferTableTile *> TransferTablePickerDialog::visibleTiles() const
{
    QList<TransferTableTile *> out;
    for (const Section &section : m_sections)
        for (TransferTableTile *tile : section.grid->tiles())
            if (!tile->isHidden() && !section.grid->isHidden())
                out << tile;
    return out;
}

QStringList TransferTablePickerDialog::visibleSectionTitles() const
{
    QStringList out;
    for (const Section &section : m_sections)
        if (!section.header->isHidden())
            out << section.name;
    return out;
}

QList<TransferTableGrid *> TransferTablePickerDialog::grids() const
{
    QList<TransferTableGrid *> out;
    for (const Section &section : m_sections)
        out << section.grid;
    return out;
}

bool TransferTablePickerDialog::emptyShown() const
{
    return !m_empty->isHidden();
}

// Switches between phone and wide sizes. Setting the tile size lays out a grid again only when the
// size differs.
void TransferTablePickerDialog::applyLayout()
{
    const PosLayout layout = PosLayout::of(this);
    const int tile = layout.isPhone() ? 52 : 64;
    for (const Section &section : std::as_const(m_sections))
        section.grid->setTileSize(tile);
    QFont font = m_search->font();
    font.setPointSizeF(layout.isPhone() ? 12 : 14);
    m_search->setFont(font);
}

void TransferTablePickerDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Chosen on showing, not in the constructor, because show() builds the dialog without a parent
    // and it joins a window only afterwards.
    applyLayout();
}

void TransferTablePickerDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

#include "moc_transfer_table_picker_dialog.cpp"
