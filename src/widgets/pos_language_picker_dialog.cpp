/*
 * Lets the user pick an interface language from a column of tiles and hands the choice to a
 * waiting coroutine. pick() makes the dialog, openOver() frames it and opens the overlay, and a
 * tap stores the tile's locale in m_chosen before acceptDialog() is called. The result is read
 * back through a callback on m_chosen, which stays empty when no tile was tapped. A tile paints
 * its own ground and the badge's square, while its texts and mark are child widgets on top.
 */
#include "widgets/pos_language_picker_dialog.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"

namespace {

// As wide as the picker may be; the frame narrows it on small windows.
constexpr double languagePickerMaxWidth = 360;

} // namespace

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

PosLanguageTile::PosLanguageTile(PosLocale locale, bool current, QWidget *parent)
    : QAbstractButton(parent)
    , m_locale(locale)
    , m_current(current)
{
    setObjectName(QStringLiteral("tile_") + PosLocales::code(locale));
    // Set from the tile's own locale, so an Arabic tile runs from right to left even while the
    // program is shown in English.
    setLayoutDirection(PosLocales::textDirection(locale));
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key alone; a tap does not move it.
    setFocusPolicy(Qt::TabFocus);
    QLabel *badge = PosKit::label(badgeText(locale), PosRoles::languageBadge, this);
    badge->setObjectName(QStringLiteral("badge"));
    PosKit::setAlignment(badge, Qt::AlignCenter);
    badge->setFixedSize(PosSize::languageBadge, PosSize::languageBadge);
    QFont spaced = badge->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    badge->setFont(spaced);
    QLabel *name = PosKit::label(PosLocales::nativeName(locale), PosRoles::languageName, this);
    name->setObjectName(QStringLiteral("name"));
    auto *mark = new PosIconView(current ? PosIcons::check : PosIcons::ring, current ? 16 : 24,
                                 current ? posRoleColor(PosColorRole::onAccent) : posRoleColor(PosColorRole::line).darker(130), this);
    mark->setObjectName(QStringLiteral("mark"));
    if (current)
        mark->setBadge(24, posRoleColor(PosColorRole::accent));
    PosLayouting::Row{PosLayouting::Margins{PosPadding::box}, PosLayouting::Spacing{PosSpace::medium}, badge,
                      PosLayouting::Item{name, 1}, mark}
        .attachTo(this);
    // Has to follow the making of the children, because it marks only the child widgets that exist
    // at this moment.
    PosKit::passTapsThrough(this);
}

QString PosLanguageTile::badgeText(PosLocale locale)
{
    return PosLocales::code(locale).toUpper();
}

void PosLanguageTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = m_current ? 2.0 : 1.0;
    // A stroke is centred on its path, so the box is inset by half the border: 1 for the current
    // tile's border of 2, 0.5 for the others. Otherwise the outer half would be cut off at the
    // widget's edge.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath path;
    path.addRoundedRect(box, PosRadius::card, PosRadius::card);
    QColor fill = m_current ? posRoleColor(PosColorRole::accent, 0.06) : posRoleColor(PosColorRole::softGround);
    if (isDown())
        fill = fill.darker(105);
    painter.fillPath(path, fill);
    painter.setPen(QPen(m_current ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::line), border));
    painter.drawPath(path);
    // The code badge behind its label.
    if (QWidget *badge = findChild<QWidget *>(QStringLiteral("badge"))) {
        // Drawn here at the label's geometry, because a parent paints before its children and the
        // code then lands on top.
        QPainterPath square;
        square.addRoundedRect(QRectF(badge->geometry()), PosRadius::tile, PosRadius::tile);
        painter.fillPath(square, m_current ? posRoleColor(PosColorRole::accent, 0.12) : posRoleColor(PosColorRole::surface));
        painter.setPen(QPen(posRoleColor(PosColorRole::line), 1));
        painter.drawPath(square);
    }
}

PosLanguagePickerDialog::PosLanguagePickerDialog(PosLocale current, QWidget *parent)
    : PosFormDialog(parent)
{
    setObjectName(QStringLiteral("languagePicker"));
    auto *column = PosLayouting::Column{PosLayouting::Spacing{PosSpace::small}}.attachTo(this);
    for (PosLocale locale : PosLocales::all) {
        auto *tile = new PosLanguageTile(locale, locale == current, this);
        m_tiles << tile;
        column->addWidget(tile);
        // The locale is captured by value, since the loop variable is gone when the tap comes.
        // m_chosen is set before acceptDialog(), so that a reader woken by the closing finds it.
        connect(tile, &QAbstractButton::clicked, this, [this, locale] {
            m_chosen = locale;
            acceptDialog();
        });
    }
}

PosOverlay *PosLanguagePickerDialog::openOver(QWidget *opener)
{
    PosOverlay *overlay = openFramed(opener, posL10n().t(QStringLiteral("lang.choose")), QString(), PosIcons::language,
                                     0, languagePickerMaxWidth);
    frame()->setObjectName(QStringLiteral("languagePickerFrame"));
    // The title follows the language while the picker is open.
    if (auto *title = frame()->findChild<QLabel *>(QStringLiteral("title")))
        PosKit::onLanguage(title, [title](const PosL10n &l10n) { title->setText(l10n.t(QStringLiteral("lang.choose"))); });
    return overlay;
}

QCoro::Task<std::optional<PosLocale>> PosLanguagePickerDialog::pick(QWidget *opener, PosLocale current)
{
    // Without an opener there is no window to lie over; the answer is the same as for closing
    // without a choice.
    if (!opener)
        co_return std::nullopt;
    auto *dialog = new PosLanguagePickerDialog(current);
    PosOverlay *overlay = dialog->openOver(opener);
    QPointer<PosLanguagePickerDialog> alive = dialog;
    // Runs when the overlay is done, when the dialog may be gone already; a destroyed dialog reads
    // as no choice.
    std::function<std::optional<PosLocale>()> read = [alive] { return alive ? alive->chosen() : std::nullopt; };
    co_return co_await PosOverlay::result<PosLocale>(overlay, std::move(read));
}

#include "moc_pos_language_picker_dialog.cpp"
