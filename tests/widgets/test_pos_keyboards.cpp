/*
 * Drives the two on-screen keyboards, the functions that edit text for them and the host that
 * joins a keyboard to a field. The editing functions are run on a plain state and on Qt's
 * single-line and multi-line editors, and the three results must agree. The panel reports keys and
 * layout requests through signals, and PosKeyboardHost turns them into edits, shift changes and
 * layout switches. Positions and lengths are counted in UTF-16 units throughout, so an emoji takes
 * two.
 */
#include "support/test_registry.h"
#include "widgets/pos_keyboard_edit.h"
#include "widgets/pos_keyboard_host.h"
#include "widgets/pos_numeric_on_screen_keyboard.h"
#include "widgets/pos_on_screen_keyboard.h"
#include "widgets/pos_plain_text_edit.h"
#include "widgets/widget_test_env.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// "a", GRINNING FACE (a surrogate pair), "b".
const QString kKeyboardEmojiText = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b");

// Compares the caption shown now, so the answer changes with shift and layout: with shift on there
// is a "Q" and no "q". A null result is also used to prove that a caption is gone.
QPushButton *keyboardKeyLabelled(const PosOnScreenKeyboard &panel, const QString &label)
{
    for (QPushButton *key : panel.characterKeys()) {
        if (key->text() == label)
            return key;
    }
    return nullptr;
}

// The editors the keyboard functions drive, set to a text and a selection.
void keyboardSetState(QLineEdit *edit, const PosTextEditState &state)
{
    edit->setText(state.text);
    // A negative start means that no selection is known, and the caret goes to the end. Otherwise
    // the length may be negative: from 2 to 1 it is setSelection(2, -1), which selects the "b" of
    // "abc" backwards.
    if (state.selectionStart < 0)
        edit->setCursorPosition(int(state.text.size()));
    else
        edit->setSelection(state.selectionStart, state.selectionEnd - state.selectionStart);
}

// Gives the multi-line editor the same state as the overload above, so one data row can serve
// both.
void keyboardSetState(QPlainTextEdit *edit, const PosTextEditState &state)
{
    edit->setPlainText(state.text);
    QTextCursor cursor = edit->textCursor();
    if (state.selectionStart < 0) {
        cursor.movePosition(QTextCursor::End);
    } else {
        // The first call moves anchor and caret together; the second, with KeepAnchor, moves the
        // caret alone. With equal ends nothing is selected, and with the end before the start the
        // selection runs backwards.
        cursor.setPosition(state.selectionStart);
        cursor.setPosition(state.selectionEnd, QTextCursor::KeepAnchor);
    }
    // textCursor() hands out a copy, so the editor sees the change only once the cursor is set
    // back.
    edit->setTextCursor(cursor);
}

} // namespace

