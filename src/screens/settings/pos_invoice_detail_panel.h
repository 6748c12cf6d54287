#pragma once

#include "domain/view_models/pos_report_views.h"

#include <QString>
#include <QWidget>

#include <optional>

// The detail area of the open invoice row: a progress ring while its detail loads, the failure in
// red, or the detail card (chips, note, items, totals). It clips its content, so that it can be
// shown at any height while it grows or shrinks.
class PosInvoiceDetailPanel : public QWidget
{
    Q_OBJECT

public:
    enum class State { empty, loading, failed, detail };

    explicit PosInvoiceDetailPanel(QWidget *parent = nullptr);

    struct Content
    {
        State state = State::empty;
        QString errorText;
        std::optional<ReportInvoiceDetailView> detail;
        bool isHospitality = false;
        bool isDebt = false;
        QString baseCurrencyName;
    };
    void setContent(const Content &content);
    State state() const { return m_state; }
    // The height of the whole content at the given width.
    int contentHeight(int width) const;
    QWidget *content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    State m_state = State::empty;
    QWidget *m_content = nullptr;
};
