/*
 * Lets the user pick an hour, a minute and a half of the day, and hands the result to an awaiting
 * coroutine as a 24-hour string. The constructor splits the starting time into m_hour12, m_minute
 * and m_pm; the controls write to these fields, and selected24() joins them again for both the
 * preview and the result. pick24() opens the dialog without blocking and waits for one signal from
 * a separate outcome object, which gives no value on cancel or when the dialog is destroyed.
 */
#include "widgets/shift_time_picker_dialog.h"

#include "domain/services/shift_time_format.h"
#include "domain/services/shift_time_math.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_colors.h"
#include "theme/pos_text_scaler.h"
#include "theme/pos_theme.h"
#include "theme/pos_typography.h"

#include <QButtonGroup>
#include <QCoroSignal>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Carries the picker's outcome to the awaiting task; it outlives the dialog, so a dialog destroyed
// with its parent still ends the wait.
class PickerOutcome : public QObject
{
    Q_OBJECT
signals:
    // Sent once per dialog: with a value after confirming, with nullopt otherwise.
    void settled(std::optional<QString> time24);
};

QWidget *labelledBox(const QString &label, QComboBox *box, QWidget *parent)
{
    auto *field = new QWidget(parent);
    auto *layout = new QVBoxLayout(field);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *caption = new QLabel(label, field);
    caption->setTextFormat(Qt::PlainText);
    caption->setBuddy(box);
    // The boxes are created without a parent, so this hands their ownership to the field.
    box->setParent(field);
    layout->addWidget(caption);
    layout->addWidget(box);
    return field;
}

} // namespace

ShiftTimePickerDialog::ShiftTimePickerDialog(const QString &current24, const QString &title, QWidget *parent)
    : QDialog(parent)
{
    const PosL10n &l10n = posL10n();
    const double scale = PosTextScaler::current();
    const QTime start = ShiftTimeFormat::from24(current24);
    // Hour 0 becomes 12 with m_pm false, 12 stays 12 with m_pm true, and 13 becomes 1 with m_pm
    // true.
    m_hour12 = start.hour() % 12 == 0 ? 12 : start.hour() % 12;
    m_minute = start.minute();
    m_pm = start.hour() > 11;

    setWindowTitle(title);
    setModal(true);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, PosColors::white);
    setPalette(white);

    auto *root = new QVBoxLayout(this);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(PosTypography::arabic({.fontWeight = 900}).toFont(font(), scale));
    root->addWidget(titleLabel);

    auto *content = new QWidget(this);
    content->setFixedWidth(320);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Latin digits whatever the interface language.
    m_hourBox = new QComboBox;
    m_hourBox->setObjectName(QStringLiteral("hour"));
    for (int h = 1; h <= 12; ++h)
        m_hourBox->addItem(QString::number(h), h);
    // Hours start at 1 but rows at 0, so hour 12 sits in row 11. The minute box needs no such
    // shift.
    m_hourBox->setCurrentIndex(m_hour12 - 1);
    m_minuteBox = new QComboBox;
    m_minuteBox->setObjectName(QStringLiteral("minute"));
    for (int m = 0; m < 60; ++m)
        m_minuteBox->addItem(ShiftTimeMath::twoDigits(m), m);
    m_minuteBox->setCurrentIndex(m_minute);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(labelledBox(l10n.t(QStringLiteral("time.hour")), m_hourBox, content), 1);
    row->addWidget(labelledBox(l10n.t(QStringLiteral("time.minute")), m_minuteBox, content), 1);
    column->addLayout(row);
    column->addSpacing(14);

    auto *amButton = new QPushButton(l10n.t(QStringLiteral("time.am")), content);
    amButton->setObjectName(QStringLiteral("am"));
    auto *pmButton = new QPushButton(l10n.t(QStringLiteral("time.pm")), content);
    pmButton->setObjectName(QStringLiteral("pm"));
    m_period = new QButtonGroup(this);
    m_period->setExclusive(true);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (QPushButton *segment : {amButton, pmButton}) {
        segment->setCheckable(true);
        // In a dialog a focused push button would otherwise become the default one, and Enter
        // would press it instead of the confirm button.
        segment->setAutoDefault(false);
        segments->addWidget(segment, 1);
    }
    m_period->addButton(amButton, 0);
    // The ids carry meaning: the toggle handler below reads 1 as PM.
    m_period->addButton(pmButton, 1);
    (m_pm ? pmButton : amButton)->setChecked(true);
    column->addLayout(segments);
    column->addSpacing(12);

    m_preview = new QLabel(content);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setAlignment(Qt::AlignCenter);
    const PosTextStyle previewStyle =
        PosTypography::arabic({.color = PosColors::brandRed, .fontSize = 18, .fontWeight = 900});
    m_preview->setFont(previewStyle.toFont(font(), scale));
    QPalette red = m_preview->palette();
    red.setColor(QPalette::WindowText, PosColors::brandRed);
    m_preview->setPalette(red);
    column->addWidget(m_preview);
    root->addWidget(content, 0, Qt::AlignHCenter);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(l10n.t(QStringLiteral("common.cancel")), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    auto *confirm = new QPushButton(l10n.t(QStringLiteral("common.confirm")), this);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setDefault(true);
    setPosRole(confirm, PosRoles::filledButton);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    root->addLayout(actions);

    // Connected after the starting values are in place, so setting them up triggers no handler;
    // the call at the end of the constructor fills the preview for the first time.
    connect(m_hourBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_hour12 = m_hourBox->itemData(index).toInt();
        refreshPreview();
    });
    connect(m_minuteBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_minute = m_minuteBox->itemData(index).toInt();
        refreshPreview();
    });
    connect(m_period, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // An exclusive group reports a switch twice, once for the button released and once for the
        // one checked. Acting on the second alone keeps m_pm from being set by the button that was
        // left.
        if (!checked)
            return;
        m_pm = id == 1;
        refreshPreview();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);

    refreshPreview();
}

