#include "support/test_registry.h"
#include "widgets/pos_page_stack.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QPointingDevice>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

enum class StripMove { arrives, grows, leaves };

// A window with a page stack whose one page is a column of five 60-high buttons, and a strip
// across its top, hidden or shown at its first height.
struct StackRig
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    PosPageStack *stack = nullptr;
    QLabel *strip = nullptr;
    QList<QPushButton *> buttons;
    QStringList clicked;

    explicit StackRig(bool stripShown, int stripHeight)
    {
        window->resize(400, 500);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        stack = new PosPageStack(window.get());
        column->addWidget(stack);
        auto *page = new QWidget;
        auto *buttonsColumn = new QVBoxLayout(page);
        buttonsColumn->setContentsMargins(0, 0, 0, 0);
        buttonsColumn->setSpacing(0);
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}) {
            auto *button = new QPushButton(name, page);
            button->setFixedHeight(60);
            QObject::connect(button, &QPushButton::clicked, [this, name] { clicked << name; });
            buttonsColumn->addWidget(button);
            buttons << button;
        }
        buttonsColumn->addStretch(1);
        stack->replace(page);
        strip = new QLabel(QStringLiteral("A sign"));
        strip->setFixedHeight(stripHeight);
        stack->addTopStrip(strip);
        strip->setVisible(stripShown);
        stack->setTapGuard(std::chrono::milliseconds(0));
        window->show();
    }

    QPoint centreOf(int button) const { return buttons.at(button)->mapTo(window.get(), buttons.at(button)->rect().center()); }

    void tap(const QPoint &at, bool touch)
    {
        if (touch) {
            static QPointingDevice *device = QTest::createTouchDevice();
            QTest::touchEvent(window->windowHandle(), device).press(0, at);
            QTest::touchEvent(window->windowHandle(), device).release(0, at);
        } else {
            QWidget *under = window->childAt(at);
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window.get(), at));
        }
        QCoreApplication::processEvents();
    }
};

} // namespace

Q_DECLARE_METATYPE(StripMove)

// The strips across the top of the pages: when one comes, grows or goes, the page moves under the
// cashier's finger, and a press aimed at the page as it stood is held back for a moment instead of
// landing on the control that moved under it. Then taps go through again.
class TestPosPageStack : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void aTapAimedBeforeThePageMovedIsHeldBack_data()
    {
        QTest::addColumn<StripMove>("move");
        QTest::addColumn<bool>("touch");
        for (bool touch : {false, true}) {
            const char *input = touch ? "touch" : "mouse";
            QTest::addRow("a strip arrives, %s", input) << StripMove::arrives << touch;
            QTest::addRow("a strip grows, %s", input) << StripMove::grows << touch;
            QTest::addRow("a strip leaves, %s", input) << StripMove::leaves << touch;
        }
    }
    void aTapAimedBeforeThePageMovedIsHeldBack()
    {
        QFETCH(StripMove, move);
        QFETCH(bool, touch);
        StackRig rig(move != StripMove::arrives, move == StripMove::grows ? 30 : 60);
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QTRY_VERIFY(!rig.stack->holdsTaps());
        // The cashier aims at C; the page moves by 60 before the finger lands.
        const QPoint aimed = rig.centreOf(2);
        const int before = aimed.y();
        rig.stack->setTapGuard(std::chrono::hours(1));
        if (move == StripMove::arrives)
            rig.strip->show();
        else if (move == StripMove::grows)
            rig.strip->setFixedHeight(90);
        else
            rig.strip->hide();
        QTRY_COMPARE(rig.centreOf(2).y(), before + (move == StripMove::leaves ? -60 : 60));
        QVERIFY(rig.stack->holdsTaps());
        QVERIFY(rig.window->childAt(aimed) != rig.buttons.at(2));
        rig.tap(aimed, touch);
        QCOMPARE(rig.clicked, QStringList());
        // Once the page has stood still a moment, a tap lands where it is aimed.
        rig.stack->setTapGuard(std::chrono::milliseconds(20));
        if (rig.strip->isVisible())
            rig.strip->setFixedHeight(rig.strip->height() + 1);
        else
            rig.strip->show();
        QTRY_VERIFY(!rig.stack->holdsTaps());
        rig.tap(rig.centreOf(2), touch);
        QCOMPARE(rig.clicked, QStringList{QStringLiteral("C")});
    }
};

POS_TEST(TestPosPageStack)
#include "test_pos_page_stack.moc"
