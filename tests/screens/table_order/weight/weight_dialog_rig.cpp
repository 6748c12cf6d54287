/*
 * Builds a window and a scale service, starts the weight dialog as a coroutine over that window
 * and stores the weight it returns. open() starts the task, and armed() and waitClosed() then run
 * the event loop for up to five seconds until the state they watch changes. An outer optional
 * around the answer tells an open dialog from one closed without a weight.
 */
#include "screens/table_order/weight/weight_dialog_rig.h"

#include <QLocale>
#include <QTest>

WeightDialogRig::WeightDialogRig(PosLocale locale, QSize windowSize)
    : env(locale)
    , window(posTestWindow(windowSize.width(), windowSize.height()))
{
    PosScaleService::Options o;
    o.readLimit = std::chrono::milliseconds(5000);
    o.simulationDelay = std::chrono::milliseconds(1);
    o.random = [] { return 0.5; };
    o.devicePath = [this](int port) {
        return port == 7 ? pty.slavePath() : QStringLiteral("/nonexistent/scale-port-%1").arg(port);
    };
    scale = std::make_shared<PosScaleService>(o);
}

WeightDialogRig::~WeightDialogRig()
{
    // The coroutine writes through a raw pointer to the rig, so the rig has to outlast it. A rig
    // that was never opened has nothing to wait for.
    window.reset();
    if (m_running)
        QTest::qWaitFor([this] { return m_answer.has_value(); }, 5000);
}

QString WeightDialogRig::money(double amount)
{
    return QLocale(QLocale::English).toString(qint64(std::llround(amount)));
}

WeightEntryDialog *WeightDialogRig::open(std::chrono::milliseconds arming, std::optional<double> startingKg,
                                         const QString &itemName)
{
    WeightEntryOptions options;
    options.arming = arming;
    options.scale = scale;
    auto run = [](WeightDialogRig *rig, QWidget *context, QString name, std::optional<double> start,
                  WeightEntryOptions opts) -> QCoro::Task<void> {
        const std::optional<double> kg = co_await WeightEntryDialog::show(context, name, 8000, QStringLiteral("IQD"),
                                                                          &WeightDialogRig::money, start, opts);
        rig->m_answer = kg;
    };
    // Cleared before the task starts, since clearing afterwards could wipe the answer of a dialog
    // that finished at once.
    m_answer.reset();
    m_running.emplace(run(this, window.get(), itemName, startingKg, options));
    dialog = window->findChild<WeightEntryDialog *>();
    return dialog;
}

bool WeightDialogRig::armed()
{
    return QTest::qWaitFor([this] { return dialog && dialog->isArmed(); }, 5000);
}

bool WeightDialogRig::waitClosed()
{
    return QTest::qWaitFor([this] { return m_answer.has_value(); }, 5000);
}