class TestPosKeyboards : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // Starts each row in English, whatever language the test before it switched to.
    void init() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanup() { m_env.reset(); }

    // The functions on a text and selection, and the same keys on Qt's two editors: each row is
    // checked three ways.
    void insertAndBackspace_data()
    {
        // Start and end are -1 when there is no selection, and maxLength is -1 when there is no
        // limit. The caret column is where caret and selection must end up if the text changed.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("key"); // "<bs>" for backspace
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        QTest::newRow("x at 1") << "abc" << 1 << 1 << "x" << -1 << "axbc" << 2;
        QTest::newRow("x over b") << "abc" << 1 << 2 << "x" << -1 << "axc" << 2;
        // A selection made from right to left must be replaced just like the forward one above,
        // with the caret after the new letter.
        QTest::newRow("x over b, reversed") << "abc" << 2 << 1 << "x" << -1 << "axc" << 2;
        QTest::newRow("x, no selection") << "abc" << -1 << -1 << "x" << -1 << "abcx" << 4;
        QTest::newRow("x into empty") << "" << 0 << 0 << "x" << -1 << "x" << 1;
        // The emoji is two units long, so the caret moves from 2 to 4.
        QTest::newRow("emoji at end") << "ab" << 2 << 2 << QString::fromUcs4(U"\U0001F600") << -1
                                      << "ab" + QString::fromUcs4(U"\U0001F600") << 4;
        QTest::newRow("x at the limit") << "abcd" << 4 << 4 << "x" << 5 << "abcdx" << 5;
        QTest::newRow("x past the limit") << "abcde" << 5 << 5 << "x" << 5 << "abcde" << 5;
        // The limit counts the text after the replacement: 5 units, less the selected one, plus
        // the new one, is 5 and still fits.
        QTest::newRow("x over a selection at the limit") << "abcde" << 1 << 2 << "x" << 5 << "axcde" << 2;
        // 4 + 2 = 6 is over the limit of 5. The pair is refused as a whole, since half of it would
        // be a broken character.
        QTest::newRow("emoji with one unit left") << "abcd" << 4 << 4 << QString::fromUcs4(U"\U0001F600") << 5
                                                  << "abcd" << 4;
        QTest::newRow("bs at 3") << "abc" << 3 << 3 << "<bs>" << -1 << "ab" << 2;
        QTest::newRow("bs at 0") << "abc" << 0 << 0 << "<bs>" << -1 << "abc" << 0;
        QTest::newRow("bs over bc") << "abc" << 1 << 3 << "<bs>" << -1 << "a" << 1;
        // The text has four units: "a", the two halves, "b". At 3 the caret stands right behind
        // the pair, so both halves go and the caret lands on 1.
        QTest::newRow("bs after emoji") << kKeyboardEmojiText << 3 << 3 << "<bs>" << -1 << "ab" << 1;
        QTest::newRow("bs at the end after emoji") << "x" + QString::fromUcs4(U"\U0001F600") << 3 << 3 << "<bs>" << -1
                                                   << "x" << 1;
        // Here the caret is behind "b", so one unit goes and the pair stays; left(3) is "a" with
        // the whole emoji.
        QTest::newRow("bs after b") << kKeyboardEmojiText << 4 << 4 << "<bs>" << -1 << kKeyboardEmojiText.left(3) << 3;
        QTest::newRow("bs arabic") << "سلام" << 4 << 4 << "<bs>" << -1 << "سلا" << 3;
    }
    void insertAndBackspace()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, key);
        QFETCH(int, maxLength);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        const bool backspace = key == QLatin1String("<bs>");
        const PosTextEditState state{text, selStart, selEnd};

        // The plain function is told the limit as an argument, while the editors below carry
        // theirs themselves.
        const PosTextEditState next = backspace ? posKeyboardBackspace(state) : posKeyboardInsertText(state, key, maxLength);
        QCOMPARE(next.text, expected);
        // The caret is compared only when the text changed. A key that did nothing, such as
        // backspace at 0, is judged by its text alone.
        if (next.text != text) {
            QCOMPARE(next.selectionStart, caret);
            QCOMPARE(next.selectionEnd, caret);
        }

        QLineEdit line;
        // -1 is not passed on to QLineEdit, which has a default limit of its own. PosPlainTextEdit
        // below takes the -1 as it is.
        if (maxLength >= 0)
            line.setMaxLength(maxLength);
        // The text is set after the limit, so the field is already bound by it when the key
        // arrives.
        keyboardSetState(&line, state);
        backspace ? posKeyboardBackspace(&line) : posKeyboardInsertText(&line, key);
        QCOMPARE(line.text(), expected);
        if (line.text() != text) {
            QCOMPARE(line.cursorPosition(), caret);
            QVERIFY(!line.hasSelectedText());
        }

        PosPlainTextEdit plain;
        plain.setMaxLength(maxLength);
        keyboardSetState(&plain, state);
        backspace ? posKeyboardBackspace(&plain) : posKeyboardInsertText(&plain, key);
        QCOMPARE(plain.toPlainText(), expected);
        if (plain.toPlainText() != text) {
            QCOMPARE(plain.textCursor().position(), caret);
            QVERIFY(!plain.textCursor().hasSelection());
        }
    }

    // A state made by code may put the caret between the halves of a pair: the pair goes whole.
    void backspaceNeverSplitsAPair()
    {
        // Units 1 and 2 are the halves of the emoji, so a caret at 2 stands between them. Removing
        // both leaves "ab" with the caret at 1.
        const PosTextEditState next = posKeyboardBackspace({kKeyboardEmojiText, 2, 2});
        QCOMPARE(next.text, QStringLiteral("ab"));
        QCOMPARE(next.selectionStart, 1);
    }

    // The multi-line field keeps its limit for typed keys and paste too.
    void plainTextLimitForKeysAndPaste()
    {
        auto window = posTestWindow(400, 300);
        auto *plain = new PosPlainTextEdit(window.get());
        plain->setMaxLength(4);
        plain->show();
        plain->setFocus();
        // The limit is 4, so "e" and "f" must be dropped.
        QTest::keyClicks(plain, QStringLiteral("abcdef"));
        QCOMPARE(plain->toPlainText(), QStringLiteral("abcd"));
        // A line break counts as one character of the text, so Return is refused in a full field
        // as well.
        QTest::keyClick(plain, Qt::Key_Return);
        QCOMPARE(plain->toPlainText(), QStringLiteral("abcd"));
        // Paste is cut to what fits, never inside a surrogate pair.
        plain->selectAll();
        // The clipboard holds 7 units. With everything selected 4 are free: "1" takes one, the
        // emoji two and "2" the last.
        QApplication::clipboard()->setText(QStringLiteral("1") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("2345"));
        QTest::keyClick(plain, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(plain->toPlainText(), QStringLiteral("1") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("2"));
        QTextCursor at = plain->textCursor();
        // Now nothing is selected and the field is full, so the second paste must not push it past
        // 4.
        at.setPosition(1);
        plain->setTextCursor(at);
        QTest::keyClick(plain, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(plain->toPlainText().size(), 4);
    }

    // Shift changes letters only; digits and signs have to send themselves.
    void shiftedKeys_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("sent");
        QTest::newRow("q") << "q" << "Q";
        QTest::newRow("m") << "m" << "M";
        QTest::newRow("1") << "1" << "1";
        QTest::newRow("@") << "@" << "@";
        QTest::newRow(".") << "." << ".";
        QTest::newRow("_") << "_" << "_";
    }
    void shiftedKeys()
    {
        QFETCH(QString, base);
        QFETCH(QString, sent);
        PosOnScreenKeyboard panel;
        panel.setShiftAvailable(true);
        panel.setShiftActive(true);
        // Found by its shifted caption, because what a key shows must be what it sends.
        QPushButton *key = keyboardKeyLabelled(panel, sent);
        QVERIFY2(key, qPrintable(sent));
        QSignalSpy keys(&panel, &PosOnScreenKeyboard::keyPressed);
        key->click();
        QCOMPARE(keys.size(), 1);
        QCOMPARE(keys.at(0).at(0).toString(), sent);
        panel.setShiftActive(false);
        // The same button is asked again, so releasing shift has to change its caption in place.
        QCOMPARE(key->text(), base);
    }

    void layoutsAndShiftKey_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<bool>("shiftGiven");
        QTest::addColumn<bool>("shiftShown");
        QTest::addColumn<QString>("firstOfRow2");
        QTest::addColumn<QString>("space");
        QTest::newRow("latin with shift") << false << true << true << "q" << "Space";
        QTest::newRow("latin without shift") << false << false << false << "q" << "Space";
        // Arabic letters have no upper case, so the shift key stays away even when the host offers
        // it.
        QTest::newRow("arabic with shift given") << true << true << false << "ض" << "Space";
    }
    void layoutsAndShiftKey()
    {
        QFETCH(bool, arabic);
        QFETCH(bool, shiftGiven);
        QFETCH(bool, shiftShown);
        QFETCH(QString, firstOfRow2);
        QFETCH(QString, space);

        auto window = posTestWindow(900, 400);
        auto *panel = new PosOnScreenKeyboard(window.get());
        panel->setShiftAvailable(shiftGiven);
        panel->setKeyboardLayout(arabic ? PosOnScreenKeyboardLayout::arabic : PosOnScreenKeyboardLayout::latin);
        panel->setGeometry(0, 0, 900, 320);
        panel->show();
        QCOMPARE(panel->shiftKey() != nullptr, shiftShown);
        QCOMPARE(panel->spaceKey()->text(), space);
        // The first row is the ten digits, at indexes 0 to 9, so index 10 is the first key of the
        // second row.
        QCOMPARE(panel->characterKeys().at(10)->text(), firstOfRow2);

        // The first key of every row stands at the leading edge of the keyboard's own direction.
        const QList<QPushButton *> keys = panel->characterKeys();
        QPushButton *one = keys.at(0);
        QPushButton *zero = keys.at(9);
        QCOMPARE(one->text(), QStringLiteral("1"));
        // Positions are mapped to the panel, so they compare whatever widget holds the keys. In
        // Arabic the row starts at the right, which puts 1 to the right of 0.
        if (arabic)
            QVERIFY(one->mapTo(panel, QPoint()).x() > zero->mapTo(panel, QPoint()).x());
        else
            QVERIFY(one->mapTo(panel, QPoint()).x() < zero->mapTo(panel, QPoint()).x());
        // Keys of one row share its width equally.
        QVERIFY(std::abs(keys.at(10)->width() - keys.at(11)->width()) <= 1);
        // The space key takes 5 shares in Latin and 4 in Arabic.
        const double shares = double(panel->spaceKey()->width()) / keys.last()->width();
        // Spacing and whole pixels keep the quotient from being exact. A tolerance of 0.4 still
        // separates the layouts: up to 4.4 for Arabic, from 4.6 for Latin.
        QVERIFY2(std::abs(shares - (arabic ? 4.0 : 5.0)) < 0.4, qPrintable(QString::number(shares)));
    }

    // The highlighted chip does nothing; the other one asks for the other layout.
    void layoutChips_data()
    {
        // The last column counts the requests: one if the tapped chip is not the current layout,
        // none if it is.
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<bool>("tapArabicChip");
        QTest::addColumn<int>("toggles");
        QTest::newRow("latin, tap arabic") << false << true << 1;
        QTest::newRow("latin, tap english") << false << false << 0;
        QTest::newRow("arabic, tap english") << true << false << 1;
        QTest::newRow("arabic, tap arabic") << true << true << 0;
    }
    void layoutChips()
    {
        QFETCH(bool, arabic);
        QFETCH(bool, tapArabicChip);
        QFETCH(int, toggles);
        PosOnScreenKeyboard panel;
        panel.setKeyboardLayout(arabic ? PosOnScreenKeyboardLayout::arabic : PosOnScreenKeyboardLayout::latin);
        QCOMPARE(panel.arabicChip()->isChecked(), arabic);
        QCOMPARE(panel.englishChip()->isChecked(), !arabic);
        // No host listens here, so the request is only recorded and the layout must stay what it
        // was.
        QSignalSpy spy(&panel, &PosOnScreenKeyboard::toggleLayoutRequested);
        (tapArabicChip ? panel.arabicChip() : panel.englishChip())->click();
        QCOMPARE(spy.size(), toggles);
        // The chips show the host's layout, not the tap.
        QCOMPARE(panel.arabicChip()->isChecked(), arabic);
        QCOMPARE(panel.englishChip()->isChecked(), !arabic);
    }

    // The host: shift, a letter, shift released; a layout switch releases it too; keys go to the
    // field without taking its focus, also when tapped with a finger.
    void hostKeepsShiftLayoutAndFocus()
    {
        auto window = posTestWindow(900, 500);
        auto *column = new QVBoxLayout(window.get());
        auto *edit = new QLineEdit(window.get());
        auto *panel = new PosOnScreenKeyboard(window.get());
        column->addWidget(edit);
        column->addWidget(panel);
        // Created after the window, the host is destroyed before it and so never outlives the
        // panel it points to.
        PosKeyboardHost host(panel);
        host.setTarget(edit);
        edit->setFocus();
        // Focus may arrive only after the window system has answered, hence the wait.
        QTRY_VERIFY(edit->hasFocus());

        QTest::mouseClick(panel->shiftKey(), Qt::LeftButton);
        QVERIFY(host.shiftActive());
        QVERIFY(panel->shiftKey()->isChecked());
        QTest::mouseClick(keyboardKeyLabelled(*panel, QStringLiteral("Q")), Qt::LeftButton);
        QCOMPARE(edit->text(), QStringLiteral("Q"));
        QVERIFY(!host.shiftActive());
        // The letter used up the shift, so the captions are lower case again and no key reads "Q".
        QCOMPARE(keyboardKeyLabelled(*panel, QStringLiteral("Q")), nullptr);

        QPointingDevice *finger = QTest::createTouchDevice();
        QPushButton *w = keyboardKeyLabelled(*panel, QStringLiteral("w"));
        // The touch is sent to the window, so the key's centre is converted to the window's
        // coordinates.
        const QPoint centre = w->mapTo(window.get(), w->rect().center());
        // Each statement sends one event when its temporary sequence object is destroyed. Press
        // and release therefore arrive as two events, as a tap needs.
        QTest::touchEvent(window.get(), finger).press(0, centre, window.get());
        QTest::touchEvent(window.get(), finger).release(0, centre, window.get());
        QTRY_COMPARE(edit->text(), QStringLiteral("Qw"));
        QVERIFY(edit->hasFocus());

        // Selects the "Q" of "Qw". Backspace must remove just the selection, which leaves "w" and
        // the caret at 0.
        edit->setSelection(0, 1);
        QTest::mouseClick(panel->backspaceKey(), Qt::LeftButton);
        QCOMPARE(edit->text(), QStringLiteral("w"));
        QVERIFY(edit->hasFocus());

        QTest::mouseClick(panel->shiftKey(), Qt::LeftButton);
        QVERIFY(host.shiftActive());
        // Shift is on at this moment, so the switch has to turn it off and also take its key away.
        QTest::mouseClick(panel->arabicChip(), Qt::LeftButton);
        QCOMPARE(host.layout(), PosOnScreenKeyboardLayout::arabic);
        QVERIFY(!host.shiftActive());
        QCOMPARE(panel->shiftKey(), nullptr);
        QCOMPARE(panel->layoutDirection(), Qt::RightToLeft);
        QTest::mouseClick(keyboardKeyLabelled(*panel, QStringLiteral("ب")), Qt::LeftButton);
        QTest::mouseClick(panel->spaceKey(), Qt::LeftButton);
        QCOMPARE(edit->text(), QStringLiteral("ب w")); // the caret stood at 0 after the backspace
        QTest::mouseClick(panel->englishChip(), Qt::LeftButton);
        QCOMPARE(host.layout(), PosOnScreenKeyboardLayout::latin);
        QCOMPARE(panel->layoutDirection(), Qt::LeftToRight);
        QVERIFY(edit->hasFocus());
    }

    // The number pad: left to right on a right-to-left page, keys 1 to 9, point, 0, backspace.
    void numberPad()
    {
        // The page is turned right to left first, so the pad's own direction is put to the test.
        m_env->setLocale(PosLocale::ar);
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        auto window = posTestWindow(400, 400);
        auto *pad = new PosNumericOnScreenKeyboard(QStringLiteral("Amount"), false, window.get());
        pad->setGeometry(0, 0, 360, 320);
        pad->show();
        QCOMPARE(pad->layoutDirection(), Qt::LeftToRight);
        QSignalSpy keys(pad, &PosNumericOnScreenKeyboard::keyPressed);
        QSignalSpy backs(pad, &PosNumericOnScreenKeyboard::backspacePressed);
        // keys() holds the 11 keys that type something. Backspace is a key apart with its own
        // signal, and is clicked and counted separately.
        for (QPushButton *key : pad->keys())
            QTest::mouseClick(key, Qt::LeftButton);
        QTest::mouseClick(pad->backspaceKey(), Qt::LeftButton);
        QStringList sent;
        for (const QList<QVariant> &k : std::as_const(keys))
            sent << k.at(0).toString();
        QCOMPARE(sent.join(QString()), QStringLiteral("123456789.0"));
        QCOMPARE(backs.size(), 1);
        // The list keeps pointers to the buttons. They are used again after setCompact(), which
        // must resize the keys and not build new ones.
        const QList<QPushButton *> k = pad->keys();
        QVERIFY(k.at(0)->x() < k.at(1)->x()); // 1 left of 2
        QVERIFY(k.at(9)->x() < k.at(10)->x()); // . left of 0
        QVERIFY(k.at(10)->x() < pad->backspaceKey()->x());
        QCOMPARE(k.at(0)->height(), 52);
        pad->setCompact(true);
        QCOMPARE(k.at(0)->height(), 40);
        // A key that took the focus would pull it from the field being edited.
        for (QPushButton *key : k)
            QCOMPARE(key->focusPolicy(), Qt::NoFocus);
    }
};

// Registers the class; the moc file included next supplies the meta-object code for its slots.
POS_TEST(TestPosKeyboards)
#include "test_pos_keyboards.moc"