QString ShiftTimePickerDialog::selected24() const
{
    return ShiftTimeMath::to24From12(m_hour12, m_minute, m_pm);
}

void ShiftTimePickerDialog::refreshPreview()
{
    // Goes through selected24(), so the preview shows the very value that confirming would return.
    m_preview->setText(ShiftTimeFormat::to12Arabic(selected24(), posL10n()));
}

// The strings are taken by value because a coroutine keeps its parameters across the wait, whereas
// references could outlive the caller's strings.
QCoro::Task<std::optional<QString>> ShiftTimePickerDialog::pick24(QWidget *parent, QString current24, QString title)
{
    // Lives in the coroutine's frame until the wait is over. As it is also the context of both
    // connections below, they end with it.
    auto outcome = std::make_unique<PickerOutcome>();
    auto *dialog = new ShiftTimePickerDialog(current24, title, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    PickerOutcome *sink = outcome.get();
    // Read the choice while the dialog still exists; the wait resumes later (queued).
    QObject::connect(dialog, &QDialog::finished, sink, [sink, dialog](int result) {
        // The dialog deletes itself after closing, so without this its destruction would report a
        // second outcome.
        QObject::disconnect(dialog, &QObject::destroyed, sink, nullptr);
        emit sink->settled(result == QDialog::Accepted ? std::optional<QString>(dialog->selected24()) : std::nullopt);
    });
    // Covers a dialog deleted along with its parent, which does not report finished. The handler
    // leaves the dialog alone, as it is already being torn down.
    QObject::connect(dialog, &QObject::destroyed, sink, [sink] { emit sink->settled(std::nullopt); });
    // Returns at once, and finished comes from later user input, so the wait below is in place in
    // time.
    dialog->open();
    const std::optional<QString> chosen = co_await qCoro(sink, &PickerOutcome::settled);
    co_return chosen;
}

#include "shift_time_picker_dialog.moc"
