#pragma once

#include "util/app_error.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class PosElidedLabel;
class QLabel;
class QPushButton;

enum class PosErrorLayout { fullPage, compact, banner };

// The one view with which every screen shows a failure: the error sorted into a kind with a
// translated title and explanation, the error's own message beneath (always as plain text: it may
// come from the server), and a retry button when the screen can retry. A centred card (full page or
// compact) or a slim banner above content that stays usable.
class PosAppErrorState : public QWidget
{
    Q_OBJECT

public:
    using Retry = std::function<void()>;

    // Title and body in the language in force now; fails with "PosLocaleController not
    // initialized" before the process-wide controller is loaded.
    PosAppErrorState(AppErrorKind kind, std::optional<QString> detail, Retry onRetry, PosErrorLayout layout,
                     QWidget *parent = nullptr);

    static PosAppErrorState *fromError(const std::exception_ptr &error, Retry onRetry,
                                       PosErrorLayout layout = PosErrorLayout::fullPage, QWidget *parent = nullptr);
    // The kind follows from the message's text; no retry, compact.
    static PosAppErrorState *fromMessage(const QString &message, QWidget *parent = nullptr);

    AppErrorKind kind() const { return m_kind; }
    std::optional<QString> detail() const { return m_detail; }
    PosErrorLayout errorLayout() const { return m_layout; }
    QString title() const { return m_title; }
    QString body() const { return m_body; }
    // None without a retry.
    QPushButton *retryButton() const { return m_retry; }

    static QString titleKey(AppErrorKind kind);
    static QString bodyKey(AppErrorKind kind);
    static QString iconOf(AppErrorKind kind);
    static QColor colorOf(AppErrorKind kind);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildCard(bool showDetail);
    void buildBanner(bool showDetail);

    AppErrorKind m_kind;
    std::optional<QString> m_detail;
    Retry m_onRetry;
    PosErrorLayout m_layout;
    QString m_title;
    QString m_body;
    QPushButton *m_retry = nullptr;
};
