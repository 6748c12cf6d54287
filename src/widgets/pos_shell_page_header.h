#pragma once

#include "services/permissions/pos_permissions.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class PosCurrentUserChip;
class PosElidedLabel;
class PosLanguageButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

// The top bar of the shell's pages: a brand-red stripe, then the page title and the restaurant's
// name, who is signed in, the shift-summary button (when the page has one), the logout control,
// the language button and the page's own actions, with the page's strip (`bottom`) and an optional
// footer below. Phone windows get two lines and an icon for logout; wider ones one line.
class PosShellPageHeader : public QWidget
{
    Q_OBJECT

public:
    enum class Variant { phone, middle, large };

    PosShellPageHeader(const QString &titleKey, const PosPermissions &permissions, const QString &restaurantName,
                       QWidget *parent = nullptr);

    // Further controls of the page (icon buttons), at the end of the title row in their order.
    void setActions(const QList<QWidget *> &actions);
    // Shows the shift-summary button, which emits shiftSummaryRequested.
    void setShiftSummaryEnabled(bool enabled);
    void setBottom(QWidget *bottom);
    void setFooter(QWidget *footer);
    void setRestaurantName(const QString &name);

    Variant variant() const { return m_variant; }
    static Variant variantFor(double windowWidth);

    QLabel *titleLabel() const { return m_title; }
    PosElidedLabel *restaurantLabel() const { return m_restaurant; }
    PosCurrentUserChip *userChip() const { return m_chip; }
    PosLanguageButton *languageButton() const { return m_language; }
    // The logout control of the current variant: the worded button, or the icon on phones.
    QWidget *logoutControl() const;
    QToolButton *shiftSummaryButton() const { return m_summary; }

    QSize sizeHint() const override;

signals:
    void logoutRequested();
    void shiftSummaryRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyVariant(Variant variant);
    void arrange();

    QString m_titleKey;
    Variant m_variant = Variant::large;
    bool m_arranged = false;
    bool m_hasSummary = false;
    QVBoxLayout *m_panel;
    QHBoxLayout *m_row1;
    QHBoxLayout *m_row2;
    QWidget *m_row2Widget;
    QSpacerItem *m_bottomGap;
    QWidget *m_titleBlock;
    QLabel *m_title;
    PosElidedLabel *m_restaurant;
    PosCurrentUserChip *m_chip;
    QToolButton *m_summary;
    QPushButton *m_logoutText;
    QToolButton *m_logoutIcon;
    PosLanguageButton *m_language;
    QList<QPointer<QWidget>> m_actions;
    QPointer<QWidget> m_bottom;
    QPointer<QWidget> m_footer;
};
