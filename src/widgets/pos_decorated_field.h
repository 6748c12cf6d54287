#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <optional>

class QHBoxLayout;
class QLabel;
class PosIconView;

// How a text field is framed.
enum class PosFieldLook {
    dialog,   // white, 1 px line-grey outline, radius 8, accent red while focused
    settings, // light-grey fill, thin light-grey outline, accent red slightly thicker while focused
    cartNote, // dense: the dialog frame with less room inside
    signIn,   // light-grey fill, 1 px grey outline; white with a 2 px accent outline while focused or highlighted
};

// The decoration of a text field: label, hint (placeholder), helper line, a trailing icon and the
// look of the frame.
struct PosFieldDecoration
{
    QString label = {};
    QString hint = {};
    QString helperText = {};
    QString suffixIcon = {};
    std::optional<QColor> fillColor = std::nullopt;
    PosFieldLook look = PosFieldLook::dialog;

    bool operator==(const PosFieldDecoration &) const = default;
};

// The frame around an editor: painted fill and outline that follow the editor's focus.
class PosFieldFrame : public QFrame
{
    Q_OBJECT

public:
    PosFieldFrame(QWidget *editor, const PosFieldDecoration &decoration, QWidget *parent = nullptr);

    QWidget *editor() const { return m_editor; }
    bool editorFocused() const { return m_focused; }
    // Adds a control at the trailing end, inside the frame.
    void addTrailing(QWidget *widget);
    void setDecoration(const PosFieldDecoration &decoration);
    // Drawn as focused without having the focus (the field that on-screen keys go to).
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    QColor fillColor() const;
    QColor outlineColor() const;
    double outlineWidth() const;
    // A multi-line editor kept this many lines high in its own font (0: as the caller sizes it).
    void setEditorLines(int lines);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitEditorLines();

    QWidget *m_editor;
    int m_editorLines = 0;
    PosFieldDecoration m_decoration;
    bool m_decorated = false;
    QHBoxLayout *m_row;
    PosIconView *m_suffix = nullptr;
    bool m_focused = false;
    bool m_highlighted = false;
};

// A labelled field: the label above, the framed editor, the helper line below.
class PosDecoratedField : public QWidget
{
    Q_OBJECT

public:
    // Takes the editor (a QLineEdit or a QPlainTextEdit) and styles it to sit inside the frame.
    PosDecoratedField(QWidget *editor, const PosFieldDecoration &decoration, QWidget *parent = nullptr);

    QWidget *editor() const { return m_frame->editor(); }
    PosFieldFrame *frame() const { return m_frame; }
    QLabel *labelView() const { return m_label; }
    QLabel *helperView() const { return m_helper; }
    void setDecoration(const PosFieldDecoration &decoration);

private:
    PosFieldFrame *m_frame;
    QLabel *m_label;
    QLabel *m_helper;
};
