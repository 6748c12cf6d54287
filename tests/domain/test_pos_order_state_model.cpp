/*
 * Feeds an order state model with server answers and hand-built states, and checks which ones it
 * takes, which it refuses and what its listeners see. Answers run through the real JSON parser and
 * the domain mapping before they reach applyFromEntity, so these tests cover that path too. The
 * model keeps two counters: the revision follows the order's state_version or counts up by itself,
 * while the version grows by one with an accepted change and is what versionChanged carries. A
 * refused call returns false, leaves both counters and the totals alone and emits nothing.
 */
#include "domain/mappers/pos_response_domain.h"
#include "domain/models/pos_order_state_model.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

PosTableOrderEntity modelAnswer(const QString &json)
{
    return PosTableOrderResponseDomain::toEntity(PosTableOrderResponse::fromJson(Json::parse(json.toStdString())));
}

// An answer for the order with the given version and total.
PosTableOrderEntity orderAnswer(int stateVersion, int total, const QString &items = QStringLiteral("[{\"id\":1}]"))
{
    // The items text goes in last, so a percent sign inside it can't be taken for one of the
    // earlier place markers.
    return modelAnswer(QStringLiteral(R"({"order":{"id":9,"state_version":%1,"total":%2,"items":%3}})")
                      .arg(stateVersion)
                      .arg(total)
                      .arg(items));
}

// Builds a state without any JSON, so a test can choose the snapshot hash freely, the empty one
// included, which an answer gives it no way to do.
PosOrderStateEntity stateWith(const QString &hash, qint64 sourceRevision, double total = 0)
{
    PosOrderStateEntity::Fields f;
    f.snapshotHash = hash;
    f.sourceRevision = sourceRevision;
    // The amount fills the first slot and the last two, so subtotal and total read back alike;
    // totalsFollowTheState relies on this with 750.
    f.totals = PosOrderTotalsView(total, 0, 0, 0, 0, total, total);
    f.lines = {PosOrderLineView::fromMap(Json{{"id", 1}})};
    return PosOrderStateEntity(std::move(f));
}

} // namespace

// Every slot builds its own model, so the counters start at 0 and no slot depends on what another
// one did.
class TestPosOrderStateModel : public QObject
{
    Q_OBJECT

private slots:
    // Without a state the getters must still answer: amounts and counts are 0, a line lookup finds
    // nothing and a tax label is the fallback text handed in by the caller.
    void startsEmpty()
    {
        PosOrderStateModel model;
        QVERIFY(!model.state());
        QCOMPARE(model.revision(), qint64(0));
        QCOMPARE(model.version(), qint64(0));
        QVERIFY(model.isEmpty());
        QCOMPARE(model.total(), 0.0);
        QCOMPARE(model.grossTotal(), 0.0);
        QCOMPARE(model.kitchenPendingLineCount(), 0);
        QVERIFY(!model.hasKitchenPending());
        QVERIFY(!model.lineById(1));
        QCOMPARE(model.taxLabel(u"state", QStringLiteral("Tax")), QStringLiteral("Tax"));
    }

