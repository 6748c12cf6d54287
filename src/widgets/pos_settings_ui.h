#pragma once

#include "widgets/pos_decorated_field.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QList>
#include <QMargins>
#include <QString>

#include <functional>
#include <optional>

class PosElidedLabel;
class PosIconView;
class PosProgressRing;
class PosStyledButton;
class QLabel;
class QPushButton;
class QScrollArea;

// A navigation entry of the settings sidebar: icon and label (two lines at most); the selected
// one is tinted with the accent.
class PosSidebarTile : public QAbstractButton
{
    Q_OBJECT

public:
    PosSidebarTile(const QString &iconGlyph, const QString &label, bool selected, bool dense, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The label as shown now (the bold one while selected).
    PosElidedLabel *labelView() const;
    PosIconView *iconView() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
    PosIconView *m_icon;
    PosElidedLabel *m_plain;
    PosElidedLabel *m_bold;
};

// The save bar at the bottom of a settings page. While busy, a small white ring replaces the save
// icon and the button takes no taps.
class PosSaveFooter : public QFrame
{
    Q_OBJECT

public:
    PosSaveFooter(bool fullWidth, const QString &label, std::function<void()> onSave, bool busy,
                  QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    PosStyledButton *button() const { return m_button; }
    PosProgressRing *ring() const { return m_ring; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeRing();

    bool m_fullWidth;
    bool m_busy = false;
    std::function<void()> m_onSave;
    PosStyledButton *m_button;
    PosProgressRing *m_ring;
};

// A row of equal figure boxes that fills the width it is given exactly; inside a parent of unbounded
// width (a horizontally scrolling one) it takes the window's width. A label or value too long for
// its box wraps, and the row grows to the tallest box.
class PosMetricsRow : public QWidget
{
    Q_OBJECT

public:
    struct Metric
    {
        QColor accent;
        QString label;
        QString value;
    };

    static constexpr int gap = 10;

    explicit PosMetricsRow(const QList<Metric> &metrics, QWidget *parent = nullptr);

    QList<QWidget *> boxes() const { return m_boxes; }
    // (W − 10 × (n − 1)) / n.
    static double boxWidth(double available, int count);
    // The narrowest box that holds its longest word whole, the widest of the boxes' (a label wraps
    // between its words, never inside one; a value with no-break spaces counts as one word).
    int wholeWordBoxWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QList<QWidget *> m_boxes;
};

// The building blocks of the settings pages: each function builds one element from what it shows.
class PosSettingsUi
{
public:
    PosSettingsUi() = delete;

    static PosSidebarTile *sidebarTile(const QString &iconGlyph, const QString &label, std::function<void()> onTap,
                                       bool selected, bool dense = false);
    // Upper-cased; only Latin letters change.
    static QLabel *sectionLabel(const QString &text);
    static QFrame *userCard(const QString &displayName, const QString &role);

    static QFrame *pageHeader(const QString &iconGlyph, QWidget *leading, const QString &subtitle, const QString &title);
    static PosSaveFooter *saveFooter(bool fullWidth, const QString &label, std::function<void()> onSave, bool busy);
    static QScrollArea *settingsScrollPage(QWidget *content, std::optional<QMargins> margins = std::nullopt);
    static QWidget *settingsListPage(const QList<QWidget *> &column);

    static QFrame *panel(QWidget *content, QMargins margins = QMargins(16, 16, 16, 16), const QString &title = QString(),
                         const QString &subtitle = QString());
    static QFrame *summaryHeader(const QString &note, const QString &caption, const QString &value,
                                 std::optional<QColor> accent = std::nullopt, const QString &periodLabel = QString());
    static PosMetricsRow *metricsRow(const QList<PosMetricsRow::Metric> &metrics);
    static QFrame *infoBanner(const QColor &background, const QColor &foreground, const QString &iconGlyph,
                              const QString &text);
    static QWidget *introText(const QString &text);
    static QFrame *emptyState(const QString &iconGlyph, const QString &text);
    static QLabel *tableHead(const QString &text, bool alignEnd = false);
    static QWidget *errorState(const QString &message);

    static PosFieldDecoration fieldDecoration(const QString &label, const QString &hint = QString(),
                                              const QString &suffixIcon = QString());
};
