#pragma once

#include "screens/table_order/looks/table_order_looks.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QList>
#include <QVariantAnimation>

#include <functional>

class PosElidedLabel;
class PosIconView;
class QHBoxLayout;
class QLabel;
class QSpacerItem;

// The pieces of the table-order screen's top toolbar, laid side by side with a 1 px divider
// between neighbours; each piece is stretched to the strip's height.
class TableOrderToolbarStrip : public QWidget
{
    Q_OBJECT

public:
    explicit TableOrderToolbarStrip(const QList<QWidget *> &segments, QWidget *parent = nullptr);

    QList<QWidget *> segments() const { return m_segments; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QWidget *> m_segments;
};

// One toolbar action: the icon with the caption below (the icon alone, its caption as tooltip, on
// phones). Its look follows the first that holds of: not effectively enabled, primary, danger,
// kitchen, active, plain; a background change animates over 200 ms.
class TableOrderToolbarButton : public QAbstractButton
{
    Q_OBJECT

public:
    struct Options
    {
        QString icon = {};
        QString label = {};
        std::function<void()> onTap = {};
        // A tap while not effectively enabled: why the action cannot run now.
        std::function<void()> onDisabledTap = {};
        bool enabled = true;
        bool primary = false;
        bool kitchenAccent = false;
        bool danger = false;
        bool active = false;
        double width = 82;
        bool phone = false;
    };

    explicit TableOrderToolbarButton(Options options, QWidget *parent = nullptr);

    // Changes the look in place.
    void setOptions(Options options);
    const Options &options() const { return m_options; }
    bool effectivelyEnabled() const { return m_options.enabled && bool(m_options.onTap); }
    TableOrderToolbarState state() const;
    QColor currentBackground() const { return m_background; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle(bool animate);
    int neededWidth() const;

    Options m_options;
    PosIconView *m_icon;
    PosElidedLabel *m_caption;
    QColor m_background;
    QVariantAnimation m_fade;
};

// A square step of the guests segment: minus or plus.
class TableOrderGuestStepButton : public QAbstractButton
{
    Q_OBJECT

public:
    TableOrderGuestStepButton(const QString &iconGlyph, QWidget *parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    bool isActive() const { return bool(m_onTap) && isEnabled(); }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_glyph;
    std::function<void()> m_onTap;
};

// The guest count with its minus and plus steps. The caller withholds a step at the ends of its
// range; `enabled` false makes both inactive. Made wider than it needs, it keeps its content centred.
class TableOrderToolbarGuestsSegment : public QFrame
{
    Q_OBJECT

public:
    struct Options
    {
        int count = 1;
        std::function<void()> onMinus;
        std::function<void()> onPlus;
        bool enabled = true;
        bool phone = false;
    };

    explicit TableOrderToolbarGuestsSegment(Options options, QWidget *parent = nullptr);
    void setOptions(Options options);

    TableOrderGuestStepButton *minusStep() const { return m_minus; }
    TableOrderGuestStepButton *plusStep() const { return m_plus; }
    QLabel *countLabel() const { return m_count; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options m_options;
    QHBoxLayout *m_row;
    PosIconView *m_people;
    QLabel *m_caption;
    QSpacerItem *m_captionGap;
    TableOrderGuestStepButton *m_minus;
    QLabel *m_count;
    TableOrderGuestStepButton *m_plus;
};

// Who is signed in, in the toolbar: the icon, the name and, for "owner" and "employee", the role.
// A blank name takes no space at all.
class TableOrderToolbarUserSegment : public QFrame
{
    Q_OBJECT

public:
    TableOrderToolbarUserSegment(const QString &displayName, const QString &role, double width,
                                 QWidget *parent = nullptr);

    PosElidedLabel *nameLabel() const { return m_name; }
    QLabel *roleLabel() const { return m_role; }
    PosIconView *icon() const { return m_icon; }
    // The width that shows the whole name and role.
    int naturalWidth();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PosIconView *m_icon;
    PosElidedLabel *m_name;
    QLabel *m_role;
};