    // After version 12 an answer with version 11 is refused as a whole, so its total of 2,000 must
    // not show up. With force it is taken, and the revision then goes back from 12 to 11 while the
    // model's version still goes up from 1 to 2. Only the version can therefore tell a caller that
    // something changed.
    void staleAnswersAreRefusedUnlessForced()
    {
        PosOrderStateModel model;
        // Connected before the first answer, so the counts below include it: 1 after the first
        // answer, still 1 after the refusal, 2 after the forced one.
        QSignalSpy spy(&model, &PosOrderStateModel::versionChanged);
        QVERIFY(model.applyFromEntity(orderAnswer(12, 1000)));
        QCOMPARE(model.revision(), qint64(12));
        QCOMPARE(model.version(), qint64(1));

        QVERIFY(!model.applyFromEntity(orderAnswer(11, 2000)));
        QCOMPARE(model.revision(), qint64(12));
        QCOMPARE(model.version(), qint64(1));
        QCOMPARE(model.total(), 1000.0);
        QCOMPARE(spy.count(), 1);

        QVERIFY(model.applyFromEntity(orderAnswer(11, 2000), /*force=*/true));
        QCOMPARE(model.revision(), qint64(11));
        QCOMPARE(model.version(), qint64(2));
        QCOMPARE(model.total(), 2000.0);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.last().at(0).toLongLong(), qint64(2));
    }

    // An order without state_version gets the current revision plus one: 12 becomes 13, then 14.
    void answersWithoutRevisionCountUp()
    {
        PosOrderStateModel model;
        QVERIFY(model.applyFromEntity(orderAnswer(12, 1000)));
        // No version in the order, only a time stamp: never refused as stale.
        QVERIFY(model.applyFromEntity(
            modelAnswer(QStringLiteral(R"({"order":{"id":9,"total":1500,"updated_at":"2020-01-01 00:00:00"}})"))));
        QCOMPARE(model.revision(), qint64(13));
        QCOMPARE(model.total(), 1500.0);
        // This time stamp is a year older than the previous one and the answer is still taken, so
        // the time stamp takes no part in the stale check.
        QVERIFY(model.applyFromEntity(
            modelAnswer(QStringLiteral(R"({"order":{"id":9,"total":1750,"updated_at":"2019-01-01 00:00:00"}})"))));
        QCOMPARE(model.revision(), qint64(14));
        QCOMPARE(model.total(), 1750.0);
    }

    void identicalAnswersChangeNothing()
    {
        PosOrderStateModel model;
        QSignalSpy spy(&model, &PosOrderStateModel::versionChanged);
        QVERIFY(model.applyFromEntity(orderAnswer(3, 1000)));
        QVERIFY(!model.applyFromEntity(orderAnswer(3, 1000)));
        QCOMPARE(model.version(), qint64(1));
        QCOMPARE(spy.count(), 1);
        // A forced identical answer is taken.
        QVERIFY(model.applyFromEntity(orderAnswer(3, 1000), true));
        QCOMPARE(model.version(), qint64(2));
        // Two states with an empty snapshot text are not "identical".
        QVERIFY(model.applyState(stateWith(QString(), 0)));
        QVERIFY(model.applyState(stateWith(QString(), 0)));
        QCOMPARE(model.version(), qint64(4));
    }

    // The last argument of applyFromEntity, and the argument of clear, is the version the caller
    // expects the model to have. Six answers bring it to 6, so a caller that still holds 5 is
    // refused on each path. A caller holding 6 gets through, and this moves the version to 7, so
    // the same lock value no longer matches afterwards.
    void settlementLockMustMatchTheVersion()
    {
        PosOrderStateModel model;
        // The sixth answer totals 6 * 250 = 1,500, the amount that must survive the refused calls
        // below.
        for (int i = 1; i <= 6; ++i)
            QVERIFY(model.applyFromEntity(orderAnswer(i, i * 250)));
        QCOMPARE(model.version(), qint64(6));
        QSignalSpy spy(&model, &PosOrderStateModel::versionChanged);

        // Force lifts the stale check but not the lock: revision 20 is newer and forced, and is
        // still refused.
        QVERIFY(!model.applyFromEntity(orderAnswer(20, 5000), true, 5));
        QVERIFY(!model.clear(5));
        // An answer with a null order would empty the model, so it has to pass the same lock as a
        // direct clear.
        QVERIFY(!model.applyFromEntity(modelAnswer(QStringLiteral(R"({"order":null})")), false, 5));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(model.version(), qint64(6));
        QCOMPARE(model.total(), 1500.0);
        QVERIFY(model.state());

        QVERIFY(model.applyFromEntity(orderAnswer(20, 5000), false, 6));
        QCOMPARE(model.version(), qint64(7));
        QCOMPARE(spy.count(), 1);
    }

    // Clearing is a change like any other: it moves the version from 1 to 2 and emits once. With
    // no state_version to take over, the revision counts up from 4 to 5, and a second clear makes
    // it 6 although the model was empty already.
    void anAnswerWithoutOrderClears()
    {
        PosOrderStateModel model;
        QVERIFY(model.applyFromEntity(orderAnswer(4, 1000)));
        QSignalSpy spy(&model, &PosOrderStateModel::versionChanged);
        QVERIFY(model.applyFromEntity(modelAnswer(QStringLiteral(R"({"ok":true})"))));
        QVERIFY(!model.state());
        QVERIFY(model.isEmpty());
        QCOMPARE(model.total(), 0.0);
        QCOMPARE(model.revision(), qint64(5));
        QCOMPARE(model.version(), qint64(2));
        QCOMPARE(spy.count(), 1);
        // Clearing again is still a change.
        QVERIFY(model.clear());
        QCOMPARE(model.version(), qint64(3));
        QCOMPARE(model.revision(), qint64(6));
    }

    // Listeners run inside the applying call, and only after the state, revision and totals are
    // those of the new answer.
    void listenersSeeTheCompleteState()
    {
        PosOrderStateModel model;
        QVERIFY(model.applyFromEntity(orderAnswer(1, 1000)));
        // The starting -1 can't come from a real answer here, so a listener that never ran is told
        // apart from one that saw zeros. For the lines, -1 also stands for "no state".
        struct Seen
        {
            qint64 version = -1;
            qint64 revision = -1;
            double total = -1;
            int lines = -1;
        } seen;
        // Reads the model back from inside the signal. If the model emitted before it had stored
        // the answer, the revision would still be 1 and the total 1,000.
        connect(&model, &PosOrderStateModel::versionChanged, this, [&](qint64 version) {
            seen = {version, model.revision(), model.total(), model.state() ? int(model.state()->lines().size()) : -1};
        });
        // Two lines instead of the default one, so a listener that saw the old lines would report
        // 1.
        QVERIFY(model.applyFromEntity(orderAnswer(2, 2500, QStringLiteral(R"([{"id":1},{"id":2}])"))));
        QCOMPARE(seen.version, qint64(2));
        QCOMPARE(seen.revision, qint64(2));
        QCOMPARE(seen.total, 2500.0);
        QCOMPARE(seen.lines, 2);

        QVERIFY(model.clear());
        QCOMPARE(seen.version, qint64(3));
        QCOMPARE(seen.revision, qint64(3));
        QCOMPARE(seen.total, 0.0);
        QCOMPARE(seen.lines, -1);
    }

    // Amounts are rounded to steps of 250 when the state is read, except the state tax, which
    // keeps its decimals: 12,345 becomes 12,250, 1,234.5 becomes 1,250 and 14,212.25 becomes
    // 14,250. Each figure is rounded on its own. Adding up the rounded parts would give 14,117.25,
    // which rounds to 14,000 instead.
    void totalsFollowTheState()
    {
        PosOrderStateModel model;
        QVERIFY(model.applyFromEntity(modelAnswer(QStringLiteral(
            R"({"order":{"state_version":1,"subtotal":12345,"chargeable_subtotal":12345,"tax_state_amount":617.25,"tax_service_amount":1234.5,"gross_total":14212.25,"total":14212.25,"discount_amount":0,
               "taxes":{"state":{"label":"VAT"}}}})"))));
        QCOMPARE(model.subtotal(), 12250.0);
        QCOMPARE(model.taxState(), 617.25);
        QCOMPARE(model.taxService(), 1250.0);
        QCOMPARE(model.grossTotal(), 14250.0);
        QCOMPARE(model.total(), 14250.0);
        QCOMPARE(model.discount(), 0.0);
        QCOMPARE(model.taxLabel(u"state", QStringLiteral("Tax")), QStringLiteral("VAT"));
        // The answer labels only the state tax, so the service tax falls back to the caller's
        // text.
        QCOMPARE(model.taxLabel(u"service", QStringLiteral("Service")), QStringLiteral("Service"));
        QVERIFY(model.applyState(stateWith(QStringLiteral("b"), 2, 750)));
        QCOMPARE(model.total(), 750.0);
        QCOMPARE(model.subtotal(), 750.0);
    }

    void kitchenDispatchMarksWaitingLines()
    {
        PosOrderStateModel model;
        QVERIFY(model.applyFromEntity(orderAnswer(1, 5000, QStringLiteral(R"([
            {"id":1,"kitchen_printed":true},
            {"id":2},
            {"id":3,"kitchen_printed":true,"kitchen_pending":true},
            {"id":4,"kitchen_printed":true,"kitchen_pending_qty":0.5},
            {"id":5,"kitchen_dispatched":true}])"))));
        // Line 4 was printed without a pending flag but still has a quantity waiting: it is kept as
        // it is and still counts.
        QCOMPARE(model.kitchenPendingLineCount(), 3);
        // Kept before the call, because the new state gets this text plus a suffix and so no
        // longer shares its hash with the answer it came from.
        const QString hashBefore = model.state()->snapshotHash();
        QSignalSpy spy(&model, &PosOrderStateModel::versionChanged);

        QVERIFY(model.applyKitchenLinesDispatched());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(model.kitchenPendingLineCount(), 1);
        QVERIFY(model.hasKitchenPending());
        QCOMPARE(model.total(), 5000.0);
        QCOMPARE(model.revision(), qint64(1));
        QCOMPARE(model.state()->snapshotHash(), hashBefore + QStringLiteral("|kitchen_dispatched"));
        const PosOrderLineView line2 = *model.lineById(2);
        QVERIFY(line2.kitchenDispatched() && line2.kitchenPrinted() && !line2.kitchenPending());
        // The quantity is set to a present 0, not removed: an empty optional would fail this
        // comparison.
        QCOMPARE(line2.kitchenPendingQty(), std::optional<double>(0.0));
        QCOMPARE(model.lineById(4)->kitchenPendingQty(), std::optional<double>(0.5));
        QVERIFY(!model.lineById(4)->kitchenDispatched());
        // Line 5 was dispatched but not printed: it is marked too.
        QVERIFY(model.lineById(5)->kitchenPrinted());

        // Everything printed and nothing flagged: nothing to mark, nothing changes.
        QVERIFY(!model.applyKitchenLinesDispatched());
        QCOMPARE(spy.count(), 1);
    }

    // Three ways to have nothing to mark: no state at all, an order without lines, and lines that
    // are printed already. Each returns false, and the version stays at 2, the number of answers
    // taken.
    void kitchenDispatchWithNothingToMark()
    {
        PosOrderStateModel model;
        QVERIFY(!model.applyKitchenLinesDispatched());
        QVERIFY(model.applyFromEntity(orderAnswer(1, 1000, QStringLiteral("[]"))));
        QVERIFY(!model.applyKitchenLinesDispatched());
        QVERIFY(model.applyFromEntity(orderAnswer(2, 1000, QStringLiteral(R"([{"id":1,"kitchen_printed":true}])"))));
        QCOMPARE(model.version(), qint64(2));
        QVERIFY(!model.applyKitchenLinesDispatched());
        QCOMPARE(model.version(), qint64(2));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this source file
// rather than in a header; without it the class has no meta-object code to link against.
POS_TEST(TestPosOrderStateModel)
#include "test_pos_order_state_model.moc"
