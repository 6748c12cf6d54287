#pragma once

#include <QColor>
#include <QToolButton>

#include <functional>
#include <optional>

// A small action icon on a cart line: 17 px, no inner margin, at least 30 × 30 to tap, with its
// tooltip. Without an action it is disabled and its icon line grey, whatever colour was given.
class CartLineIconButton : public QToolButton
{
    Q_OBJECT

public:
    CartLineIconButton(const QString &iconGlyph, const QString &tooltip, std::function<void()> onTap,
                       std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    // The icon colour as drawn now.
    QColor iconColor() const;

private:
    QColor m_color;
    std::function<void()> m_onTap;
};
