/*
 * Checks that a nested description of rows, columns, items and gaps turns into real Qt box layouts
 * with the same order, stretch, alignment and margins. A description is either attached to a
 * widget, which then owns what it lists, or built loose, where the caller owns the result. The
 * tests read the finished layouts back item by item.
 */
#include "support/test_registry.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace PosLayouting;

class TestPosLayouting : public QObject
{
    Q_OBJECT

private slots:
    void columnKeepsOrderStretchAndAlignment()
    {
        QWidget host;
        auto *title = new QLabel(QStringLiteral("Title"));
        auto *close = new QLabel(QStringLiteral("x"));
        auto *body = new QLabel(QStringLiteral("Body"));
        // Margins and spacing are settings of the column and take no place in it, so six arguments
        // give four items: row, gap, body and stretch.
        QVBoxLayout *column = Column{Margins{PosPadding::dialog}, Spacing{PosSpace::medium},
                                     Row{Item{title, 1}, Item{close, 0, Qt::AlignTop}},
                                     Space{PosSpace::large}, Item{body, 2}, Stretch{3}}
                                  .attachTo(&host);
        QCOMPARE(host.layout(), column);
        QCOMPARE(column->contentsMargins(), QMargins(22, 18, 22, 18));
        QCOMPARE(column->spacing(), 12);
        QCOMPARE(column->count(), 4);

        auto *row = qobject_cast<QHBoxLayout *>(column->itemAt(0)->layout());
        QVERIFY(row);
        QCOMPARE(row->count(), 2);
        QCOMPARE(row->itemAt(0)->widget(), title);
        QCOMPARE(row->stretch(0), 1);
        QCOMPARE(row->itemAt(1)->widget(), close);
        QCOMPARE(row->itemAt(1)->alignment(), Qt::AlignTop);
        QCOMPARE(row->contentsMargins(), QMargins());

        QSpacerItem *gap = column->itemAt(1)->spacerItem();
        QVERIFY(gap);
        QCOMPARE(gap->sizeHint().height(), 16);
        // Fixed keeps the gap at 16; spare height goes to the body and the stretch in the
        // proportion 2 to 3.
        QCOMPARE(gap->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

        QCOMPARE(column->itemAt(2)->widget(), body);
        QCOMPARE(column->stretch(2), 2);
        QVERIFY(column->itemAt(3)->spacerItem());
        QCOMPARE(column->stretch(3), 3);
        // Everything listed now belongs to the host.
        QCOMPARE(title->parentWidget(), &host);
        QCOMPARE(body->parentWidget(), &host);
    }

    void marginsNoneUnlessGiven()
    {
        QWidget host;
        QHBoxLayout *row = Row{new QLabel(QStringLiteral("a"))}.attachTo(&host);
        // A Qt layout installed on a widget takes its margins from the style unless they are set,
        // so zero here means they were set.
        QCOMPARE(row->contentsMargins(), QMargins());
        // A built layout has no widget to delete it, hence the unique_ptr.
        std::unique_ptr<QVBoxLayout> loose(Column{Spacing{PosSpace::none}}.build());
        QCOMPARE(loose->contentsMargins(), QMargins());
        QCOMPARE(loose->spacing(), 0);
        QCOMPARE(loose->count(), 0);
    }

    // A description can be built more than once; each build has its own nested layouts.
    void descriptionBuildsAgain()
    {
        // Lists no widgets, because a widget can sit in one layout only and could not serve two
        // builds.
        const Column description{Row{Stretch{}}, Space{PosSpace::small}};
        std::unique_ptr<QVBoxLayout> first(description.build());
        std::unique_ptr<QVBoxLayout> second(description.build());
        QCOMPARE(first->count(), 2);
        QCOMPARE(second->count(), 2);
        // Both layouts are alive at this point, so different addresses really mean different
        // objects; a shared one would be deleted twice.
        QVERIFY(first->itemAt(0)->layout() != second->itemAt(0)->layout());
    }
};

POS_TEST(TestPosLayouting)
#include "test_pos_layouting.moc"
