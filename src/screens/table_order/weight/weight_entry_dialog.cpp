/*
 * Takes a weight in kilograms, typed or read from a scale, shows the resulting price and returns
 * the weight to a caller awaiting the static show(). The text field is the single source: a scale
 * reading is written into it, and both the preview and confirm() parse its text. Scale work runs
 * in detached coroutines that can outlive the dialog, so they hold the service themselves and
 * check that the dialog still exists after waiting. The flags for reading, open and loaded
 * settings, together with m_working, describe the scale controls, and refreshScaleControls has to
 * follow a change to them. confirm() stays inert until shortly after the first paint.
 */
#include "screens/table_order/weight/weight_entry_dialog.h"

#include "screens/table_order/table_order_dialog_looks.h"
#include "core/pos_detached.h"
#include "core/pos_json_reader.h"
#include "devices/pos_scale_service.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/weight/scale_settings_panel.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_text_scaler.h"
#include "theme/pos_theme.h"
#include "theme/pos_typography.h"
#include "widgets/pos_decimal_digits_validator.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_styled_button.h"
#include "widgets/pos_dialog_frame.h"
#include "screens/table_order/looks/table_order_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kWeightScaleGlyph = QStringLiteral("scale");
const QString kWeightSettingsGlyph = QStringLiteral("settings");
constexpr int kWeightContentWidth = 380;
const QString kWeightLogPrefix = QStringLiteral("WeightEntryDialog: ");

} // namespace

