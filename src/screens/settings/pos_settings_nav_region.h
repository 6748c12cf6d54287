#pragma once

#include "screens/settings/pos_settings_nav.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>

class PosLanguageButton;
class PosSidebarTile;
class PosStyledButton;
class QBoxLayout;
class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

// What the settings screen's navigation shows: the sections by group with their names, the one
// selected, and the open menu section's name while one is open.
struct PosSettingsNavRegionState
{
    QList<std::pair<PosSettingsNav, QString>> reports;
    QList<std::pair<PosSettingsNav, QString>> config;
    QList<std::pair<PosSettingsNav, QString>> chips;
    std::optional<PosSettingsNav> selected;
    std::optional<QString> openSection;
    bool refreshEnabled = true;
};

// The settings screen's navigation: the sidebar of wide windows (title, back, language, refresh,
// the user, the sections by group) and the chip bar of narrow ones. Passive: it shows the state it
// is given and tells what the user tapped.
class PosSettingsNavRegion : public QObject
{
    Q_OBJECT

public:
    // The sidebar, its edge and the chip bar are children of the page.
    PosSettingsNavRegion(const QString &userName, const QString &userRole, QWidget *page);

    QWidget *sidebar() const { return m_sidebar; }
    QWidget *sidebarEdge() const { return m_sidebarEdge; }
    QWidget *compactBar() const { return m_compactBar; }
    QToolButton *backButton(bool narrow) const { return narrow ? m_compactBack : m_sidebarBack; }
    PosLanguageButton *languageButton(bool narrow) const { return narrow ? m_compactLanguage : m_sidebarLanguage; }
    QToolButton *refreshButton() const { return m_refreshButton; }
    QList<std::pair<PosSettingsNav, PosSidebarTile *>> tiles() const { return m_tiles; }
    QList<QLabel *> groupLabels() const { return m_groupLabels; }
    QList<std::pair<PosSettingsNav, PosStyledButton *>> chips() const { return m_chips; }
    QWidget *openSectionTile() const { return m_openSectionTile; }

    // Everything again; tiles and chips are built again only when their names change.
    void showState(const PosSettingsNavRegionState &state, bool narrow);
    // The sidebar `planned` wide (0: hidden), or wider up to `most` when its title and buttons need
    // more in the language shown.
    void setSidebarWidth(int planned, int most);
    // The language changed: tiles and chips are built again on the next state.
    void forgetBuilt();
    // Only the selection moved: the two tiles (or chips) involved.
    void showSelection(std::optional<PosSettingsNav> selected, bool openSection, bool narrow);

signals:
    void navTapped(PosSettingsNav nav);
    void backTapped();
    void refreshTapped();

private:
    void buildSidebar(const QString &userName, const QString &userRole, QWidget *page);
    void buildCompactBar(QWidget *page);
    void showSidebar(const PosSettingsNavRegionState &state);
    void showChips(const PosSettingsNavRegionState &state);
    void addGroup(const QString &labelKey, const QList<std::pair<PosSettingsNav, QString>> &group);
    void addOpenSection(const std::optional<QString> &name);
    void fitSidebar();

    QWidget *m_sidebar = nullptr;
    QWidget *m_sidebarEdge = nullptr;
    QVBoxLayout *m_sidebarNav = nullptr;
    QLabel *m_sidebarTitle = nullptr;
    QToolButton *m_sidebarBack = nullptr;
    QToolButton *m_refreshButton = nullptr;
    PosLanguageButton *m_sidebarLanguage = nullptr;
    QWidget *m_compactBar = nullptr;
    QLabel *m_compactTitle = nullptr;
    QToolButton *m_compactBack = nullptr;
    PosLanguageButton *m_compactLanguage = nullptr;
    QScrollArea *m_chipScroll = nullptr;
    QWidget *m_chipRow = nullptr;
    QBoxLayout *m_chipLayout = nullptr;
    QList<std::pair<PosSettingsNav, PosSidebarTile *>> m_tiles;
    QList<QLabel *> m_groupLabels;
    QList<std::pair<PosSettingsNav, PosStyledButton *>> m_chips;
    QPointer<QWidget> m_openSectionTile;
    QString m_sidebarSignature;
    QString m_chipsSignature;
    int m_plannedSidebarWidth = 0;
    int m_mostSidebarWidth = 0;
};
