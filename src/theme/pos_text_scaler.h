#pragma once

#include "theme/pos_layout.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <optional>

class QWidget;

// Keeps the interface text scale in step with a window's size class. Restyling the whole
// application is costly, so the scale is applied only when the size class changes, not on every
// resize.
class PosTextScaler : public QObject
{
    Q_OBJECT

public:
    using Apply = std::function<void(double scale)>;

    // Watches the window's resizes and applies the scale of its current size at once. Without an
    // apply function the theme is rebuilt with the scale and set on the application.
    explicit PosTextScaler(QWidget *window, Apply apply = {});

    // The text scale last applied to the application (1.0 before any).
    static double current();

    std::optional<PosSizeClass> sizeClass() const { return m_sizeClass; }
    void updateForSize(const QSizeF &size);

signals:
    void textScaleChanged(double scale);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    Apply m_apply;
    std::optional<PosSizeClass> m_sizeClass;
};
