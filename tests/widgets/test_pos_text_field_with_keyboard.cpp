#include "support/test_registry.h"
#include "theme/pos_physical_keyboard.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_on_screen_keyboard.h"
#include "widgets/pos_plain_text_edit.h"
#include "widgets/pos_text_field_with_keyboard.h"
#include "widgets/widget_test_env.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

enum class FieldTap { touch, mouse };

QPushButton *textFieldKey(PosOnScreenKeyboard *panel, const QString &label)
{
    for (QPushButton *key : panel->characterKeys()) {
        if (key->text() == label)
            return key;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(FieldTap)

// A field in a window of a given size, with a detector of its own (the process-wide one would
// carry a detection from one test into the next) and a second field to move the focus to.
class TextFieldRig
{
public:
    TextFieldRig(QSize size, PosTextFieldOptions options = {})
    {
        window = posTestWindow(size.width(), size.height());
        auto *column = new QVBoxLayout(window.get());
        other = new QLineEdit(window.get());
        column->addWidget(other);
        field = new PosTextFieldWithKeyboard(std::move(options), window.get(), &detector);
        column->addWidget(field);
        column->addStretch(1);
        field->show();
        // After the first frame the wide-window rule has had its chance.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QWidget *editor() const { return field->editor(); }

    void tap(FieldTap how)
    {
        const QPoint at = editor()->rect().center();
        if (how == FieldTap::mouse) {
            QTest::mouseClick(editor(), Qt::LeftButton, {}, at);
            return;
        }
        QWidget *target = field->plainEdit() ? field->plainEdit()->viewport() : editor();
        const QPoint inWindow = target->mapTo(window.get(), target->rect().center());
        QTest::touchEvent(window.get(), finger).press(0, inWindow, window.get());
        QTest::touchEvent(window.get(), finger).release(0, inWindow, window.get());
    }

    PosPhysicalKeyboard detector;
    QPointingDevice *finger = QTest::createTouchDevice();
    std::unique_ptr<QWidget> window;
    QLineEdit *other = nullptr;
    PosTextFieldWithKeyboard *field = nullptr;
};

class TestPosTextFieldWithKeyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void init() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanup() { m_env.reset(); }

    // What opening and tapping the field do on a wide low terminal, a tall one and a full-HD one.
    void openAndTap_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<FieldTap>("how");
        QTest::addColumn<bool>("toggleShown");
        QTest::addColumn<bool>("panelOnOpen");
        QTest::addColumn<bool>("panelAfterTap"); // after hiding it (when shown) and tapping the field
        QTest::newRow("1366x768 touch") << QSize(1366, 768) << FieldTap::touch << false << false << false;
        QTest::newRow("1366x768 mouse") << QSize(1366, 768) << FieldTap::mouse << false << false << false;
        QTest::newRow("1024x1000 touch") << QSize(1024, 1000) << FieldTap::touch << true << true << true;
        QTest::newRow("1024x1000 mouse") << QSize(1024, 1000) << FieldTap::mouse << true << true << true;
        QTest::newRow("1920x1080 touch") << QSize(1920, 1080) << FieldTap::touch << true << false << true;
        QTest::newRow("1920x1080 mouse") << QSize(1920, 1080) << FieldTap::mouse << true << false << false;
    }
    void openAndTap()
    {
        QFETCH(QSize, size);
        QFETCH(FieldTap, how);
        QFETCH(bool, toggleShown);
        QFETCH(bool, panelOnOpen);
        QFETCH(bool, panelAfterTap);

        TextFieldRig rig(size, {.keyboardTitle = QStringLiteral("Note")});
        QTRY_VERIFY(rig.editor()->hasFocus()); // takes the focus when first shown
        QCOMPARE(rig.detector.detected(), size.width() >= 1200);
        QCOMPARE(rig.field->toggleButton()->isVisible(), toggleShown);
        QCOMPARE(rig.field->isKeyboardShown(), panelOnOpen);
        if (panelOnOpen) {
            QCOMPARE(rig.field->keyboard()->title(), QStringLiteral("Note"));
            // Directly below the field, 10 apart, inside the window.
            const QRect fieldBox(rig.field->field()->mapTo(rig.window.get(), QPoint()), rig.field->field()->size());
            const QRect panelBox(rig.field->keyboard()->mapTo(rig.window.get(), QPoint()), rig.field->keyboard()->size());
            QCOMPARE(panelBox.top() - fieldBox.bottom() - 1, 10);
            QVERIFY(rig.window->rect().contains(panelBox));
            QTest::mouseClick(rig.field->keyboard()->hideButton(), Qt::LeftButton);
            QVERIFY(!rig.field->isKeyboardShown());
        }
        rig.tap(how);
        QTRY_COMPARE(rig.field->isKeyboardShown(), panelAfterTap);
        if (!panelAfterTap)
            return;
        QTRY_VERIFY(rig.editor()->hasFocus());
        QCOMPARE(rig.field->toggleButton()->toolTip(), QStringLiteral("Hide keyboard"));
        // Panel keys edit the text.
        QTest::mouseClick(textFieldKey(rig.field->keyboard(), QStringLiteral("h")), Qt::LeftButton);
        QTest::mouseClick(textFieldKey(rig.field->keyboard(), QStringLiteral("i")), Qt::LeftButton);
        QCOMPARE(rig.field->text(), QStringLiteral("hi"));
        QVERIFY(rig.editor()->hasFocus());
    }

    // The first hardware key closes a panel that opened by itself, inserts nothing, and focus no
    // longer brings the panel back; later keys type as usual.
    void firstHardwareKeyClosesThePanel()
    {
        TextFieldRig rig(QSize(1024, 1000));
        QTRY_VERIFY(rig.field->isKeyboardShown());
        QTest::keyClick(rig.editor(), Qt::Key_K);
        QVERIFY(rig.detector.detected());
        QTRY_VERIFY(!rig.field->isKeyboardShown());
        QCOMPARE(rig.field->text(), QString());
        rig.other->setFocus();
        QTRY_VERIFY(rig.other->hasFocus());
        rig.field->editor()->setFocus();
        QTRY_VERIFY(rig.editor()->hasFocus());
        QVERIFY(!rig.field->isKeyboardShown());
        QTest::keyClicks(rig.editor(), QStringLiteral("ok"));
        QCOMPARE(rig.field->text(), QStringLiteral("ok"));
        // A mouse tap no longer opens it; a finger or the toggle still does.
        rig.tap(FieldTap::mouse);
        QVERIFY(!rig.field->isKeyboardShown());
        QTest::mouseClick(rig.field->toggleButton(), Qt::LeftButton);
        QVERIFY(rig.field->isKeyboardShown());
    }

    // A panel opened by touch on a wide terminal stays open while focus leaves and comes back, and
    // holds back hardware keys: they insert nothing while it is open.
    void touchOpenedPanelHoldsHardwareKeys()
    {
        TextFieldRig rig(QSize(1920, 1080), {.maxLines = 3, .minLines = 2});
        QVERIFY(rig.detector.detected());
        QVERIFY(rig.field->plainEdit());
        rig.tap(FieldTap::touch);
        QTRY_VERIFY(rig.field->isKeyboardShown());
        QVERIFY(rig.field->oskForced());
        rig.other->setFocus();
        QTRY_VERIFY(rig.other->hasFocus());
        QVERIFY(rig.field->isKeyboardShown());
        rig.editor()->setFocus();
        QTRY_VERIFY(rig.editor()->hasFocus());
        QTest::keyClicks(rig.editor(), QStringLiteral("abc"));
        QTest::keyClick(rig.editor(), Qt::Key_Return);
        QTest::keyClick(rig.editor(), Qt::Key_Backspace);
        QCOMPARE(rig.field->text(), QString());
        QVERIFY(!rig.editor()->testAttribute(Qt::WA_InputMethodEnabled));
        QTest::mouseClick(textFieldKey(rig.field->keyboard(), QStringLiteral("a")), Qt::LeftButton);
        QCOMPARE(rig.field->text(), QStringLiteral("a"));
        // The caret keys still move it.
        QTest::keyClick(rig.editor(), Qt::Key_Home);
        QTest::mouseClick(textFieldKey(rig.field->keyboard(), QStringLiteral("b")), Qt::LeftButton);
        QCOMPARE(rig.field->text(), QStringLiteral("ba"));
        // Hidden by its button, the field types again.
        QTest::mouseClick(rig.field->keyboard()->hideButton(), Qt::LeftButton);
        QVERIFY(!rig.field->isKeyboardShown());
        rig.editor()->setFocus();
        QTRY_VERIFY(rig.editor()->hasFocus());
        QVERIFY(rig.editor()->testAttribute(Qt::WA_InputMethodEnabled));
        QTest::keyClick(rig.editor(), Qt::Key_End);
        QTest::keyClicks(rig.editor(), QStringLiteral("c"));
        QCOMPARE(rig.field->text(), QStringLiteral("bac"));
    }

    // The toggle icon flips the panel, shows its state and brings the focus to the field.
    void toggleIcon()
    {
        TextFieldRig rig(QSize(1920, 1080));
        rig.other->setFocus();
        QTRY_VERIFY(rig.other->hasFocus());
        QToolButton *toggle = rig.field->toggleButton();
        QCOMPARE(toggle->toolTip(), QStringLiteral("Show keyboard"));
        QCOMPARE(toggle->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(rig.field->isKeyboardShown());
        QTRY_VERIFY(rig.editor()->hasFocus());
        QCOMPARE(toggle->toolTip(), QStringLiteral("Hide keyboard"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!rig.field->isKeyboardShown());
        QCOMPARE(toggle->toolTip(), QStringLiteral("Show keyboard"));
    }

    // Shift then a letter gives one capital; switching to Arabic also releases shift.
    void shiftAndLayoutInTheField()
    {
        TextFieldRig rig(QSize(1024, 1000));
        QTRY_VERIFY(rig.field->isKeyboardShown());
        PosOnScreenKeyboard *panel = rig.field->keyboard();
        QTest::mouseClick(panel->shiftKey(), Qt::LeftButton);
        QTest::mouseClick(textFieldKey(panel, QStringLiteral("A")), Qt::LeftButton);
        QTest::mouseClick(textFieldKey(panel, QStringLiteral("b")), Qt::LeftButton);
        QCOMPARE(rig.field->text(), QStringLiteral("Ab"));
        QTest::mouseClick(panel->shiftKey(), Qt::LeftButton);
        QTest::mouseClick(panel->arabicChip(), Qt::LeftButton);
        QCOMPARE(panel->keyboardLayout(), PosOnScreenKeyboardLayout::arabic);
        QTest::mouseClick(panel->englishChip(), Qt::LeftButton);
        QVERIFY(!panel->shiftActive());
        QTest::mouseClick(textFieldKey(panel, QStringLiteral("c")), Qt::LeftButton);
        QCOMPARE(rig.field->text(), QStringLiteral("Abc"));
    }

    // The limit holds for hardware keys, paste and panel keys alike, in both kinds of field.
    void maxLengthEverywhere_data()
    {
        QTest::addColumn<int>("maxLines");
        QTest::newRow("single line") << 1;
        QTest::newRow("several lines") << 3;
    }
    void maxLengthEverywhere()
    {
        QFETCH(int, maxLines);
        TextFieldRig rig(QSize(1920, 1080), {.maxLines = maxLines, .minLines = 1, .maxLength = 5});
        rig.editor()->setFocus();
        QTRY_VERIFY(rig.editor()->hasFocus());
        QTest::keyClicks(rig.editor(), QStringLiteral("abcdefg"));
        QCOMPARE(rig.field->text(), QStringLiteral("abcde"));

        rig.field->setText(QStringLiteral("ab"));
        QTest::keyClick(rig.editor(), Qt::Key_End);
        QApplication::clipboard()->setText(QStringLiteral("123456"));
        QTest::keyClick(rig.editor(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(rig.field->text(), QStringLiteral("ab123"));

        rig.field->setText(QStringLiteral("abcd"));
        QTest::keyClick(rig.editor(), Qt::Key_End);
        QTest::mouseClick(rig.field->toggleButton(), Qt::LeftButton);
        QVERIFY(rig.field->isKeyboardShown());
        QTest::mouseClick(textFieldKey(rig.field->keyboard(), QStringLiteral("x")), Qt::LeftButton);
        QTest::mouseClick(textFieldKey(rig.field->keyboard(), QStringLiteral("y")), Qt::LeftButton);
        QCOMPARE(rig.field->text(), QStringLiteral("abcdx"));
        QTest::mouseClick(rig.field->keyboard()->backspaceKey(), Qt::LeftButton);
        QTest::mouseClick(textFieldKey(rig.field->keyboard(), QStringLiteral("y")), Qt::LeftButton);
        QCOMPARE(rig.field->text(), QStringLiteral("abcdy"));
    }
};

POS_TEST(TestPosTextFieldWithKeyboard)
#include "test_pos_text_field_with_keyboard.moc"
