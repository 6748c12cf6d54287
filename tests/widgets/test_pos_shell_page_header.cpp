/*
 * Drives the shell page header and its language picker as a user would, with simulated clicks and
 * keys, and checks texts, geometry, signals and the locale. Each test builds its header through
 * makeHeader inside a fresh environment that init creates in English, so a language chosen in one
 * test does not reach the next. The geometry tests compare boxes mapped to window coordinates. The
 * picker tests click the language button, find the picker through the window's overlays, end it in
 * some way, then poll until it is gone before judging the controller's locale. That polling
 * matters because a choice is applied on a later turn of the event loop.
 */
#include "l10n/pos_locale_controller.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "widgets/pos_current_user_chip.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_language_button.h"
#include "widgets/pos_language_picker_dialog.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_shell_page_header.h"
#include "widgets/widget_test_env.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Lets the enum travel through the test data columns, which store values by meta type. The macro
// has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(PosShellPageHeader::Variant)

namespace {

// The ways to end the picker that must leave the language as it was. Each value has a row in
// noChoiceChangesNothing_data and a case in the switch of that test.
enum class PickerEnd { closeButton, tapBeside, escape, current };

// Looks the picker up afresh on each call and gives null when no open overlay holds one. Tests
// therefore use it both to fetch the picker and, inside QTRY_VERIFY, to wait until it has closed.
PosLanguagePickerDialog *headerOpenPicker(const QWidget *window)
{
    for (PosOverlay *overlay : PosOverlay::openIn(window)) {
        if (auto *picker = overlay->content()->findChild<PosLanguagePickerDialog *>())
            return picker;
    }
    return nullptr;
}

// Gives null for a locale without a tile. Callers use the result unchecked, so pass only locales
// from the list that choosingPersian compares.
PosLanguageTile *headerTile(PosLanguagePickerDialog *picker, PosLocale locale)
{
    for (PosLanguageTile *tile : picker->tiles()) {
        if (tile->locale() == locale)
            return tile;
    }
    return nullptr;
}

// Puts widgets with different parents into one coordinate system so their boxes can be compared.
// The window must be an ancestor of the widget, as mapTo requires.
QRect headerBoxIn(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint()), widget->size());
}

} // namespace

// Has to follow the closing of the unnamed namespace, because the specialization it makes belongs
// to global scope.
Q_DECLARE_METATYPE(PickerEnd)

class TestPosShellPageHeader : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

    // Only the window is owned here. The header is its child and dies with it, yet a test may
    // delete the header first, since Qt then takes it out of the parent's child list.
    struct Rig
    {
        std::unique_ptr<QWidget> window;
        PosShellPageHeader *header = nullptr;
        QToolButton *action = nullptr;
    };

    Rig makeHeader(int width, const PosPermissions &permissions, const QString &restaurant, bool summary)
    {
        Rig rig;
        rig.window = posTestWindow(width, 700);
        rig.header = new PosShellPageHeader(QStringLiteral("shell.cashier"), permissions, restaurant, rig.window.get());
        rig.action = new QToolButton;
        rig.action->setObjectName(QStringLiteral("pageAction"));
        rig.action->setText(QStringLiteral("R"));
        // The action was made without a parent. Mapping its box to the window later works only
        // once it sits somewhere below that window.
        rig.header->setActions({rig.action});
        rig.header->setShiftSummaryEnabled(summary);
        auto *bottom = new QLabel(QStringLiteral("floors"));
        bottom->setObjectName(QStringLiteral("bottom"));
        bottom->setTextFormat(Qt::PlainText);
        rig.header->setBottom(bottom);
        // No layout of the window manages the header, so its size is set by hand: full width, and
        // as high as it asks for.
        rig.header->setGeometry(0, 0, width, rig.header->sizeHint().height());
        rig.header->show();
        QCoreApplication::processEvents();
        // The hint is read again because handling the show and resize events may change the height
        // the header wants at this width.
        rig.header->setGeometry(0, 0, width, rig.header->sizeHint().height());
        return rig;
    }

