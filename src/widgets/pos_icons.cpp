/*
 * Draws icon-font glyphs by laying out their ligature names as text, and wraps the same drawing in
 * a QIcon. PosIcons::paint gets its font from font(), which registers the font resource first,
 * then draws through a run kept per glyph and whole pixel size. Where no run may be used it falls
 * back to a plain drawText. The icon engine picks a colour from mode and state and ends in that
 * same paint. The runs are shared state without a lock, so they are handed out on the
 * application's thread alone.
 */
#include "widgets/pos_icons.h"

#include "theme/pos_color_role.h"

#include "widgets/pos_laid_text.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QTextOption>
#include <QThread>

namespace {

class PosGlyphIconEngine : public QIconEngine
{
public:
    PosGlyphIconEngine(QString glyph, QColor color, QColor checked, QColor disabled)
        : m_glyph(std::move(glyph))
        , m_color(color)
        , m_checked(checked)
        , m_disabled(disabled)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Disabled is tested first, so a checked icon that is disabled takes the disabled colour,
        // not the checked one.
        const QColor color = mode == QIcon::Disabled ? m_disabled : state == QIcon::On ? m_checked : m_color;
        // The shorter side sets the glyph size: a 40 by 24 rect gives a 24 pixel glyph, centred.
        PosIcons::paint(*painter, rect, m_glyph, color, std::min(rect.width(), rect.height()));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // At scale 2 a 24 by 24 request makes 48 by 48 device pixels. With the ratio set before
        // the painter opens, painting still uses the logical 24 by 24 rect.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap's contents are uninitialised, so it must be cleared before the glyph is
        // drawn.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new PosGlyphIconEngine(*this); }
    QString key() const override { return QStringLiteral("PosGlyphIconEngine"); }

private:
    QString m_glyph;
    QColor m_color;
    QColor m_checked;
    QColor m_disabled;
};

// Each glyph shaped once per size on the interface's thread. Emptied before the application
// takes its fonts down.
using PosGlyphRuns = QHash<std::pair<QString, int>, PosLaidText>;

PosGlyphRuns &posGlyphRuns()
{
    static PosGlyphRuns runs;
    return runs;
}

// True while no clearing routine is pending. Clearing sets it again, because a post routine runs
// once and a later application object needs its own.
bool g_glyphRunsCleared = true;

void posClearGlyphRuns()
{
    posGlyphRuns().clear();
    g_glyphRunsCleared = true;
}

PosLaidText *posGlyphRun(const QString &glyph, int pixelSize)
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Null tells the caller to draw without the cache.
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    PosGlyphRuns &runs = posGlyphRuns();
    if (g_glyphRunsCleared) {
        qAddPostRoutine(posClearGlyphRuns);
        g_glyphRunsCleared = false;
    }
    // Glyphs are a known few; sizes are a few per glyph. A bound all the same.
    if (runs.size() >= 512)
        runs.clear();
    // Creates an empty run for a new key. The pointer leads into the hash, so use it at once: a
    // later insert or clear may invalidate it.
    return &runs[{glyph, pixelSize}];
}

} // namespace

QStringList PosIcons::all()
{
    return {wifiOff, hourglass, cloudOff, infoOutline, lock,     searchOff, syncProblem, errorOutline, language,
            logout,  storefront, person,  summary,     keyboard, keyboardHide, shift,    backspace,    close,
            chevronLeft, people, add,     remove,      save,     check,     info,        search,       inbox,
            schedule, ring,
            insights, wallet, history, deleteOutline, peopleOutline, stickyNote, receiptLong, tune, print, category,
            menu, arrowBack, arrowForward, refresh, pointOfSale, gridView, dateRange, editCalendar, checkCircle, swapHoriz,
            qrCode, sync, restore, barChart, settings, edit, analytics, tableRestaurant, deliveryDining,
            motorbike, notificationsActive, fileDownload, receipt,
            visibility, visibilityOff, accountBalance, roomService, chevronRight,
            autoAwesome, restaurantMenu,
            expandMore, expandLess, unfoldMore, business, store, moped, phone, place, notes};
}

bool PosIcons::ensureRegistered()
{
    // Tried once per process; a failed load is remembered and not tried again.
    static const bool registered = QFontDatabase::addApplicationFont(resourcePath) >= 0;
    return registered;
}

QFont PosIcons::font(double pixelSize)
{
    ensureRegistered();
    QFont f(family);
    // Whole pixels, at least 1: 23.5 becomes 24 and 0.2 becomes 1.
    f.setPixelSize(std::max(1, qRound(pixelSize)));
    // Keeps a character this font lacks from being drawn out of another font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

void PosIcons::paint(QPainter &painter, const QRectF &box, const QString &glyph, const QColor &color, double pixelSize)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setLayoutDirection(Qt::LeftToRight);
    const QFont glyphFont = font(pixelSize);
    painter.setFont(glyphFont);
    painter.setPen(color);
    QTextOption option(Qt::AlignCenter);
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    // Keyed by the rounded size, so 23.6 and 24.2 share one run.
    if (PosLaidText *run = posGlyphRun(glyph, glyphFont.pixelSize()))
        run->draw(painter, box, glyph, option);
    else
        painter.drawText(box, glyph, option);
    painter.restore();
}

QIcon PosIcons::icon(const QString &glyph, const QColor &color, std::optional<QColor> checkedColor,
                     std::optional<QColor> disabledColor)
{
    // QIcon takes ownership of the engine. The default disabled colour is read now, so an existing
    // icon keeps it if the role's colour changes later.
    return QIcon(new PosGlyphIconEngine(glyph, color, checkedColor.value_or(color),
                                        disabledColor.value_or(posRoleColor(PosColorRole::line))));
}
