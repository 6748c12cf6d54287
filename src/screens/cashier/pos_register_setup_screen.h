#pragma once

#include "domain/entities/pos_register_info.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

class PosApi;
class PosBusyButton;
class PosEditableText;
class PosPrinterPickerField;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// Assigns this terminal to one of the restaurant's registers and names the printer of its receipts
// and cash drawer, both kept in the terminal binding. Leaves its page stack with true after a save,
// with false by back or cancel.
class PosRegisterSetupScreen : public QWidget
{
    Q_OBJECT

public:
    PosRegisterSetupScreen(std::shared_ptr<PosApi> api, bool offerCancel, QWidget *parent = nullptr);
    ~PosRegisterSetupScreen() override;

    // The register's name, with " · " and its counter-table label when that label (trimmed) is set
    // and differs from the trimmed name.
    static QString registerLabel(const PosRegisterInfo &info);

    // Reads the binding and the registers again (on open and by the retry actions).
    QCoro::Task<void> load();
    // Stores the selected register and the trimmed printer text; nothing without a selection.
    QCoro::Task<void> save();

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool hasError() const { return bool(m_error); }
    const QList<PosRegisterInfo> &registers() const { return m_registers; }
    std::optional<qint64> selectedRegisterId() const;
    QString printerText() const;
    void setPrinterText(const QString &text);

    // Present only in the states that show them; none otherwise.
    QToolButton *backButton() const { return m_back; }
    QPushButton *cancelButton() const { return m_cancel; }
    QComboBox *registerDropdown() const { return m_dropdown; }
    PosBusyButton *saveButton() const { return m_save; }
    // The failure of the last save, in the error colour above the save button; hidden after a
    // save that went through.
    QLabel *saveErrorText() const { return m_saveError; }
    QPushButton *retryButton() const { return m_retry; }
    PosPrinterPickerField *printerField() const { return m_printerField; }

signals:
    // The page was drawn again for a new state.
    void redrawn();

private:
    void redraw();
    QWidget *buildHeader();
    QWidget *buildForm();
    QWidget *numberedCard(int number, const QString &title, QWidget *body);
    void leave(bool result);
    void setSaving(bool saving);
    void setSaveError(const QString &text);

    std::shared_ptr<PosApi> m_api;
    const bool m_offerCancel;
    bool m_loading = true;
    std::exception_ptr m_error;
    QList<PosRegisterInfo> m_registers;
    int m_selected = -1;
    PosEditableText *m_printer;
    bool m_saving = false;
    QString m_saveErrorText;

    QVBoxLayout *m_root;
    QWidget *m_body = nullptr;
    QToolButton *m_back = nullptr;
    QPushButton *m_cancel = nullptr;
    QComboBox *m_dropdown = nullptr;
    PosBusyButton *m_save = nullptr;
    QLabel *m_saveError = nullptr;
    QPushButton *m_retry = nullptr;
    PosPrinterPickerField *m_printerField = nullptr;
};
