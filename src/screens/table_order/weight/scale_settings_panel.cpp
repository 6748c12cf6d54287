/*
 * Shows a progress ring or a settings form, and turns what the user does in the form into signals.
 * A change to the switch or a list emits a modified copy of m_settings; the panel's own copy stays
 * as it was until the owner answers with setState. That call replaces the copy and redraws the
 * controls with their signals blocked, which keeps the round trip from looping. Save and cancel
 * are passed on as plain requests, with no settings attached.
 */
#include "screens/table_order/weight/scale_settings_panel.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A switch that a tap anywhere on its row toggles, not only on its box and caption.
class ScaleSwitchRow : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace

ScaleSettingsPanel::ScaleSettingsPanel(const QStringList &ports, QWidget *parent)
    : QWidget(parent)
{
    const PosL10n &l10n = posL10n();
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(PosPadding::bandVertical);
    root->setSpacing(PosSpace::none);

    m_ring = new PosProgressRing(22, posRoleColor(PosColorRole::accent), 2.5, this);
    m_ring->setObjectName(QStringLiteral("scaleSettingsLoading"));
    root->addWidget(m_ring, 0, Qt::AlignHCenter);

    // The ring and the form share the root layout, and setState shows one of them at a time.
    m_form = new QWidget(this);
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(PosPadding::none);
    form->setSpacing(PosSpace::small);
    auto *heading = PosKit::label(l10n.t(QStringLiteral("order.scaleSettings")), PosRoles::panelTitle, m_form);
    heading->setObjectName(QStringLiteral("scaleSettingsHeading"));
    form->addWidget(heading);

    m_simulate = new ScaleSwitchRow(l10n.t(QStringLiteral("order.scaleSimulateMode")), m_form);
    m_simulate->setObjectName(QStringLiteral("scaleSimulate"));
    form->addWidget(m_simulate);
    m_simulateHint = PosKit::label(l10n.t(QStringLiteral("order.scaleSimulateHint")), PosRoles::fieldHelper, m_form);
    m_simulateHint->setWordWrap(true);
    form->addWidget(m_simulateHint);

    // Port and protocol sit in one container, so simulating hides their captions, lists and
    // spacing together.
    m_hardware = new QWidget(m_form);
    auto *hardware = new QVBoxLayout(m_hardware);
    hardware->setContentsMargins(PosPadding::gapAbove);
    hardware->setSpacing(PosSpace::tight);
    m_ports = new QComboBox(m_hardware);
    m_ports->setObjectName(QStringLiteral("scalePort"));
    m_ports->addItems(ports);
    m_protocols = new QComboBox(m_hardware);
    m_protocols->setObjectName(QStringLiteral("scaleProtocol"));
    // The order matters: setState selects by index, 0 for this entry and 1 for the next. The
    // attached enum value is what a selection sends out. Simulating has no entry, since the switch
    // stands for it.
    m_protocols->addItem(l10n.t(QStringLiteral("order.scaleProtocolAscii")), int(PosScaleProtocol::asciiContinuous));
    m_protocols->addItem(l10n.t(QStringLiteral("order.scaleProtocolStx")), int(PosScaleProtocol::stxEtx));
    for (QComboBox *box : {m_ports, m_protocols})
        box->setMinimumHeight(PosTap::minimum);
    auto *portLabel = PosKit::label(PosKit::withoutShortcut(l10n.t(QStringLiteral("order.scalePort"))), PosRoles::fieldLabel, m_hardware);
    // With a buddy set, a QLabel takes an ampersand in its text as a shortcut marker, which is why
    // the caption passes through withoutShortcut first.
    portLabel->setBuddy(m_ports);
    auto *protocolLabel = PosKit::label(PosKit::withoutShortcut(l10n.t(QStringLiteral("order.scaleProtocol"))), PosRoles::fieldLabel, m_hardware);
    protocolLabel->setBuddy(m_protocols);
    hardware->addWidget(portLabel);
    hardware->addWidget(m_ports);
    hardware->addSpacing(PosSpace::snug);
    hardware->addWidget(protocolLabel);
    hardware->addWidget(m_protocols);
    form->addWidget(m_hardware);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(PosSpace::small);
    buttons->addStretch(1);
    m_cancel = new QPushButton(l10n.t(QStringLiteral("common.cancel")), m_form);
    m_cancel->setObjectName(QStringLiteral("scaleSettingsCancel"));
    setPosRole(m_cancel, PosRoles::textButton);
    m_save = new QPushButton(l10n.t(QStringLiteral("common.save")), m_form);
    m_save->setObjectName(QStringLiteral("scaleSettingsSave"));
    setPosRole(m_save, PosRoles::filledButton);
    for (QPushButton *b : {m_cancel, m_save}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(PosTap::minimum);
        buttons->addWidget(b);
    }
    form->addLayout(buttons);
    root->addWidget(m_form);

    // Mode and protocol change together. Switching off selects asciiContinuous, even if stxEtx was
    // in use before simulating.
    connect(m_simulate, &QCheckBox::toggled, this, [this](bool on) {
        emit changed(m_settings.copyWith(std::nullopt, on ? PosScaleProtocol::simulate : PosScaleProtocol::asciiContinuous, on));
    });
    // activated comes from the user's choice and not from setCurrentIndex, so redrawing the list
    // does not report a change.
    connect(m_ports, &QComboBox::activated, this, [this](int index) {
        emit changed(m_settings.copyWith(m_ports->itemText(index)));
    });
    connect(m_protocols, &QComboBox::activated, this, [this](int index) {
        emit changed(m_settings.copyWith(std::nullopt, PosScaleProtocol(m_protocols->itemData(index).toInt())));
    });
    connect(m_save, &QPushButton::clicked, this, &ScaleSettingsPanel::saveRequested);
    connect(m_cancel, &QPushButton::clicked, this, &ScaleSettingsPanel::cancelRequested);
    // Starts with the ring alone; the form appears once the owner reports loaded settings.
    setState(false, PosScaleSettings());
}

void ScaleSettingsPanel::setState(bool loaded, const PosScaleSettings &settings)
{
    m_loaded = loaded;
    // The base for the next change. If the port is picked and then the protocol, the second copy
    // holds the new port only because the owner sent the first one back here.
    m_settings = settings;
    PosKit::setShown(m_ring, !loaded);
    PosKit::setShown(m_form, loaded);
    // Without this, setChecked would emit toggled. Going from simulating to stored stxEtx settings
    // would then report asciiContinuous as if the user had chosen it. The blockers last until the
    // method returns.
    const QSignalBlocker blockSwitch(m_simulate);
    const QSignalBlocker blockPorts(m_ports);
    const QSignalBlocker blockProtocols(m_protocols);
    m_simulate->setChecked(settings.simulateWithoutHardware());
    PosKit::setShown(m_hardware, !settings.simulateWithoutHardware());
    // Index -1 leaves the box blank. findText also gives -1 for a stored port that is not in the
    // list; its name stays in m_settings and is kept until another port is picked.
    m_ports->setCurrentIndex(settings.portName().isEmpty() ? -1 : m_ports->findText(settings.portName()));
    // A working protocol of "simulate" shows as the continuous one.
    m_protocols->setCurrentIndex(settings.protocol() == PosScaleProtocol::stxEtx ? 1 : 0);
}

#include "moc_scale_settings_panel.cpp"
