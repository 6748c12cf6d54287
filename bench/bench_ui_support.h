#pragma once

// What the widget benchmarks share: an offscreen application that paints as soon as asked, a
// preferences file in a temporary folder, the English interface and the application theme; and
// the flush that lets a window paint what changed. Header only: each benchmark links the layers.

#include "l10n/pos_locale_controller.h"
#include "platform/pos_preferences.h"
#include "theme/pos_theme.h"

#include <QApplication>
#include <QCoroTask>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

// Lets the window paint what changed: the posted update request, then its zero-time timer.
inline void benchUiFlush()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A plain widget that dims the whole window under it, as any modal dialog's overlay must: what
// bare Qt pays for what the overlay does.
class BenchScrim : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 89));
    }
};

class BenchUiApp
{
public:
    BenchUiApp(int &argc, char **argv)
        : m_ready(prepareEnvironment())
        , m_app(argc, argv)
    {
        QStandardPaths::setTestModeEnabled(true);
        PosPreferences::setInstance(std::make_shared<PosPreferences>(m_dir.filePath(QStringLiteral("bench.ini"))));
        PosLocaleController *locale = QCoro::waitFor(PosLocaleController::load());
        QCoro::waitFor(locale->setLocale(PosLocale::en));
        buildPosTheme(1.0).applyTo(m_app);
    }

private:
    static bool prepareEnvironment()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Paint as soon as asked, not on the next 5 ms tick, so that every round is painted.
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
        return true;
    }

    bool m_ready;
    QApplication m_app;
    QTemporaryDir m_dir;
};
