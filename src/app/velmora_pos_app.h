#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class PosApi;
class PosL10n;
class PosLocaleController;
class PosPageStack;
class PosTextScaler;
class QTranslator;

// The root view of a window: applies the theme and the text scale of the window's size, the
// application title, the toolkit's language and the text direction, puts the locale scope over
// every page, and shows the home page: the sign-in gate, or in the print agent its first page.
// A change of language retranslates the pages in place; they are not rebuilt.
class VelmoraPosApp : public QWidget
{
    Q_OBJECT

public:
    using ExitQuietly = std::function<void()>;

    // Fills `window`. The print agent's pages end the process through `exitQuietly`.
    VelmoraPosApp(PosLocaleController &localeController, std::shared_ptr<PosApi> api, bool printAgent,
                  ExitQuietly exitQuietly, QWidget *window);
    ~VelmoraPosApp() override;

    bool isPrintAgent() const { return m_printAgent; }
    const std::shared_ptr<PosApi> &api() const { return m_api; }
    PosPageStack *pageStack() const { return m_pages; }
    PosTextScaler *textScaler() const { return m_scaler; }

    // The print agent was handed a new token (the main window signed in again): an agent screen
    // that stopped on a failure, or the login page after a sign-out, gives way to a new boot with
    // it. A screen that runs, boots or waits to try again goes on with the new token.
    void takeHandedToken();

    // "Velmora — محطة الطباعة" in the print agent, else the translation of "app.title".
    static QString applicationTitle(bool printAgent, const PosL10n &l10n);
    // The toolkit's own language: the locale's, Arabic for Kurdish.
    static QString toolkitLanguage(const PosLocaleController &controller);

signals:
    // The first page was painted ("activation", "login" or "printAgent").
    void firstPageShown(const QString &page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLocale();
    void watchFirstPaint(QWidget *page, const QString &name);

    QPointer<PosLocaleController> m_controller;
    const std::shared_ptr<PosApi> m_api;
    const bool m_printAgent;
    ExitQuietly m_exitQuietly;
    PosPageStack *m_pages;
    PosTextScaler *m_scaler;
    std::unique_ptr<QTranslator> m_toolkitTranslator;
    QPointer<QWidget> m_firstPage;
    QString m_firstPageName;
    bool m_firstPageShown = false;
};