private slots:
    // Runs before every test function and every data row, so each row starts in English with its
    // own controller.
    void init() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    // Runs after the test function has returned. The rig is a local there, so its window is
    // destroyed before the environment.
    void cleanup() { m_env.reset(); }

    // Four widths in two directions make eight rows. 800 and 1100 expect the same variant and
    // sizes, so only 400 and 1400 stand apart.
    void perSizeClass_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<PosShellPageHeader::Variant>("variant");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("titlePx");
        QTest::addColumn<int>("namePx");
        QTest::addColumn<bool>("rtl");
        for (bool rtl : {false, true}) {
            const char *dir = rtl ? "rtl" : "ltr";
            QTest::addRow("phone 400 %s", dir) << 400 << PosShellPageHeader::Variant::phone << 10 << 20 << 11 << rtl;
            QTest::addRow("compact 800 %s", dir) << 800 << PosShellPageHeader::Variant::middle << 12 << 20 << 11 << rtl;
            QTest::addRow("medium 1100 %s", dir) << 1100 << PosShellPageHeader::Variant::middle << 12 << 20 << 11 << rtl;
            QTest::addRow("large 1400 %s", dir) << 1400 << PosShellPageHeader::Variant::large << 16 << 24 << 13 << rtl;
        }
    }
    void perSizeClass()
    {
        QFETCH(int, width);
        QFETCH(PosShellPageHeader::Variant, variant);
        QFETCH(int, side);
        QFETCH(int, titlePx);
        QFETCH(int, namePx);
        QFETCH(bool, rtl);
        // The locale is set before the header is built, so this test covers a header that starts
        // in Arabic. Switching under a live header is covered by choosingPersian.
        if (rtl)
            m_env->setLocale(PosLocale::ar);

        // The name carries markup on purpose: it has to come back from the chip letter for letter,
        // not be rendered as bold text.
        Rig rig = makeHeader(width, PosPermissions({}, QStringLiteral("owner"), QStringLiteral("Sara <b>K</b>")),
                             QStringLiteral("Velmora Grill"), true);
        PosShellPageHeader *header = rig.header;
        QCOMPARE(header->variant(), variant);
        QCOMPARE(header->layout()->contentsMargins().left(), side);
        QCOMPARE(header->titleLabel()->font().pixelSize(), titlePx);
        QCOMPARE(header->restaurantLabel()->font().pixelSize(), namePx);
        QCOMPARE(header->titleLabel()->text(), rtl ? QStringLiteral("كاشير") : QStringLiteral("Cashier"));
        QCOMPARE(header->restaurantLabel()->text(), QStringLiteral("Velmora Grill"));
        QCOMPARE(header->userChip()->name(), QStringLiteral("Sara <b>K</b>"));
        QCOMPARE(header->userChip()->glyph(), PosIcons::storefront);
        POS_VERIFY_PLAIN_TEXT(header);

        const bool phone = variant == PosShellPageHeader::Variant::phone;
        // Both forms of the logout control must exist in every variant, with exactly one visible:
        // the icon on the phone, the worded button elsewhere.
        auto *worded = header->findChild<QPushButton *>(QStringLiteral("logout"));
        auto *icon = header->findChild<QToolButton *>(QStringLiteral("logoutIcon"));
        QCOMPARE(worded->isVisible(), !phone);
        QCOMPARE(icon->isVisible(), phone);
        QCOMPARE(worded->text(), rtl ? QStringLiteral("تسجيل الخروج") : QStringLiteral("Sign out"));
        QCOMPARE(icon->toolTip(), worded->text());
        QVERIFY(header->shiftSummaryButton()->isVisible());
        QSignalSpy logout(header, &PosShellPageHeader::logoutRequested);
        // logoutControl() has to be the form in use at this width, since one click on it must give
        // exactly one signal.
        QTest::mouseClick(header->logoutControl(), Qt::LeftButton);
        QCOMPARE(logout.size(), 1);

        // Everything inside the header, nothing overlapping, the row in its order from the
        // leading edge: title, chip, summary, logout, language, actions (phone: title and
        // language above; chip, summary, logout, actions below).
        const QWidget *window = rig.window.get();
        const QRect title = headerBoxIn(header->titleLabel(), window);
        const QRect chip = headerBoxIn(header->userChip(), window);
        const QRect summary = headerBoxIn(header->shiftSummaryButton(), window);
        const QRect out = headerBoxIn(header->logoutControl(), window);
        const QRect language = headerBoxIn(header->languageButton(), window);
        const QRect action = headerBoxIn(rig.action, window);
        const QRect bottom = headerBoxIn(header->findChild<QLabel *>(QStringLiteral("bottom")), window);
        const QRect whole = headerBoxIn(header, window);
        const QList<QRect> boxes{title, chip, summary, out, language, action, bottom};
        for (const QRect &box : boxes)
            QVERIFY2(whole.contains(box), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
        // Compares each pair once: seven boxes give 21 pairs. Boxes that merely touch do not count
        // as intersecting.
        for (int i = 0; i < boxes.size(); ++i)
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY2(!boxes[i].intersects(boxes[j]), qPrintable(QStringLiteral("%1 overlaps %2").arg(i).arg(j)));
        // Reading order without overlap. QRect::right() is the last pixel inside, so a box at x 10
        // with width 20 ends at 29 and a neighbour starting at 30 passes. Right to left, the first
        // box must lie wholly to the right of the second.
        const auto before = [rtl](const QRect &a, const QRect &b) {
            return rtl ? a.left() > b.right() : a.right() < b.left();
        };
        QVERIFY(bottom.top() > title.bottom());
        if (phone) {
            QVERIFY(before(title, language));
            QVERIFY(chip.top() > title.bottom());
            QVERIFY(before(chip, summary));
            QVERIFY(before(summary, out));
            QVERIFY(before(out, action));
        } else {
            QVERIFY(before(title, chip));
            QVERIFY(before(chip, summary));
            QVERIFY(before(summary, out));
            QVERIFY(before(out, language));
            QVERIFY(before(language, action));
            // The centres may differ by up to two pixels, as controls of different heights have
            // centres rounded to whole pixels.
            QVERIFY(std::abs(chip.center().y() - language.center().y()) <= 2);
        }
        // Large enough to tap.
        for (const QRect &box : {language, out, summary})
            QVERIFY2(box.width() >= 40 && box.height() >= 40, qPrintable(QString::number(box.width())));
    }

    void optionalParts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("restaurant");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QString>("glyph"); // empty: no chip
        // Repeats the five cases at a phone width and a large one, ten rows in all, because the
        // two variants arrange the same parts differently.
        for (int width : {400, 1400}) {
            // A name of nothing but spaces counts as no name, so the chip stays hidden even for an
            // owner.
            QTest::addRow("%d no name", width) << width << "  " << "owner" << "Grill" << true << "";
            QTest::addRow("%d owner", width) << width << "Ali" << "owner" << "Grill" << true << PosIcons::storefront;
            QTest::addRow("%d employee", width) << width << "Ali" << "employee" << "Grill" << false << PosIcons::person;
            // The role is matched with its case: "Owner" gets the person glyph, not the
            // storefront. The restaurant of one space must hide its label.
            QTest::addRow("%d Owner", width) << width << "Ali" << "Owner" << " " << false << PosIcons::person;
            QTest::addRow("%d no role", width) << width << "Ali" << "" << "" << true << PosIcons::person;
        }
    }
    void optionalParts()
    {
        QFETCH(int, width);
        QFETCH(QString, name);
        QFETCH(QString, role);
        QFETCH(QString, restaurant);
        QFETCH(bool, summary);
        QFETCH(QString, glyph);
        Rig rig = makeHeader(width, PosPermissions({}, role, name), restaurant, summary);
        QCOMPARE(rig.header->userChip()->isVisible(), !glyph.isEmpty());
        if (!glyph.isEmpty())
            QCOMPARE(rig.header->userChip()->glyph(), glyph);
        QCOMPARE(rig.header->restaurantLabel()->isVisible(), !restaurant.trimmed().isEmpty());
        QCOMPARE(rig.header->shiftSummaryButton()->isVisible(), summary);
        // Language and logout stay available in every row, whatever else is left out.
        QVERIFY(rig.header->languageButton()->isVisible());
        QVERIFY(rig.header->logoutControl()->isVisible());
        if (summary) {
            QSignalSpy spy(rig.header, &PosShellPageHeader::shiftSummaryRequested);
            QTest::mouseClick(rig.header->shiftSummaryButton(), Qt::LeftButton);
            QCOMPARE(spy.size(), 1);
            QCOMPARE(rig.header->shiftSummaryButton()->toolTip(), QStringLiteral("Shift summary"));
        }
    }

    // Choosing Persian turns the whole program right to left, retranslates the header, and the
    // picker shows Persian as current when it opens again.
    void choosingPersian()
    {
        Rig rig = makeHeader(1400, PosPermissions({}, QStringLiteral("employee"), QStringLiteral("Ali")),
                             QStringLiteral("Grill"), false);
        // Connected after the header is built, so it counts only what the picker causes.
        QSignalSpy changed(&m_env->controller(), &PosLocaleController::localeChanged);
        PosLanguageButton *button = rig.header->languageButton();
        QCOMPARE(button->toolTip(), QStringLiteral("Language"));
        QTest::mouseClick(button, Qt::LeftButton);
        PosLanguagePickerDialog *picker = headerOpenPicker(rig.window.get());
        QVERIFY(picker);
        QList<PosLocale> order;
        for (PosLanguageTile *tile : picker->tiles())
            order << tile->locale();
        QCOMPARE(order, (QList<PosLocale>{PosLocale::ar, PosLocale::ku, PosLocale::fa, PosLocale::en, PosLocale::tr}));
        QVERIFY(headerTile(picker, PosLocale::en)->isCurrent());
        // Each tile follows the direction of its own language: the program still runs left to
        // right here, yet the Persian tile is already right to left.
        QCOMPARE(headerTile(picker, PosLocale::fa)->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(headerTile(picker, PosLocale::tr)->layoutDirection(), Qt::LeftToRight);
        QVERIFY(picker->width() <= 360);

        QTest::mouseClick(headerTile(picker, PosLocale::fa), Qt::LeftButton);
        // Polled, because the click only closes the picker and the locale changes once the waiting
        // task resumes.
        QTRY_COMPARE(m_env->controller().locale(), PosLocale::fa);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(rig.header->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(rig.header->titleLabel()->text(), QStringLiteral("صندوقدار"));
        QCOMPARE(button->toolTip(), QStringLiteral("انتخاب زبان"));
        QTRY_VERIFY(!headerOpenPicker(rig.window.get()));

        QTest::mouseClick(button, Qt::LeftButton);
        // Fetched again, since the earlier pointer belongs to the picker that has just closed.
        picker = headerOpenPicker(rig.window.get());
        QVERIFY(picker);
        QVERIFY(headerTile(picker, PosLocale::fa)->isCurrent());
        QVERIFY(!headerTile(picker, PosLocale::en)->isCurrent());
        // Ends the second picker without a choice before the rig goes away.
        PosOverlay::of(picker)->cancel();
    }

    void noChoiceChangesNothing_data()
    {
        QTest::addColumn<PickerEnd>("end");
        QTest::newRow("close button") << PickerEnd::closeButton;
        QTest::newRow("tap beside") << PickerEnd::tapBeside;
        QTest::newRow("escape") << PickerEnd::escape;
        QTest::newRow("current language") << PickerEnd::current;
    }
    void noChoiceChangesNothing()
    {
        QFETCH(PickerEnd, end);
        Rig rig = makeHeader(1100, PosPermissions(), QString(), false);
        QSignalSpy changed(&m_env->controller(), &PosLocaleController::localeChanged);
        QTest::mouseClick(rig.header->languageButton(), Qt::LeftButton);
        PosLanguagePickerDialog *picker = headerOpenPicker(rig.window.get());
        QVERIFY(picker);
        PosOverlay *overlay = PosOverlay::of(picker);
        switch (end) {
        case PickerEnd::closeButton:
            // The button is searched in the overlay's content, not in the picker, so it need not
            // be a child of the picker itself.
            QTest::mouseClick(overlay->content()->findChild<QToolButton *>(QStringLiteral("close")), Qt::LeftButton);
            break;
        // The point is in the overlay's own coordinates, close to its top left corner, and stands
        // for a tap outside the picker.
        case PickerEnd::tapBeside: QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3)); break;
        // The key goes to whatever holds the focus, as a real key press would, so this also needs
        // the focus to be where Escape reaches the overlay.
        case PickerEnd::escape: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
        // Tapping the language already in use closes the picker but must not emit localeChanged.
        case PickerEnd::current: QTest::mouseClick(headerTile(picker, PosLocale::en), Qt::LeftButton); break;
        }
        QTRY_VERIFY(!headerOpenPicker(rig.window.get()));
        // One more pass of the loop gives a late change the chance to show up before the checks
        // below say that nothing happened.
        QCoreApplication::processEvents();
        QCOMPARE(m_env->controller().locale(), PosLocale::en);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    }

    // A choice that arrives after the button went away, or while it is hidden, applies nothing.
    void buttonGoneDuringTheWait_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted") << true;
        QTest::newRow("hidden") << false;
    }
    void buttonGoneDuringTheWait()
    {
        QFETCH(bool, deleted);
        Rig rig = makeHeader(1400, PosPermissions(), QString(), false);
        QTest::mouseClick(rig.header->languageButton(), Qt::LeftButton);
        PosLanguagePickerDialog *picker = headerOpenPicker(rig.window.get());
        QVERIFY(picker);
        // The tap closes the picker; the waiting task resumes only on the next turn of the loop.
        QTest::mouseClick(headerTile(picker, PosLocale::ar), Qt::LeftButton);
        // Must come straight after the tap, with no event processing between: otherwise Arabic
        // would be applied while the button is still there. After the delete, rig.header dangles,
        // so the rest uses only the window and the environment.
        if (deleted)
            delete rig.header;
        else
            rig.header->hide();
        QTRY_VERIFY(!headerOpenPicker(rig.window.get()));
        // The picker closes in any case, so its absence alone proves little. These passes let the
        // waiting task resume before the locale is checked.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(m_env->controller().locale(), PosLocale::en);
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    }

    // The opener going away while the picker is open ends the wait with no choice.
    void openerGoneClosesThePicker()
    {
        Rig rig = makeHeader(1400, PosPermissions(), QString(), false);
        QTest::mouseClick(rig.header->languageButton(), Qt::LeftButton);
        QVERIFY(headerOpenPicker(rig.window.get()));
        delete rig.header;
        // No tile was tapped, so the picker can only close here because the header took the
        // language button with it.
        QTRY_VERIFY(!headerOpenPicker(rig.window.get()));
        QCOMPARE(m_env->controller().locale(), PosLocale::en);
    }
};

// The moc include has to come after the class, as it holds the meta-object code for a Q_OBJECT
// class defined in a source file.
POS_TEST(TestPosShellPageHeader)
#include "test_pos_shell_page_header.moc"
