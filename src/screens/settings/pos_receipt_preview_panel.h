#pragma once

#include "domain/mappers/receipt_layout_mapper.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "screens/settings/pos_receipt_preview_pane.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class PosChoiceChip;
class PosReceiptPreviewBox;
class QLabel;

// What the receipt preview shows.
struct PosReceiptPreviewState
{
    QString lang;
    int revision = 0;
    PosReceiptLayout layout;
    // The sample with the edited layout laid in; none without a sample.
    std::optional<ReceiptSampleView> view;
    bool sideBySide = false;
    bool fontsReady = false;
    std::optional<QString> fontError;
};

// The receipt preview's content: the language chips, the paper pill and the grey box with the
// rendered page, the font error or the loading note. A new pane is made only when the revision,
// the paper or the page's size changes.
class PosReceiptPreviewPanel : public QWidget
{
    Q_OBJECT

public:
    explicit PosReceiptPreviewPanel(PosReceiptPreviewPane::Renderer renderer, QWidget *parent = nullptr);

    void showState(const PosReceiptPreviewState &state);

    PosChoiceChip *languageChip(const QString &code) const;
    PosReceiptPreviewBox *previewBox() const { return m_previewBox; }
    PosReceiptPreviewPane *pane() const { return m_pane; }
    QLabel *fontErrorLabel() const { return m_fontErrorLabel; }
    // The pane's identity: revision, paper, W and H joined by "-".
    const QString &paneKey() const { return m_paneKey; }

signals:
    void languageChosen(const QString &code);
    // The width the page may take changed: the state is to be shown again.
    void availableWidthChanged();

private:
    void retirePane();

    PosReceiptPreviewPane::Renderer m_renderer;
    QLabel *m_paperPill = nullptr;
    QList<std::pair<QString, PosChoiceChip *>> m_langChips;
    PosReceiptPreviewBox *m_previewBox = nullptr;
    QLabel *m_fontErrorLabel = nullptr;
    QWidget *m_previewLoading = nullptr;
    QPointer<PosReceiptPreviewPane> m_pane;
    QString m_paneKey;
};
