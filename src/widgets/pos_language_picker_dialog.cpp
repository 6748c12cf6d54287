#include "widgets/pos_language_picker_dialog.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_colors.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A picker, slimmer than a form dialog.
constexpr QMargins kLanguagePickerPadding{20, 18, 20, 20};

} // namespace

PosLanguageTile::PosLanguageTile(PosLocale locale, bool current, QWidget *parent)
    : QAbstractButton(parent)
    , m_locale(locale)
    , m_current(current)
{
    setObjectName(QStringLiteral("tile_") + PosLocales::code(locale));
    setLayoutDirection(PosLocales::textDirection(locale));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(PosPadding::box);
    row->setSpacing(PosSpace::medium);
    QLabel *badge = PosKit::label(badgeText(locale), PosRoles::languageBadge, this);
    badge->setObjectName(QStringLiteral("badge"));
    PosKit::setAlignment(badge, Qt::AlignCenter);
    badge->setFixedSize(42, 42);
    QFont spaced = badge->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    badge->setFont(spaced);
    QLabel *name = PosKit::label(PosLocales::nativeName(locale), PosRoles::languageName, this);
    name->setObjectName(QStringLiteral("name"));
    auto *mark = new PosIconView(current ? PosIcons::check : PosIcons::ring, current ? 16 : 24,
                                 current ? PosColors::white : PosColors::cardBorder.darker(130), this);
    mark->setObjectName(QStringLiteral("mark"));
    if (current)
        mark->setBadge(24, PosColors::brandRed);
    row->addWidget(badge);
    row->addWidget(name, 1);
    row->addWidget(mark);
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
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    QColor fill = m_current ? PosColors::withAlpha(PosColors::brandRed, 0.06) : PosColors::offWhite;
    if (isDown())
        fill = fill.darker(105);
    painter.fillPath(path, fill);
    painter.setPen(QPen(m_current ? PosColors::brandRed : PosColors::cardBorder, border));
    painter.drawPath(path);
    // The code badge behind its label.
    if (QWidget *badge = findChild<QWidget *>(QStringLiteral("badge"))) {
        QPainterPath square;
        square.addRoundedRect(QRectF(badge->geometry()), 10, 10);
        painter.fillPath(square, m_current ? PosColors::withAlpha(PosColors::brandRed, 0.12) : PosColors::white);
        painter.setPen(QPen(PosColors::cardBorder, 1));
        painter.drawPath(square);
    }
}

PosLanguagePickerDialog::PosLanguagePickerDialog(PosLocale current, QWidget *parent)
    : QFrame(parent)
{
    setPosRole(this, PosRoles::pickerFrame);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kLanguagePickerPadding);
    column->setSpacing(PosSpace::small);

    auto *header = new QHBoxLayout;
    header->setSpacing(PosSpace::medium);
    auto *globe = new PosIconView(PosIcons::language, 22, PosColors::white, this);
    globe->setBadge(40, PosColors::brandRed, 12);
    header->addWidget(globe);
    QLabel *title = PosKit::label(QString(), PosRoles::pickerTitle, this);
    title->setObjectName(QStringLiteral("title"));
    header->addWidget(title, 1);
    QToolButton *close = PosKit::iconButton(PosIcons::close, PosColors::greyText, 22, QString(), this);
    close->setObjectName(QStringLiteral("close"));
    header->addWidget(close);
    column->addLayout(header);
    column->addSpacing(6);

    for (PosLocale locale : PosLocales::all) {
        auto *tile = new PosLanguageTile(locale, locale == current, this);
        m_tiles << tile;
        column->addWidget(tile);
        connect(tile, &QAbstractButton::clicked, this, [this, locale] {
            m_chosen = locale;
            if (PosOverlay *overlay = PosOverlay::of(this))
                overlay->accept();
        });
    }
    connect(close, &QToolButton::clicked, this, [this] {
        if (PosOverlay *overlay = PosOverlay::of(this))
            overlay->cancel();
    });
    PosKit::onLanguage(this, [title, close](const PosL10n &l10n) {
        title->setText(l10n.t(QStringLiteral("lang.choose")));
        close->setToolTip(l10n.t(QStringLiteral("common.close")));
    });
}

QSize PosLanguagePickerDialog::sizeHint() const
{
    return {360, QFrame::sizeHint().height()};
}

QCoro::Task<std::optional<PosLocale>> PosLanguagePickerDialog::pick(QWidget *opener, PosLocale current)
{
    auto *dialog = new PosLanguagePickerDialog(current);
    PosOverlayOptions options;
    options.insets = [](const PosLayout &) { return QMargins(40, 32, 40, 32); };
    options.maxSize = [](const PosLayout &) { return QSize(360, QWIDGETSIZE_MAX); };
    PosOverlay *overlay = PosOverlay::open(opener, dialog, options);
    co_return co_await PosOverlay::result<PosLocale>(overlay, [dialog] { return dialog->chosen(); });
}
