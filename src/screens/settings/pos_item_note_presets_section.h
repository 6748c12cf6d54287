#pragma once

#include "services/permissions/pos_permissions.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class PosEditableText;
class PosRepositories;
class PosSaveFooter;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The restaurant's item-note presets: one editable row per preset, a preview of the quick
// buttons, the suggestions of the interface language, and a save of the whole list. The list is
// read again each time the page is shown.
class PosItemNotePresetsSection : public QWidget
{
    Q_OBJECT

public:
    PosItemNotePresetsSection(std::shared_ptr<const PosRepositories> repositories, PosPermissions permissions,
                              QWidget *parent = nullptr);
    ~PosItemNotePresetsSection() override;

    QCoro::Task<void> load();
    // Refused (nothing sent) without "pos.settings" as such, before a load has succeeded, and while
    // a save runs.
    QCoro::Task<void> save();
    void addRow();
    void removeRow(int index);
    void useSuggested();

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool hasLoaded() const { return m_loaded; }
    const std::optional<QString> &error() const { return m_error; }
    QList<PosEditableText *> rows() const { return m_rows; }
    // The rows' texts trimmed, blanks left out, in order; duplicates stay.
    QStringList filledPresets() const;
    QList<QLineEdit *> rowEdits() const;
    QList<QToolButton *> deleteButtons() const;
    QPushButton *suggestionsButton() const { return m_suggestions; }
    QPushButton *addButton() const { return m_add; }
    PosSaveFooter *saveBar() const { return m_saveBar; }

    static QStringList suggestions(const QString &languageCode);

signals:
    // A load or save ended and the page was drawn again.
    void settled();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setPresets(const QStringList &presets);
    void rebuildRows();
    void redraw();

    const std::shared_ptr<const PosRepositories> m_repos;
    const PosPermissions m_perms;
    bool m_loading = true;
    bool m_saving = false;
    bool m_loaded = false;
    std::optional<QString> m_error;
    QList<PosEditableText *> m_rows;

    QWidget *m_ringPage;
    QWidget *m_page;
    class QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QWidget *m_header = nullptr;
    QWidget *m_errorBanner = nullptr;
    QWidget *m_preview = nullptr;
    QString m_previewSignature;
    QWidget *m_rowsHolder;
    QVBoxLayout *m_rowsColumn;
    class QLabel *m_listTitle;
    QPushButton *m_suggestions;
    QPushButton *m_add;
    PosSaveFooter *m_saveBar;
};
