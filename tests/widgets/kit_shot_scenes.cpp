/*
 * Turns a list of scene builders into data rows and runs one row at a time. addRows crosses the
 * scenes with two locales and two sizes; render sets up the locale, lets the builder fill a fresh
 * window, shows it, saves the image and then checks the geometry. The image is saved before the
 * layout checks, so a row that fails them still leaves a picture to look at.
 */
#include "kit_shot_scenes.h"

#include "l10n/pos_locale.h"
#include "support/plain_text_check.h"
#include "support/screenshot_checks.h"
#include "theme/pos_colors.h"
#include "widgets/pos_overlay.h"
#include "widget_test_env.h"

#include <QDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

QSize shotWindowSize(ShotSize size)
{
    return size == ShotSize::phone ? QSize(400, 800) : QSize(1280, 960);
}

ShotScene shotPairs(std::initializer_list<std::pair<QWidget *, QWidget *>> pairs)
{
    ShotScene scene;
    // QPointer turns null when its widget is deleted, so a widget lost between build and check
    // fails the row instead of being read after its end.
    for (const auto &[a, b] : pairs)
        scene.leadingTrailing.append(std::make_pair(QPointer<QWidget>(a), QPointer<QWidget>(b)));
    return scene;
}

QWidget *shotColumn(QWidget *window, int margin)
{
    auto *page = new QWidget(window);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, PosColors::pageBackground);
    page->setPalette(palette);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(12);
    // The outer layout has no margins, so the page colour reaches the window's edges and the given
    // margin applies only inside the page.
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
    return page;
}

namespace PosShotScenes {

void addRows(const QList<std::pair<QString, ShotBuilder>> &scenes)
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ShotBuilder>("build");
    QTest::addColumn<PosLocale>("locale");
    QTest::addColumn<ShotSize>("size");
    for (const auto &[name, build] : scenes) {
        for (PosLocale locale : {PosLocale::en, PosLocale::ar}) {
            for (ShotSize size : {ShotSize::phone, ShotSize::desktop}) {
                // A scene "errors" in Arabic on a phone gives errors_ar_phone, which also names
                // the image, so scene names must be unique or one picture replaces another.
                const QString row = QStringLiteral("%1_%2_%3")
                                        .arg(name, PosLocales::code(locale),
                                             size == ShotSize::phone ? QStringLiteral("phone") : QStringLiteral("desktop"));
                QTest::newRow(qPrintable(row)) << row << build << locale << size;
            }
        }
    }
}

void render()
{
    QFETCH(QString, name);
    QFETCH(ShotBuilder, build);
    QFETCH(PosLocale, locale);
    QFETCH(ShotSize, size);

    // Made before the builder runs, because builders read the current locale and layout direction
    // while they create their widgets.
    WidgetTestEnv env(locale);
    const QSize windowSize = shotWindowSize(size);
    auto window = std::make_unique<QWidget>();
    window->resize(windowSize);
    const ShotScene scene = build(window.get(), size);
    QVERIFY(posShowActive(window.get()));
    PosScreenshots::settle();
    // The step may open or move widgets, so the window is settled a second time before it is
    // grabbed.
    if (scene.afterShown) {
        scene.afterShown();
        PosScreenshots::settle();
    }
    const QString file = QDir(PosScreenshots::directory()).filePath(name + QStringLiteral(".png"));
    QVERIFY(window->grab().save(file));
    qInfo("%s", qPrintable(file));
    // Nothing forces the window wider or taller than the terminal's screen.
    QCOMPARE(window->size(), windowSize);

    const QStringList outside = PosScreenshots::outside(window.get());
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    POS_VERIFY_PLAIN_TEXT(window.get());
    const bool rtl = locale == PosLocale::ar;
    QCOMPARE(window->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
    for (const auto &[leading, trailing] : scene.leadingTrailing) {
        QVERIFY(leading && trailing);
        // The two widgets may have different parents, so both are mapped to window coordinates
        // before they are compared.
        const QRect a(leading->mapTo(window.get(), QPoint()), leading->size());
        const QRect b(trailing->mapTo(window.get(), QPoint()), trailing->size());
        // Centres at x 30 and 370 pass in English and fail in Arabic, where the leading widget
        // must stand to the right.
        QVERIFY2(rtl ? a.center().x() > b.center().x() : a.center().x() < b.center().x(),
                 qPrintable(QStringLiteral("%1 should lead %2").arg(QString::fromLatin1(leading->metaObject()->className()),
                                                                    QString::fromLatin1(trailing->metaObject()->className()))));
    }
    // Overlays are closed while their window still exists; events left by closing and deleting are
    // then handled before the next row starts.
    PosOverlay::closeAll(window.get());
    window.reset();
    QCoreApplication::processEvents();
}

} // namespace PosShotScenes
