#include "screens/settings/shift_time_picker_dialog.h"

#include "domain/services/shift_time_format.h"
#include "domain/services/shift_time_math.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_colors.h"
#include "theme/pos_text_scaler.h"
#include "theme/pos_theme.h"
#include "theme/pos_typography.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget *shiftPickerLabelledBox(const QString &label, QComboBox *box, QWidget *parent)
{
    auto *field = new QWidget(parent);
    auto *layout = new QVBoxLayout(field);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *caption = PosKit::label(label, PosRoles::fieldLabel, field);
    caption->setBuddy(box);
    box->setParent(field);
    layout->addWidget(caption);
    layout->addWidget(box);
    return field;
}

} // namespace

ShiftTimePickerDialog::ShiftTimePickerDialog(const QString &current24, const QString &title, QWidget *parent)
    : QFrame(parent)
{
    const PosL10n &l10n = posL10n();
    const double scale = PosTextScaler::current();
    const QTime start = ShiftTimeFormat::from24(current24);
    m_hour12 = start.hour() % 12 == 0 ? 12 : start.hour() % 12;
    m_minute = start.minute();
    m_pm = start.hour() > 11;

    setPosRole(this, PosRoles::dialogFrame);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(22, 18, 22, 16);
    root->setSpacing(14);

    auto *titleLabel = PosKit::label(title, PosRoles::dialogTitleDesktop, this);
    titleLabel->setObjectName(QStringLiteral("title"));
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
    m_hourBox->setCurrentIndex(m_hour12 - 1);
    m_minuteBox = new QComboBox;
    m_minuteBox->setObjectName(QStringLiteral("minute"));
    for (int m = 0; m < 60; ++m)
        m_minuteBox->addItem(ShiftTimeMath::twoDigits(m), m);
    m_minuteBox->setCurrentIndex(m_minute);
    // Large enough for a finger, like every control of the kit.
    for (QComboBox *box : {m_hourBox, m_minuteBox})
        box->setMinimumHeight(44);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(shiftPickerLabelledBox(l10n.t(QStringLiteral("time.hour")), m_hourBox, content), 1);
    row->addWidget(shiftPickerLabelledBox(l10n.t(QStringLiteral("time.minute")), m_minuteBox, content), 1);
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
        segment->setAutoDefault(false);
        segment->setMinimumHeight(44);
        segments->addWidget(segment, 1);
    }
    m_period->addButton(amButton, 0);
    m_period->addButton(pmButton, 1);
    (m_pm ? pmButton : amButton)->setChecked(true);
    column->addLayout(segments);
    column->addSpacing(12);

    m_preview = PosKit::label(QString(), nullptr, content);
    m_preview->setObjectName(QStringLiteral("preview"));
    PosKit::setAlignment(m_preview, Qt::AlignCenter);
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
    setPosRole(cancel, PosRoles::textButton);
    auto *confirm = new QPushButton(l10n.t(QStringLiteral("common.confirm")), this);
    confirm->setObjectName(QStringLiteral("confirm"));
    setPosRole(confirm, PosRoles::filledButton);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    root->addLayout(actions);

    connect(m_hourBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_hour12 = m_hourBox->itemData(index).toInt();
        refreshPreview();
    });
    connect(m_minuteBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_minute = m_minuteBox->itemData(index).toInt();
        refreshPreview();
    });
    connect(m_period, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked)
            return;
        m_pm = id == 1;
        refreshPreview();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (PosOverlay *overlay = PosOverlay::of(this))
            overlay->cancel();
    });
    connect(confirm, &QPushButton::clicked, this, [this] {
        if (PosOverlay *overlay = PosOverlay::of(this))
            overlay->accept();
    });

    refreshPreview();
}

QString ShiftTimePickerDialog::selected24() const
{
    return ShiftTimeMath::to24From12(m_hour12, m_minute, m_pm);
}

void ShiftTimePickerDialog::refreshPreview()
{
    m_preview->setText(ShiftTimeFormat::to12Arabic(selected24(), posL10n()));
}

QCoro::Task<std::optional<QString>> ShiftTimePickerDialog::pick24(QWidget *parent, QString current24, QString title)
{
    auto *dialog = new ShiftTimePickerDialog(current24, title);
    PosOverlay *overlay = PosOverlay::open(parent, dialog);
    // Named first: GCC 12 destroys a temporary of an awaited call's arguments twice.
    std::function<std::optional<QString>()> read = [dialog] { return std::optional<QString>(dialog->selected24()); };
    std::optional<QString> picked = co_await PosOverlay::result<QString>(overlay, std::move(read));
    co_return picked;
}
