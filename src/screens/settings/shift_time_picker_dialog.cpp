/*
 * Lets the user choose a time of day by hour, minute and day half, and hands it back as 24-hour
 * text. The constructor splits the current time into m_hour12, m_minute and m_pm; the controls
 * write to these three, and selected24 joins them again for both the preview and the result.
 * pick24 is the whole round trip: it creates the dialog, opens it through openOver and awaits the
 * overlay's result.
 */
#include "screens/settings/shift_time_picker_dialog.h"

#include "domain/services/shift_time_format.h"
#include "domain/services/shift_time_math.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_text_scaler.h"
#include "theme/pos_theme.h"
#include "theme/pos_typography.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int shiftPickerContentWidth = 320;

QWidget *shiftPickerLabelledBox(const QString &label, QComboBox *box, QWidget *parent)
{
    using namespace PosLayouting;
    auto *field = new QWidget(parent);
    // A label with a buddy treats "&" as a shortcut mark, so any such mark is taken out of the
    // text before the buddy is set.
    auto *caption = PosKit::label(PosKit::withoutShortcut(label), PosRoles::fieldLabel, field);
    caption->setBuddy(box);
    // The box is created without a parent; from here on the field owns it.
    box->setParent(field);
    Column{Spacing{PosSpace::tight}, caption, box}.attachTo(field);
    return field;
}

} // namespace

ShiftTimePickerDialog::ShiftTimePickerDialog(const QString &current24, const QString &title, QWidget *parent)
    : PosFormDialog(parent)
    , m_title(title)
{
    using namespace PosLayouting;
    const PosL10n &l10n = posL10n();
    const double scale = PosTextScaler::current();
    // What follows relies on a valid time, with an hour from 0 to 23 and a minute from 0 to 59,
    // because the box rows are computed from them.
    const QTime start = ShiftTimeFormat::from24(current24);
    // A 12-hour clock has no 0: hours 0 and 12 both become 12, while 13 becomes 1 and 23 becomes
    // 11.
    m_hour12 = start.hour() % 12 == 0 ? 12 : start.hour() % 12;
    m_minute = start.minute();
    // Hours 0 to 11 are the first half of the day, 12 to 23 the second, so noon counts as PM.
    m_pm = start.hour() > 11;
    setObjectName(QStringLiteral("shiftTimePicker"));

    // Latin digits whatever the interface language.
    m_hourBox = new QComboBox;
    m_hourBox->setObjectName(QStringLiteral("hour"));
    for (int h = 1; h <= 12; ++h)
        m_hourBox->addItem(QString::number(h), h);
    // Rows start at 0 and hours at 1, so hour 12 is row 11. The minute box below starts at 0, and
    // there the row is the minute itself.
    m_hourBox->setCurrentIndex(m_hour12 - 1);
    m_minuteBox = new QComboBox;
    m_minuteBox->setObjectName(QStringLiteral("minute"));
    for (int m = 0; m < 60; ++m)
        m_minuteBox->addItem(ShiftTimeMath::twoDigits(m), m);
    m_minuteBox->setCurrentIndex(m_minute);
    // Large enough for a finger, like every control of the kit.
    for (QComboBox *box : {m_hourBox, m_minuteBox})
        box->setMinimumHeight(PosTap::minimum);
    QWidget *hourField = shiftPickerLabelledBox(l10n.t(QStringLiteral("time.hour")), m_hourBox, this);
    QWidget *minuteField = shiftPickerLabelledBox(l10n.t(QStringLiteral("time.minute")), m_minuteBox, this);

    auto *amButton = new QPushButton(l10n.t(QStringLiteral("time.am")), this);
    amButton->setObjectName(QStringLiteral("am"));
    auto *pmButton = new QPushButton(l10n.t(QStringLiteral("time.pm")), this);
    pmButton->setObjectName(QStringLiteral("pm"));
    m_period = new QButtonGroup(this);
    m_period->setExclusive(true);
    for (QPushButton *segment : {amButton, pmButton}) {
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setMinimumHeight(PosTap::minimum);
    }
    // The ids matter: the idToggled handler below reads 1 as PM.
    m_period->addButton(amButton, 0);
    m_period->addButton(pmButton, 1);
    (m_pm ? pmButton : amButton)->setChecked(true);

    m_preview = PosKit::label(QString(), PosRoles::accentText, this);
    m_preview->setObjectName(QStringLiteral("preview"));
    PosKit::setAlignment(m_preview, Qt::AlignCenter);
    const PosTextStyle previewStyle =
        PosTypography::arabic({.color = posRoleColor(PosColorRole::accent), .fontSize = PosTextSize::large, .fontWeight = 900});
    m_preview->setFont(previewStyle.toFont(font(), scale));

    Column{Spacing{PosSpace::none},
           Row{Spacing{PosSpace::regular}, Item{hourField, 1}, Item{minuteField, 1}},
           Space{PosSpace::wide},
           Row{Spacing{PosSpace::none}, Item{amButton, 1}, Item{pmButton, 1}},
           Space{PosSpace::medium},
           m_preview}
        .attachTo(this);

    auto *cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                             outlinedAction(posRoleColor(PosColorRole::text), posRoleColor(PosColorRole::line)), QStringLiteral("cancel"));
    auto *confirm = addAction(l10n.t(QStringLiteral("common.confirm")), filledAction(posRoleColor(PosColorRole::accent)),
                              QStringLiteral("confirm"));

    // Connected only after the starting values are selected and the preview exists, so no handler
    // runs on a half-built dialog.
    connect(m_hourBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_hour12 = m_hourBox->itemData(index).toInt();
        refreshPreview();
    });
    connect(m_minuteBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_minute = m_minuteBox->itemData(index).toInt();
        refreshPreview();
    });
    connect(m_period, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Switching halves in an exclusive group emits twice, once for the button released and
        // once for the one checked; only the second carries the new choice.
        if (!checked)
            return;
        m_pm = id == 1;
        refreshPreview();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
    connect(confirm, &QPushButton::clicked, this, [this] { acceptDialog(); });

    // The starting selection was made before the handlers were connected, so the first preview has
    // to be written here.
    refreshPreview();
}

