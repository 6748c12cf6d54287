#pragma once

#include "core/json.h"
#include "domain/mappers/receipt_layout_mapper.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "screens/settings/pos_receipt_layout_editor.h"
#include "screens/settings/pos_receipt_layout_summary.h"
#include "screens/settings/pos_receipt_preview_box.h"
#include "screens/settings/pos_receipt_preview_pane.h"
#include "screens/settings/pos_receipt_preview_panel.h"
#include "services/permissions/pos_permissions.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class PosChoiceChip;
class PosFlagTile;
class PosLabelledSlider;
class PosPaperChips;
class PosRadioTile;
class PosRepositories;
class PosSegmentChoice;
class PosStyledButton;
class PosProgressRing;
class PosTwoPaneLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The customer-receipt layout editor of the settings screen: paper, font, spacing, margins, the
// fields shown and the print method, with a live preview of the server's sample receipt in a
// chosen language, a test print and the save to the restaurant's settings. Its state lives for
// one showing: shown again, it starts over.
class PosReceiptLayoutSection : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        // How the test print prints a payload (the receipt printer when empty).
        std::function<QCoro::Task<void>(Json)> printReceipt;
        // How the preview renders (the receipt builder and the PDF rasteriser when empty).
        PosReceiptPreviewPane::Renderer renderer;
    };

    static inline const QStringList previewLanguages{QStringLiteral("ar"), QStringLiteral("ku"), QStringLiteral("fa"),
                                                     QStringLiteral("en"), QStringLiteral("tr")};

    PosReceiptLayoutSection(std::shared_ptr<const PosRepositories> repositories, PosPermissions permissions,
                            QWidget *parent = nullptr, Options options = {});
    ~PosReceiptLayoutSection() override;

    // Market mode (a counter shop): four flags forced off and the date on.
    void setMarketPos(bool marketPos);
    bool marketPos() const { return m_marketPos; }

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool fontsReady() const { return m_fontsReady; }
    const std::optional<QString> &fontError() const { return m_fontError; }
    const std::optional<QString> &error() const { return m_error; }
    const PosReceiptLayout &layout() const { return m_layout; }
    const std::optional<ReceiptSampleView> &sample() const { return m_sample; }
    const QString &previewLang() const { return m_previewLang; }
    int previewRevision() const { return m_previewRevision; }
    // A settings read has succeeded in this showing: only then may a save run.
    bool settingsRead() const { return m_settingsRead; }

    // The fourteen show-flags that are on (bold header not counted).
    int visibleFieldCount() const;
    QString summaryDetail() const;
    // The sample with the edited layout laid in; none without a sample.
    std::optional<ReceiptSampleView> previewView() const;
    PosReceiptLayout forMarket(const PosReceiptLayout &layout) const;
    static QString paperLabel(int paperMm);
    // The paper's preview width limited to the available width, then held to 120 … 560.
    static int pageWidthFor(int paperMm, int availableWidth);
    // The preview panel's height: 480 side by side, else 520 for A4 and 340 for a roll.
    static int previewHeightFor(bool sideBySide, int paperMm);

    // The actions, as the controls run them.
    QCoro::Task<void> load();
    QCoro::Task<void> onPreviewLang(QString code);
    void patchLayout(const PosReceiptLayout &layout);
    QCoro::Task<void> save();
    QCoro::Task<void> testPrint();

    // What the section shows (for tests and screenshots).
    QWidget *busyIndicator() const;
    QWidget *content() const;
    PosStyledButton *saveButton() const { return m_save; }
    PosStyledButton *testPrintButton() const { return m_testPrint; }
    PosPaperChips *paperChips() const { return m_editor->paperChips(); }
    PosLabelledSlider *slider(const QString &field) const { return m_editor->slider(field); }
    PosSegmentChoice *densityChoice() const { return m_editor->densityChoice(); }
    PosSegmentChoice *alignChoice() const { return m_editor->alignChoice(); }
    PosRadioTile *methodTile(const QString &method) const { return m_editor->methodTile(method); }
    // The switch tile of a flag ("showDate", "boldHeader" …); none when not shown.
    PosFlagTile *flagTile(const QString &field) const { return m_editor->flagTile(field); }
    PosChoiceChip *languageChip(const QString &code) const { return m_preview->languageChip(code); }
    QWidget *previewPanel() const { return m_previewPanel; }
    PosReceiptPreviewBox *previewBox() const { return m_preview->previewBox(); }
    PosReceiptPreviewPane *previewPane() const { return m_preview->pane(); }
    QLabel *previewFontError() const { return m_preview->fontErrorLabel(); }
    QWidget *flagGrid() const { return m_editor->flagGrid(); }
    QWidget *paperWrap() const { return m_editor->paperWrap(); }
    QString summaryValue() const;
    QWidget *liveDataBanner() const { return m_liveBanner; }
    QWidget *errorBanner() const { return m_errorBanner; }
    QList<QWidget *> metricValues() const;
    // The preview pane's identity: revision, paper, W and H joined by "-".
    QString paneKey() const { return m_preview->paneKey(); }

signals:
    // After every change of the section's state.
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    void warmFonts();
    QCoro::Task<void> warmFontsTask();
    QCoro::Task<void> loadSample(QString code, PosReceiptLayout layout);
    QString tr_(const QString &key) const;
    QString trMarket(const QString &key) const;

    void build();
    QWidget *buildPreviewPanel();
    void toggleFlag(const QString &field, bool on);
    void refresh();
    void refreshHeader();
    void refreshPreview();
    void notify();

    std::shared_ptr<const PosRepositories> m_repos;
    const PosPermissions m_perms;
    Options m_options;
    bool m_marketPos = false;

    // One showing's state; every awaited step checks that its showing is still the current one.
    quint64 m_showing = 0;
    bool m_started = false;
    bool m_loading = true;
    bool m_saving = false;
    bool m_fontsReady = false;
    std::optional<QString> m_fontError;
    std::optional<QString> m_error;
    PosReceiptLayout m_layout;
    std::optional<ReceiptSampleView> m_sample;
    QString m_previewLang;
    int m_previewRevision = 0;
    bool m_settingsRead = false;

    // Widgets.
    QStackedWidget *m_pages = nullptr;
    QWidget *m_busyPage = nullptr;
    QWidget *m_contentPage = nullptr;
    QWidget *m_content = nullptr;
    PosReceiptLayoutSummary *m_header = nullptr;
    QWidget *m_liveBanner = nullptr;
    QWidget *m_errorBanner = nullptr;
    QLabel *m_errorText = nullptr;
    PosTwoPaneLayout *m_split = nullptr;
    PosReceiptLayoutEditor *m_editor = nullptr;
    PosReceiptPreviewPanel *m_preview = nullptr;
    QWidget *m_previewPanel = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_footer = nullptr;
    QHBoxLayout *m_footerRow = nullptr;
    PosStyledButton *m_save = nullptr;
    PosProgressRing *m_saveRing = nullptr;
    PosStyledButton *m_testPrint = nullptr;
};
