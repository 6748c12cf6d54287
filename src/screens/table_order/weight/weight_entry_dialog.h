#pragma once

#include "devices/pos_scale_settings.h"
#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PosDecoratedBox;
class PosProgressRing;
class PosScaleService;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ScaleSettingsPanel;
class QVBoxLayout;

// What tests replace in the weight dialog.
struct WeightEntryOptions
{
    // Confirming is ignored until this long after the first frame was drawn.
    std::chrono::milliseconds arming{400};
    // Null: the process-wide scale service.
    std::shared_ptr<PosScaleService> scale;
};

// Asks for the weight in kilograms of an item sold by weight: typed, or read from the scale, with
// the line price shown while it is entered. An inline panel chooses the scale's port and protocol
// or simulated readings. A tap beside the dialog does not close it.
class WeightEntryDialog : public PosFormDialog
{
    Q_OBJECT

public:
    using MoneyFormatter = std::function<QString(double)>;

    using Options = WeightEntryOptions;

    // The content; show() frames it with the title and the item's name.
    WeightEntryDialog(double unitPricePerKg, const QString &currencySymbol, MoneyFormatter formatter,
                      std::optional<double> startingKg, Options options = WeightEntryOptions(), QWidget *parent = nullptr);

    // Opens the dialog over the context's window; the weight (at most three decimals), or none when
    // it was cancelled or the window went away.
    static QCoro::Task<std::optional<double>> show(QWidget *context, QString itemName, double unitPricePerKg,
                                                   QString currencySymbol, MoneyFormatter formatter,
                                                   std::optional<double> startingKg, Options options = WeightEntryOptions());

    // The typed weight: trimmed, "," read as "."; none when empty or not a number.
    static std::optional<double> readTypedKg(const QString &text);
    // Three decimals, trailing zeros and a bare point dropped: 1.25, 2.
    static QString formatKg(double kg);

    bool isArmed() const { return m_armed; }
    bool isReading() const { return m_reading; }
    bool settingsOpen() const { return m_settingsOpen; }
    const PosScaleSettings &workingSettings() const { return m_working; }
    QString previewText() const;

    QLineEdit *weightField() const { return m_field; }
    PosStyledButton *readButton() const { return m_read; }
    QToolButton *settingsButton() const { return m_settingsButton; }
    // Null until the settings were first opened.
    ScaleSettingsPanel *settingsPanel() const { return m_panel; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The weight the dialog closed with.
    std::optional<double> result() const { return m_result; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void confirm();
    QCoro::Task<void> readScale();
    QCoro::Task<void> toggleSettings();
    QCoro::Task<void> saveSettings();
    void showErrorKey(const QString &key);
    void refreshPreview();
    void refreshScaleControls();
    void ensurePanel();

    std::shared_ptr<PosScaleService> m_scale;
    Options m_options;
    double m_unitPrice;
    QString m_currency;
    MoneyFormatter m_format;
    bool m_reading = false;
    bool m_settingsOpen = false;
    bool m_settingsLoaded = false;
    bool m_armed = false;
    bool m_armingStarted = false;
    std::optional<double> m_result;
    PosScaleSettings m_working;

    QLineEdit *m_field;
    PosStyledButton *m_read;
    PosProgressRing *m_readRing;
    QToolButton *m_settingsButton;
    ScaleSettingsPanel *m_panel = nullptr;
    QVBoxLayout *m_column;
    int m_panelIndex = 0;
    PosDecoratedBox *m_previewBox;
    QLabel *m_previewTitle;
    QLabel *m_preview;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};
