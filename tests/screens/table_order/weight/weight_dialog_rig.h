#pragma once

#include "devices/pos_scale_service.h"
#include "devices/scale_pty.h"
#include "l10n/pos_locale.h"
#include "screens/table_order/weight/weight_entry_dialog.h"
#include "widgets/widget_test_env.h"

#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

// The weight dialog opened over a shown window, with a scale service whose "COM7" is a
// pseudo-terminal and whose simulated reading is always 1.35 kg.
class WeightDialogRig
{
public:
    explicit WeightDialogRig(PosLocale locale = PosLocale::en, QSize windowSize = QSize(1366, 768));
    ~WeightDialogRig();

    static QString money(double amount);

    // Opens the dialog (8,000 a kilogram); armed after `arming`.
    WeightEntryDialog *open(std::chrono::milliseconds arming = std::chrono::milliseconds(1),
                            std::optional<double> startingKg = std::nullopt,
                            const QString &itemName = QStringLiteral("Lamb chops"));
    // Waits until it is armed.
    bool armed();
    bool closed() const { return m_answer.has_value(); }
    // The dialog's answer once it closed: the weight, or none for a cancel.
    std::optional<double> answer() const { return m_answer.value_or(std::nullopt); }
    // Waits for the dialog to close.
    bool waitClosed();

    WidgetTestEnv env;
    std::unique_ptr<QWidget> window;
    ScalePty pty;
    std::shared_ptr<PosScaleService> scale;
    WeightEntryDialog *dialog = nullptr;

private:
    std::optional<std::optional<double>> m_answer;
    std::optional<QCoro::Task<void>> m_running;
};
