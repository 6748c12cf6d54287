#pragma once

#include "domain/value_objects/pos_receipt_layout.h"
#include "screens/settings/pos_receipt_layout_rules.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class PosFlagTile;
class PosLabelledSlider;
class PosPaperChips;
class PosRadioTile;
class PosSegmentChoice;

// The receipt layout's controls: the paper card (paper, font, spacing, density, alignment,
// margins), the print-method card and the display card (the show-flags and the logo size). It
// shows the layout it is given and reports each edit; it changes no layout itself.
class PosReceiptLayoutEditor : public QWidget
{
    Q_OBJECT

public:
    // Market mode words some captions for a counter shop and hides the flags it has no use for.
    explicit PosReceiptLayoutEditor(bool marketPos, QWidget *parent = nullptr);

    void showLayout(const PosReceiptLayout &layout);

    PosPaperChips *paperChips() const { return m_paperChips; }
    QWidget *paperWrap() const { return m_paperWrap; }
    PosLabelledSlider *slider(const QString &field) const;
    PosSegmentChoice *densityChoice() const { return m_density; }
    PosSegmentChoice *alignChoice() const { return m_align; }
    PosRadioTile *methodTile(const QString &method) const;
    // None when the flag is not shown.
    PosFlagTile *flagTile(const QString &field) const;
    QWidget *flagGrid() const { return m_receiptFlags; }

signals:
    // A control changed these fields of the shown layout.
    void edited(const PosReceiptLayout::Changes &changes);
    void flagToggled(const QString &field, bool on);

private:
    QString trMarket(const QString &key) const;
    QWidget *buildPaperCard();
    QWidget *buildMethodCard();
    QWidget *buildDisplayCard();
    QWidget *buildFlagGrid(const QList<PosReceiptLayoutFlag> &flags);
    PosLabelledSlider *addSlider(const QString &field, const QString &label, const QString &hint, int min, int max,
                                 const QString &unit, std::function<PosReceiptLayout::Changes(double)> change,
                                 QWidget *parent = nullptr);

    const bool m_marketPos;
    PosPaperChips *m_paperChips = nullptr;
    QWidget *m_paperWrap = nullptr;
    QList<std::pair<QString, PosLabelledSlider *>> m_sliders;
    PosSegmentChoice *m_density = nullptr;
    PosSegmentChoice *m_align = nullptr;
    PosRadioTile *m_dialogTile = nullptr;
    PosRadioTile *m_directTile = nullptr;
    QList<std::pair<QString, PosFlagTile *>> m_flags;
    QWidget *m_receiptFlags = nullptr;
    QWidget *m_logoSize = nullptr;
};
