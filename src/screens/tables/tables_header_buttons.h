#pragma once

#include <QList>
#include <QObject>

#include <optional>

class PosProgressRing;
class QToolButton;
class QWidget;

// The tables overview's icon buttons at the end of the header's title row: the register's setup,
// the menu refresh (its ring in the same place while it runs), invoice recall, settings and reports,
// settings, and the editor's toggle. Which of them exist is fixed when built; what they show comes
// in through showState(), and taps go out as intents.
class TablesHeaderButtons : public QObject
{
    Q_OBJECT

public:
    // The buttons to build.
    struct Present
    {
        bool registerSetup = false;
        bool recall = false;
        bool reports = false;
        bool settings = false;
        bool options = false;
    };
    struct State
    {
        bool busy = false;
        bool menuRefreshing = false;
        bool editing = false;
    };

    TablesHeaderButtons(Present present, QWidget *parent);

    // In the header's order.
    const QList<QWidget *> &widgets() const { return m_widgets; }
    void showState(const State &state);
    void retranslate();

    QToolButton *registerSetupButton() const { return m_setup; }
    QToolButton *refreshMenuButton() const { return m_refresh; }
    QToolButton *recallButton() const { return m_recall; }
    QToolButton *settingsReportsButton() const { return m_reports; }
    QToolButton *settingsButton() const { return m_settings; }
    QToolButton *optionsButton() const { return m_options; }

signals:
    void registerSetupRequested();
    void refreshMenuRequested();
    void recallRequested();
    void settingsReportsRequested();
    void optionsRequested();

private:
    QToolButton *m_setup = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_recall = nullptr;
    QToolButton *m_reports = nullptr;
    QToolButton *m_settings = nullptr;
    QToolButton *m_options = nullptr;
    PosProgressRing *m_ring = nullptr;
    QList<QWidget *> m_widgets;
    // Icons change only with their state: a redraw for a table leaves the header unpainted.
    std::optional<bool> m_drawnRefreshing;
    std::optional<bool> m_drawnEditing;
};