QString ShiftTimePickerDialog::selected24() const
{
    return ShiftTimeMath::to24From12(m_hour12, m_minute, m_pm);
}

void ShiftTimePickerDialog::refreshPreview()
{
    // Goes through selected24 instead of formatting the three fields directly, so the preview
    // shows the very time that would be returned.
    m_preview->setText(ShiftTimeFormat::to12Arabic(selected24(), posL10n()));
}

PosOverlay *ShiftTimePickerDialog::openOver(QWidget *context)
{
    PosOverlay *overlay = openFramed(context, m_title, QString(), QString(), shiftPickerContentWidth);
    // Named after openFramed, which is the call that sets up the frame.
    frame()->setObjectName(QStringLiteral("shiftTimeFrame"));
    return overlay;
}

// The strings are taken by value, so the coroutine keeps its own copies while it is suspended.
// Without a parent there is nothing to open over, and the answer is none.
QCoro::Task<std::optional<QString>> ShiftTimePickerDialog::pick24(QWidget *parent, QString current24, QString title)
{
    if (!parent)
        co_return std::nullopt;
    auto *dialog = new ShiftTimePickerDialog(current24, title);
    PosOverlay *overlay = dialog->openOver(parent);
    // The dialog can be destroyed during the wait. The guarded pointer then turns null, and the
    // reader gives no time instead of touching a deleted dialog.
    QPointer<ShiftTimePickerDialog> alive = dialog;
    // Named first: GCC 12 destroys a temporary of an awaited call's arguments twice.
    std::function<std::optional<QString>()> read = [alive] {
        return alive ? std::optional<QString>(alive->selected24()) : std::nullopt;
    };
    std::optional<QString> picked = co_await PosOverlay::result<QString>(overlay, std::move(read));
    co_return picked;
}

#include "moc_shift_time_picker_dialog.cpp"
