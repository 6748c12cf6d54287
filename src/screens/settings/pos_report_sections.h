#pragma once

#include "screens/settings/pos_settings_sections.h"
#include "theme/pos_color_role.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class PosAppErrorState;
class PosMetricsRow;
class PosPeriodFilterBar;
class PosStyledButton;
class ReportFoldCard;
class ReportHeadline;
class QScrollArea;
class QVBoxLayout;

// What the debts, station-sales and kitchen-voids sections share, top to bottom: the period
// filter, the headline card, a row of two figures and the section's own content. They hold no
// state: new inputs update the same widgets; the list below is built again only when it changes.
class PosReportListSection : public QWidget
{
    Q_OBJECT

public:
    PosPeriodFilterBar *filterBar() const { return m_filter; }
    ReportHeadline *headline() const { return m_headline; }
    PosMetricsRow *metrics() const { return m_metrics; }
    QScrollArea *scrollPage() const { return m_scroll; }
    // The empty panel while the list is empty; none otherwise.
    QWidget *emptyPanel() const { return m_empty; }
    // The list's cards in order.
    QList<QWidget *> cards() const { return m_cards; }
    // The error shown in place of the figures and the list; none while the answer reads.
    PosAppErrorState *unreadablePanel() const { return m_unreadable; }

protected:
    explicit PosReportListSection(PosColorRole headlineAccent, QWidget *parent = nullptr);

    struct Figure
    {
        QString label;
        QString value;
        QColor colour;
    };
    void showHead(const PosPeriodFilterInputs &filter, const QString &caption, const QString &value, const QString &note,
                  const QList<Figure> &figures);
    // A print button between the figures and the list.
    PosStyledButton *addPrintButton(const QString &name);
    // Builds the list again when its signature changed: the empty panel, or one card per entry.
    void showList(const QString &signature, const QString &emptyGlyph, const QString &emptyText,
                  const std::function<QList<QWidget *>()> &makeCards);
    // Last of every update: when the answer did not read, the error with a retry (the filter's
    // own load) stands in place of the headline, the figures, the print button and the list.
    void showUnreadable(bool unreadable, const PosPeriodFilterInputs &filter);

private:
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    PosPeriodFilterBar *m_filter;
    ReportHeadline *m_headline;
    PosMetricsRow *m_metrics = nullptr;
    QString m_metricsSignature;
    QWidget *m_printHolder = nullptr;
    QVBoxLayout *m_list;
    QString m_listSignature;
    QWidget *m_empty = nullptr;
    QList<QWidget *> m_cards;
    PosAppErrorState *m_unreadable = nullptr;
};

// Orders settled on debt accounts, by account.
class PosDebtsSection : public PosReportListSection
{
    Q_OBJECT

public:
    explicit PosDebtsSection(QWidget *parent = nullptr);
    void setInputs(const PosDebtsSectionInputs &inputs);
    const PosDebtsSectionInputs &inputs() const { return m_inputs; }

private:
    PosDebtsSectionInputs m_inputs;
};

// The items sold, by print station, with the whole report's and each station's print.
class PosStationSalesSection : public PosReportListSection
{
    Q_OBJECT

public:
    // A station with this many items or fewer starts open.
    static constexpr int openUpTo = 8;

    explicit PosStationSalesSection(QWidget *parent = nullptr);
    void setInputs(const PosStationSalesSectionInputs &inputs);
    const PosStationSalesSectionInputs &inputs() const { return m_inputs; }
    PosStyledButton *printButton() const { return m_print; }
    // The print button of each station card, in order.
    QList<QWidget *> stationPrintButtons() const;

private:
    void applyEnabled();

    PosStationSalesSectionInputs m_inputs;
    PosStyledButton *m_print;
};

// The lines voided after the kitchen had them, with their print.
class PosKitchenVoidsSection : public PosReportListSection
{
    Q_OBJECT

public:
    explicit PosKitchenVoidsSection(QWidget *parent = nullptr);
    void setInputs(const PosKitchenVoidsSectionInputs &inputs);
    const PosKitchenVoidsSectionInputs &inputs() const { return m_inputs; }
    PosStyledButton *printButton() const { return m_print; }

private:
    PosKitchenVoidsSectionInputs m_inputs;
    PosStyledButton *m_print;
};
