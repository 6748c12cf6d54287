#pragma once

#include "domain/entities/pos_debt_account_entity.h"
#include "services/permissions/pos_permissions.h"
#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class PosEditableText;
class PosRepositories;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The restaurant's debt accounts: listed active or not, added, edited and switched off and on
// (never deleted). Every change goes to the server at once, then the list is read again.
class PosDebtAccountsSection : public QWidget
{
    Q_OBJECT

public:
    // A type code with the label the server gave it (empty: none given).
    using TypeLabels = QList<QPair<QString, QString>>;

    PosDebtAccountsSection(std::shared_ptr<const PosRepositories> repositories, PosPermissions permissions,
                           QWidget *parent = nullptr);

    QCoro::Task<void> load();
    QCoro::Task<void> reloadAccounts();
    // Refused (nothing sent) without "pos.settings" as such.
    QCoro::Task<void> toggleActive(PosDebtAccountEntity account);
    // The add (none) or edit dialog; true when it saved.
    QCoro::Task<bool> addOrEdit(std::optional<PosDebtAccountEntity> account);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<PosDebtAccountEntity> &accounts() const { return m_accounts; }
    const TypeLabels &typeLabels() const { return m_typeLabels; }
    // The codes the dialog offers, in the server's order, else owner, company, person.
    QStringList offeredTypes() const;
    QString typeLabel(const QString &code) const;
    QList<QWidget *> rows() const { return m_rowWidgets; }
    QPushButton *addButton() const { return m_add; }

signals:
    // A load ended and the page was drawn.
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    QWidget *accountRow(const PosDebtAccountEntity &account, QWidget *parent);

    const std::shared_ptr<const PosRepositories> m_repos;
    const PosPermissions m_perms;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<PosDebtAccountEntity> m_accounts;
    bool m_languageSeen = false;
    TypeLabels m_typeLabels;
    quint64 m_loadGeneration = 0;

    QVBoxLayout *m_outer;
    QWidget *m_content = nullptr;
    QList<QWidget *> m_rowWidgets;
    QPushButton *m_add = nullptr;
};

// The dialog for a new or an existing account. It sends the change itself and closes with yes
// when the server accepted it; a failure leaves it open with the entered values.
class PosDebtAccountDialog : public PosFormDialog
{
    Q_OBJECT

public:
    struct Entry
    {
        QString name;
        QString note;
        QString type;
        // The owner picked the type; otherwise it is the one the dialog opened with.
        bool typePicked = false;
    };
    using Send = std::function<QCoro::Task<void>(Entry)>;

    PosDebtAccountDialog(const QString &name, const QString &note, const QString &type,
                         const PosDebtAccountsSection::TypeLabels &types, const PosDebtAccountsSection *labels,
                         Send send, std::function<void()> onLateSuccess, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QPlainTextEdit *noteEdit() const { return m_noteEdit; }
    QComboBox *typeBox() const { return m_typeBox; }
    QPushButton *saveButton() const { return m_save; }
    QString type() const { return m_type; }
    bool isSaving() const { return m_saving; }

private:
    QCoro::Task<void> submit();
    void setSaving(bool saving);

    PosEditableText *m_name;
    PosEditableText *m_note;
    QString m_type;
    bool m_typePicked = false;
    Send m_send;
    std::function<void()> m_onLateSuccess;
    bool m_saving = false;
    QLineEdit *m_nameEdit;
    QPlainTextEdit *m_noteEdit;
    QComboBox *m_typeBox;
    PosStyledButton *m_cancel;
    PosStyledButton *m_save;
};
