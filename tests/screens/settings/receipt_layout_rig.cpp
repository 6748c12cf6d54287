#include "receipt_layout_rig.h"

#include "core/pos_api_client.h"
#include "widgets/widget_test_env.h"

#include <QTest>
#include <QVBoxLayout>

Json ReceiptLayoutRig::restaurantLayout()
{
    return Json{{"paper_mm", 58},           {"font_scale", "large"},        {"font_size_pt", 17},
                {"line_spacing", 6},        {"density", "compact"},         {"align", "start"},
                {"print_method", "direct"}, {"margin_top", 3},              {"margin_bottom", 5},
                {"margin_left", 2},         {"margin_right", 4},            {"show_restaurant_name", true},
                {"show_logo", false},       {"logo_size_pt", 60},           {"show_phone", true},
                {"show_date", false},       {"show_cashier", false},        {"show_table", true},
                {"show_service_type", true}, {"show_item_prices", true},    {"show_item_notes", true},
                {"show_tax_breakdown", false}, {"show_dual_currency", false}, {"show_paid_amounts", true},
                {"show_order_notes", true}, {"show_thanks", false},         {"bold_header", false}};
}

void ReceiptLayoutRig::setServerLayout(const Json &layout)
{
    // The layout is written under "pos_receipt_layout", while serverLayout() reads it back as
    // "receipt_layout".
    rig.f.restaurant.updateSettings(Json{{"pos_receipt_layout", layout}});
}

Json ReceiptLayoutRig::serverLayout()
{
    return rig.f.restaurant.settings()["receipt_layout"];
}

PosReceiptLayoutSection *ReceiptLayoutRig::open(QSize size, bool market, const PosPermissions &perms,
                                                 PosReceiptLayoutSection::Options options, bool waitForLoad)
{
    rig.window = posTestWindow(size.width(), size.height());
    auto *column = new QVBoxLayout(rig.window.get());
    column->setContentsMargins(0, 0, 0, 0);
    section = new PosReceiptLayoutSection(rig.bundle, perms, nullptr, std::move(options));
    section->setMarketPos(market);
    // The section is made without a parent; adding it to the window's layout hands it to the
    // window, which then deletes it.
    column->addWidget(section);
    section->show();
    // A timeout only warns, so the caller can get a section that is still loading. The QPointer is
    // tested on each poll because the section may be deleted while events run.
    if (waitForLoad && !QTest::qWaitFor([this] { return section && !section->loading(); }))
        qWarning("ReceiptLayoutRig: the first load did not end");
    return section;
}

bool ReceiptLayoutRig::waitIdle()
{
    return QTest::qWaitFor([this] { return section && !section->loading() && !section->saving(); });
}

bool ReceiptLayoutRig::waitPreview()
{
    return QTest::qWaitFor([this] {
        if (!section)
            return false;
        PosReceiptPreviewPane *pane = section->previewPane();
        // A preview counts as ready once rendering has stopped with either an error or at least
        // one page, so a test that needs pages must still check for them. Rendering gets 20
        // seconds instead of the usual 5.
        return pane && !pane->rendering() && (pane->renderError() || !pane->pageViews().isEmpty());
    }, 20000);
}

int ReceiptLayoutRig::sampleGets() const
{
    return int(rig.requestsTo(QStringLiteral("GET"), samplePath).size());
}

int ReceiptLayoutRig::settingsPatches() const
{
    return int(rig.requestsTo(QStringLiteral("PATCH"), SettingsScreenRig::settingsPath).size());
}

Json ReceiptLayoutRig::lastPatch() const
{
    const QList<standin::Request> patches = rig.requestsTo(QStringLiteral("PATCH"), SettingsScreenRig::settingsPath);
    return patches.isEmpty() ? Json() : patches.last().json();
}
