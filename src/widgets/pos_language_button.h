#pragma once

#include <QCoroTask>
#include <QToolButton>

class PosLocaleController;

// The globe button that switches the interface language of the whole program: it opens the
// language picker and, when a language is chosen while the button is still shown, sets it on the
// nearest locale controller (the process-wide one when no page scope is above the button).
class PosLanguageButton : public QToolButton
{
    Q_OBJECT

public:
    explicit PosLanguageButton(QWidget *parent = nullptr);

    // Opens the picker and applies the choice; what a tap does.
    QCoro::Task<void> choose();

private:
    PosLocaleController &nearestController() const;
};
