#pragma once

#include "domain/view_models/print_config_document_view.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

class PosLabelledSlider;
class PosPaperChips;

// The print layout of the general sales report: paper, font size, line spacing and the four
// margins. It keeps no state of its own: it shows the value it is given and hands every change,
// as a whole new value, to its owner, who stores it and gives it back.
class PosGeneralReportLayoutCard : public QFrame
{
    Q_OBJECT

public:
    PosGeneralReportLayoutCard(GeneralReportLayoutView layout, std::function<void(GeneralReportLayoutView)> onChanged,
                               QWidget *parent = nullptr);

    // A new value from the owner.
    void setLayout(const GeneralReportLayoutView &layout);
    const GeneralReportLayoutView &layoutValue() const { return m_layout; }

    PosPaperChips *paperChips() const { return m_paper; }
    // "fontSizePt", "lineSpacing", "marginTop", "marginBottom", "marginLeft" or "marginRight".
    PosLabelledSlider *slider(const QString &field) const;

private:
    void build();
    void show_();
    void patch(const GeneralReportLayoutView &layout);

    GeneralReportLayoutView m_layout;
    std::function<void(GeneralReportLayoutView)> m_onChanged;
    QWidget *m_body = nullptr;
    PosPaperChips *m_paper = nullptr;
    QList<std::pair<QString, PosLabelledSlider *>> m_sliders;
};
