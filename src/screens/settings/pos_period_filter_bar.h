#pragma once

#include "domain/entities/pos_register_info.h"

#include <QDate>
#include <QFrame>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class PosDateInputField;
class PosElidedLabel;
class PosFlowLayout;
class PosProgressRing;
class PosStyledButton;
class QAbstractButton;
class QBoxLayout;
class QLabel;
class QPushButton;

// What the period filter shows and where each choice goes; the bar keeps nothing of its own.
struct PosPeriodFilterInputs
{
    bool shiftMode = true;
    bool loading = false;
    QDate rangeFrom;
    QDate rangeTo;
    QString periodLabel;
    std::function<void()> onShiftMode;
    std::function<void()> onRangeMode;
    std::function<void(QDate)> onRangeFromChanged;
    std::function<void(QDate)> onRangeToChanged;
    std::function<void()> onToday;
    std::function<void()> onShow;
    bool showRegisterFilter = false;
    QList<PosRegisterInfo> registers;
    // None: all registers together.
    std::optional<qint64> selectedRegisterId;
    bool allowAllRegisters = true;
    bool registerFilterLocked = false;
    std::function<void(std::optional<qint64>)> onRegisterChanged;
};

// The filter panel of the report sections: the register the report covers, today's shift or a
// date range, the range's days with Today and Show, and the period of the report shown. Stacked
// below 760 logical pixels of its own width, side by side from there. New inputs are applied in
// place: the date fields live as long as the bar, so a day being typed survives every redraw.
class PosPeriodFilterBar : public QFrame
{
    Q_OBJECT

public:
    static constexpr int wideFrom = 760;
    static constexpr double chipLabelMaxWidth = 160;

    // `today` is the date fields' clock (the local calendar day when not given).
    explicit PosPeriodFilterBar(const PosPeriodFilterInputs &inputs, QWidget *parent = nullptr,
                                std::function<QDate()> today = {});

    void setInputs(const PosPeriodFilterInputs &inputs);
    const PosPeriodFilterInputs &inputs() const { return m_inputs; }
    bool isNarrow() const { return m_narrow; }

    // For tests and screenshots.
    QWidget *registerArea() const { return m_registerArea; }
    QFrame *lockedCard() const { return m_lockedCard; }
    QLabel *lockedName() const { return m_lockedName; }
    // The chips in their order: all registers first when offered.
    QList<PosStyledButton *> registerChips() const { return m_chips; }
    QAbstractButton *shiftOption() const { return m_shiftOption; }
    QAbstractButton *rangeOption() const { return m_rangeOption; }
    QWidget *rangeArea() const { return m_rangeArea; }
    PosDateInputField *fromField() const { return m_from; }
    PosDateInputField *toField() const { return m_to; }
    QPushButton *todayButton() const { return m_today; }
    PosStyledButton *showButton() const { return m_show; }
    PosProgressRing *showRing() const { return m_showRing; }
    QFrame *periodBox() const { return m_periodBox; }
    QLabel *periodLabelView() const { return m_periodLabel; }

    // Whether a chip is drawn as chosen.
    static bool isChipSelected(const PosStyledButton *chip);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply();
    void applyRegisters();
    void rebuildChips();
    void applyNarrow();
    void alignButtons();
    void placeShowRing();

    PosPeriodFilterInputs m_inputs;
    bool m_narrow = true;
    QString m_chipsSignature;

    QBoxLayout *m_column;
    QWidget *m_registerArea;
    QFrame *m_lockedCard;
    QLabel *m_lockedCaption;
    QLabel *m_lockedName;
    QWidget *m_chipsArea;
    QLabel *m_chipsHeading;
    QWidget *m_chipsHolder;
    PosFlowLayout *m_chipsFlow;
    QList<PosStyledButton *> m_chips;
    QBoxLayout *m_modes;
    QAbstractButton *m_shiftOption;
    QAbstractButton *m_rangeOption;
    QWidget *m_rangeArea;
    QBoxLayout *m_rangeBox;
    QBoxLayout *m_fieldsBox;
    QBoxLayout *m_buttonsBox;
    PosDateInputField *m_from;
    PosDateInputField *m_to;
    QPushButton *m_today;
    PosStyledButton *m_show;
    PosProgressRing *m_showRing;
    QWidget *m_periodArea;
    QFrame *m_periodBox;
    QLabel *m_periodLabel;
};