// Members are initialised in the order the class declares them, not in the order listed here.
// m_scale has to come before m_options, which moves the options away, and before m_working, which
// asks m_scale for its settings. The formatter is called during construction, so it must be
// callable.
WeightEntryDialog::WeightEntryDialog(double unitPricePerKg, const QString &currencySymbol, MoneyFormatter formatter,
                                     std::optional<double> startingKg, Options options, QWidget *parent)
    : PosFormDialog(parent)
    , m_scale(options.scale ? options.scale : PosScaleService::instance().shared_from_this())
    , m_options(std::move(options))
    , m_unitPrice(unitPricePerKg)
    , m_currency(currencySymbol)
    , m_format(std::move(formatter))
    , m_working(m_scale->settings())
{
    const PosL10n &l10n = posL10n();
    setObjectName(QStringLiteral("weightEntryDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::regular);

    auto *price = PosKit::label(l10n.t(QStringLiteral("order.pricePerKg"),
                                       {{QStringLiteral("price"), PosBidi::isolateLtr(m_format(m_unitPrice))},
                                        {QStringLiteral("unit"), PosBidi::isolate(m_currency)}}),
                                PosRoles::optionSubtitle, this);
    price->setObjectName(QStringLiteral("pricePerKg"));
    price->setWordWrap(true);
    column->addWidget(price);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("weightField"));
    m_field->setValidator(new PosDecimalDigitsValidator(m_field));
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_field->setPlaceholderText(QStringLiteral("0.450"));
    // A missing, zero or negative starting weight leaves the field empty, so the placeholder
    // shows.
    if (startingKg && *startingKg > 0)
        m_field->setText(formatKg(*startingKg));
    auto decoration = TableOrderUi::dialogFieldDecoration(l10n.t(QStringLiteral("order.weightKg")));
    decoration.hint = QStringLiteral("0.450");
    column->addWidget(new PosDecoratedField(m_field, decoration, this));

    auto *scaleRow = new QHBoxLayout;
    scaleRow->setSpacing(PosSpace::small);
    m_read = new PosStyledButton(QString(), TableOrderDialogLooks::secondaryAction(), this);
    m_read->setObjectName(QStringLiteral("scaleRead"));
    m_read->setGlyph(kWeightScaleGlyph, 20);
    m_read->setAutoDefault(false);
    m_read->setMinimumHeight(PosTap::large);
    // A child of the button but in no layout; refreshScaleControls places it over the glyph when a
    // reading starts.
    m_readRing = new PosProgressRing(18, posRoleColor(PosColorRole::text), 2.2, m_read);
    m_readRing->setObjectName(QStringLiteral("scaleReadRing"));
    m_readRing->hide();
    scaleRow->addWidget(m_read, 1);
    m_settingsButton = PosKit::iconButton(kWeightSettingsGlyph, posRoleColor(PosColorRole::mutedText), 24,
                                          l10n.t(QStringLiteral("order.scaleSettings")), this);
    m_settingsButton->setObjectName(QStringLiteral("scaleSettingsToggle"));
    m_settingsButton->setMinimumSize(PosTap::large, PosTap::large);
    scaleRow->addWidget(m_settingsButton);
    column->addLayout(scaleRow);

    // The panel is built when first opened: most weights are typed or read, never configured.
    m_column = column;
    // The price, the field and the scale row are in the column by now, so this is 3. ensurePanel
    // inserts there, which puts the panel between the scale row and the error label added next.
    // Widgets added above this line move the index along by themselves.
    m_panelIndex = column->count();

    errorLabel()->setObjectName(QStringLiteral("weightError"));
    column->addWidget(errorLabel());

    // The empty look is a placeholder; refreshPreview sets fill and border by state.
    m_previewBox = new PosDecoratedBox(PosBoxLook{}, this);
    m_previewBox->setObjectName(QStringLiteral("weightPreviewBox"));
    auto *previewColumn = new QVBoxLayout(m_previewBox);
    previewColumn->setContentsMargins(PosPadding::boxWide);
    previewColumn->setSpacing(PosSpace::hairline);
    m_previewTitle = PosKit::label(l10n.t(QStringLiteral("order.total")), PosRoles::optionSubtitle, m_previewBox);
    // Coloured here, by state: no role, whose colour would win over the palette.
    m_preview = PosKit::label(QString(), nullptr, m_previewBox);
    m_preview->setObjectName(QStringLiteral("weightPreview"));
    m_preview->setFont(PosTypography::arabic({.fontSize = PosTextSize::title, .fontWeight = 800}).toFont(font(), PosTextScaler::current()));
    previewColumn->addWidget(m_previewTitle);
    previewColumn->addWidget(m_preview);
    column->addWidget(m_previewBox);

    // A scale is used standing, often with a glove: the taller row.
    m_cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                         TableOrderDialogLooks::secondaryAction(), QStringLiteral("cancel"),
                         1, PosTap::large);
    m_confirm = addAction(l10n.t(QStringLiteral("common.confirm")), TableOrderDialogLooks::primaryAction(),
                          QStringLiteral("confirm"), 1, PosTap::large);

    connect(m_field, &QLineEdit::textChanged, this, [this] { refreshPreview(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { confirm(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
    // The click handler does not wait for the reading, so the dialog stays responsive while the
    // scale is busy.
    connect(m_read, &QPushButton::clicked, this, [this] { posRunDetached(readScale(), kWeightLogPrefix); });
    connect(m_settingsButton, &QToolButton::clicked, this, [this] { posRunDetached(toggleSettings(), kWeightLogPrefix); });
    // A starting weight was put in before textChanged was connected, so the preview needs this
    // first call.
    refreshPreview();
    refreshScaleControls();
}

QCoro::Task<std::optional<double>> WeightEntryDialog::show(QWidget *context, QString itemName, double unitPricePerKg,
                                                           QString currencySymbol, MoneyFormatter formatter,
                                                           std::optional<double> startingKg, Options options)
{
    if (!context)
        co_return std::nullopt;
    auto *dialog = new WeightEntryDialog(unitPricePerKg, currencySymbol, std::move(formatter), startingKg, std::move(options));
    PosOverlay *overlay = dialog->openFramed(context, posL10n().t(QStringLiteral("order.enterWeightTitle")), itemName,
                                             kWeightScaleGlyph, kWeightContentWidth, 0, false);
    dialog->frame()->setObjectName(QStringLiteral("weightEntryFrame"));
    dialog->m_field->setFocus();
    // Guards the answer callback: if the dialog is gone, the answer is empty. It is empty after a
    // cancel too, since confirm() alone sets m_result.
    QPointer<WeightEntryDialog> alive = dialog;
    QCoro::Task<std::optional<double>> answer = PosOverlay::result<double>(overlay, [alive]() -> std::optional<double> {
        return alive ? alive->m_result : std::nullopt;
    });
    co_return co_await std::move(answer);
}

std::optional<double> WeightEntryDialog::readTypedKg(const QString &text)
{
    // Accepts a comma as the decimal sign: "1,25" is parsed as 1.25.
    const QString t = text.trimmed().replace(u',', u'.');
    // Empty text is told apart from a typed 0; callers get no value at all.
    if (t.isEmpty())
        return std::nullopt;
    return PosJson::parseDecimal(t);
}

// Writes up to three decimals without trailing zeros: 0.45 becomes "0.450" and then "0.45", and 10
// becomes "10.000", "10." and then "10". The point stops the loop, so zeros of the whole part
// survive. A weight below half a gram comes out as "0".
QString WeightEntryDialog::formatKg(double kg)
{
    QString text = QString::number(kg, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString WeightEntryDialog::previewText() const
{
    return m_preview->text();
}

void WeightEntryDialog::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // Painting happens many times, but the delay must start once, at the first frame.
    if (m_armingStarted)
        return;
    // Armed a moment after the first frame, so that the tap or Enter that opened the dialog does
    // not confirm it at once.
    m_armingStarted = true;
    QTimer::singleShot(m_options.arming, this, [this] { m_armed = true; });
}

void WeightEntryDialog::confirm()
{
    // Both Enter and the confirm button arrive here; before arming they are ignored without an
    // error message.
    if (!m_armed)
        return;
    const std::optional<double> kg = readTypedKg(m_field->text());
    // Checked as typed; returned with three decimals, which must still be a weight.
    const double rounded = kg ? readTypedKg(QString::number(*kg, 'f', 3)).value_or(0) : 0;
    // The limit applies to the typed value: 99 passes, while 99.0004 is refused although it would
    // round to 99. 0.0004 is positive but rounds to 0.000, so the last test refuses it. 0.4506
    // passes and is returned as 0.451.
    if (!kg || *kg <= 0 || *kg > 99 || rounded <= 0) {
        showErrorKey(QStringLiteral("order.weightInvalid"));
        return;
    }
    // Stored before accepting, because the callback in show() reads it from here.
    m_result = rounded;
    if (PosOverlay *overlay = PosOverlay::of(this))
        overlay->accept();
}

// Loads the service's settings, reads one weight and puts it into the field. A second call during
// a reading returns at once.
QCoro::Task<void> WeightEntryDialog::readScale()
{
    if (m_reading)
        co_return;
    // The dialog can be destroyed during a wait. The guarded pointer reveals that, and the local
    // shared pointer keeps the service alive until the coroutine ends, even when the dialog's own
    // reference is gone.
    QPointer<WeightEntryDialog> self = this;
    const std::shared_ptr<PosScaleService> scale = m_scale;
    // Set before the first wait, so that a further click finds it and the button is already
    // disabled.
    m_reading = true;
    setError(QString());
    refreshScaleControls();
    std::optional<double> kg;
    try {
        QCoro::Task<void> loading = scale->load();
        co_await std::move(loading);
        // After a wait no member may be touched until the dialog is known to exist.
        if (!self)
            co_return;
        QCoro::Task<std::optional<double>> reading = scale->readWeightKg();
        kg = co_await std::move(reading);
    } catch (...) {
        // The button is released before the exception travels on; otherwise m_reading would stay
        // set and block further readings.
        if (self) {
            m_reading = false;
            refreshScaleControls();
        }
        throw;
    }
    if (!self)
        co_return;
    // No reading, zero and negative weights count as a failure and leave the field's text
    // untouched. A good reading changes the text, and through textChanged the preview.
    if (kg && *kg > 0)
        m_field->setText(formatKg(*kg));
    else
        showErrorKey(QStringLiteral("order.scaleReadFailed"));
    m_reading = false;
    refreshScaleControls();
}

QCoro::Task<void> WeightEntryDialog::toggleSettings()
{
    QPointer<WeightEntryDialog> self = this;
    // Flipped before loading, so the panel opens at once with its ring. If loading throws,
    // m_settingsLoaded stays false and the next opening tries again.
    m_settingsOpen = !m_settingsOpen;
    refreshScaleControls();
    if (!m_settingsOpen || m_settingsLoaded)
        co_return;
    const std::shared_ptr<PosScaleService> scale = m_scale;
    QCoro::Task<void> loading = scale->load();
    co_await std::move(loading);
    // Closing and reopening quickly can leave two loads running. The first to finish fills
    // m_working; the later one stops here, so it does not overwrite edits made in between.
    if (!self || m_settingsLoaded)
        co_return;
    m_working = scale->settings();
    m_settingsLoaded = true;
    refreshScaleControls();
}

// Hands the working copy to the service and closes the panel once saving has finished.
QCoro::Task<void> WeightEntryDialog::saveSettings()
{
    QPointer<WeightEntryDialog> self = this;
    const std::shared_ptr<PosScaleService> scale = m_scale;
    QCoro::Task<void> saving = scale->save(m_working);
    // A failed save leaves the panel open; the service already uses the new settings.
    co_await std::move(saving);
    if (!self)
        co_return;
    m_settingsOpen = false;
    refreshScaleControls();
}

void WeightEntryDialog::showErrorKey(const QString &key)
{
    setError(posL10n().t(key));
}

void WeightEntryDialog::refreshPreview()
{
    const std::optional<double> kg = readTypedKg(m_field->text());
    // Unreadable, empty, zero and negative input all show the dash in muted colours. At a price of
    // 20 per kilogram, "0,45" gives an amount of 9.
    const bool shown = kg && *kg > 0;
    m_preview->setText(shown ? PosBidi::isolateAmount(m_format(*kg * m_unitPrice), m_currency, layoutDirection())
                             : QStringLiteral("—"));
    // The existing palette is copied and one colour replaced, which leaves its other colours as
    // they are.
    QPalette palette = m_preview->palette();
    palette.setColor(QPalette::WindowText, posRoleColor(shown ? PosColorRole::accent : PosColorRole::mutedText));
    m_preview->setPalette(palette);
    m_previewBox->setLook(PosBoxLook{.fill = shown ? posRoleColor(PosColorRole::accent, 0.06)
                                                   : posRoleColor(PosColorRole::softGround),
                                     .radius = PosRadius::tile,
                                     .borderWidth = 1,
                                     .borderColor = shown ? posRoleColor(PosColorRole::accent, 0.45)
                                                          : posRoleColor(PosColorRole::line)});
}

void WeightEntryDialog::ensurePanel()
{
    // Built once and then kept, so the ports are listed at the first opening and not again for
    // this dialog.
    if (m_panel)
        return;
    m_panel = new ScaleSettingsPanel(PosScaleService::listCandidatePorts(), this);
    m_panel->setObjectName(QStringLiteral("scaleSettingsPanel"));
    m_panel->hide();
    m_column->insertWidget(m_panelIndex, m_panel);
    // An edit makes a full circle: the panel sends a changed copy, it becomes m_working, and
    // refreshScaleControls passes it back through setState, where blocked signals end the round.
    connect(m_panel, &ScaleSettingsPanel::changed, this, [this](const PosScaleSettings &s) {
        m_working = s;
        refreshScaleControls();
    });
    connect(m_panel, &ScaleSettingsPanel::saveRequested, this, [this] { posRunDetached(saveSettings(), kWeightLogPrefix); });
    connect(m_panel, &ScaleSettingsPanel::cancelRequested, this, [this] {
        m_settingsOpen = false;
        refreshScaleControls();
    });
}

// Derives the button caption, the ring, the settings icon and the panel from the current flags. It
// can be called repeatedly, so the other methods change a flag and call it instead of touching
// these widgets themselves.
void WeightEntryDialog::refreshScaleControls()
{
    const PosL10n &l10n = posL10n();
    m_read->setText(l10n.t(m_working.simulateWithoutHardware() ? QStringLiteral("order.scaleSimulate")
                                                               : QStringLiteral("order.scaleRead")));
    m_read->setEnabled(!m_reading);
    m_read->setGlyphVisible(!m_reading);
    if (m_reading) {
        // Centres the ring on the hidden glyph by moving it back half its own size: a ring 18 wide
        // starts 9 left of the glyph's centre.
        const QRect glyph = m_read->glyphRect();
        m_readRing->move(glyph.center() - QPoint(m_readRing->width() / 2, m_readRing->height() / 2));
    }
    PosKit::setShown(m_readRing, m_reading);
    m_settingsButton->setIcon(PosIcons::icon(m_settingsOpen ? PosIcons::close : kWeightSettingsGlyph,
                                             posRoleColor(m_settingsOpen ? PosColorRole::accent : PosColorRole::mutedText)));
    // Comes before the check below, so that the first opening creates the panel and fills it in
    // the same call.
    if (m_settingsOpen)
        ensurePanel();
    // Null until the first opening. Afterwards a closed panel is updated as well and is current
    // when it opens again.
    if (m_panel) {
        PosKit::setShown(m_panel, m_settingsOpen);
        m_panel->setState(m_settingsLoaded, m_working);
    }
}

#include "moc_weight_entry_dialog.cpp"
