#pragma once

#include "screens/pos_shell_tab.h"

#include <QWidget>

class QLabel;

// Stands for a tab page that is not part of the program yet: it takes exactly the inputs the
// shell hands that tab, shows the tab's name under the page header, and keeps the table it was
// told to open until the shell clears it.
class PosShellTabPlaceholder : public QWidget, public PosShellTabPage
{
    Q_OBJECT

public:
    PosShellTabPlaceholder(PosShellTab tab, PosShellTabInputs inputs, QWidget *parent = nullptr);

    // The shell's default factory: a placeholder for every tab.
    static std::unique_ptr<PosShellTabPage> create(PosShellTab tab, PosShellTabInputs inputs);

    QWidget *widget() override { return this; }
    void setTableToOpen(std::optional<qint64> tableId) override;

    PosShellTab tab() const { return m_tab; }
    const PosShellTabInputs &inputs() const { return m_inputs; }
    const std::optional<qint64> &tableToOpen() const { return m_inputs.tableToOpen; }
    // Times the page came to the front again after it was hidden (when a real tab refreshes).
    int timesShownAgain() const { return m_shownAgain; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void retranslate();

    const PosShellTab m_tab;
    PosShellTabInputs m_inputs;
    QLabel *m_name;
    QLabel *m_table;
    bool m_wasHidden = false;
    int m_shownAgain = 0;
};
