#pragma once

#include "domain/view_models/pos_report_views.h"

#include <QFrame>
#include <QList>
#include <QString>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class ShiftSummaryPainted;

// The shift summary's list: column heads, then the rows of the chosen area and sub-tab (a badge
// with the label, the details, the time when settled, the tags and the amount), or the area's empty
// view. Drawn from the state given.
class ShiftSummaryRowsPanel : public QFrame
{
    Q_OBJECT

public:
    struct State
    {
        QList<ShiftTableRowView> rows;
        bool deliveryArea = false;
        bool settledTab = true;
        QString currencySymbol;
    };

    explicit ShiftSummaryRowsPanel(QWidget *parent = nullptr);

    void showState(const State &state);
    // Back to the first row, after the layout has settled.
    void scrollToStartLater();

    QWidget *emptyView() const { return m_empty; }
    QLabel *emptyLabel() const { return m_emptyLabel; }
    QScrollArea *rowsArea() const { return m_rowsArea; }
    const QList<QWidget *> &rowWidgets() const { return m_rowWidgets; }

private:
    QString rowDetails(const ShiftTableRowView &row) const;
    void rebuildRows();

    State m_state;
    QLabel *m_headFirst;
    QLabel *m_headDetails;
    QLabel *m_headAmount;
    QLabel *m_headRecent;
    QWidget *m_empty;
    QLabel *m_emptyLabel;
    ShiftSummaryPainted *m_emptyIcon;
    QScrollArea *m_rowsArea;
    QVBoxLayout *m_rowsColumn;
    QList<QWidget *> m_rowWidgets;
};
