#pragma once

#include "screens/settings/pos_receipt_layout_section.h"
#include "settings_screen_rig.h"

#include <QPointer>
#include <QSize>
#include <QString>

// The receipt layout section alone in a shown window, over the settings rig's real bundle and the
// seeded stand-in on loopback. The stand-in can be changed before the section opens.
struct ReceiptLayoutRig
{
    static inline const QString samplePath = QStringLiteral("/api/v1/pos/receipt/sample");

    SettingsScreenRig rig;
    QPointer<PosReceiptLayoutSection> section;

    // A layout unlike the client's defaults, so that falling back to them shows.
    static Json restaurantLayout();
    void setServerLayout(const Json &layout);
    Json serverLayout();

    // Opens the section and, when asked, waits until its first load has ended.
    PosReceiptLayoutSection *open(QSize size = QSize(1366, 768), bool market = false,
                                  const PosPermissions &perms = SettingsScreenRig::owner(),
                                  PosReceiptLayoutSection::Options options = {}, bool waitForLoad = true);
    // Waits until the section is loaded, not saving, and its preview shows pages (or no preview
    // can be shown).
    bool waitIdle();
    bool waitPreview();

    int sampleGets() const;
    int settingsPatches() const;
    Json lastPatch() const;
};
