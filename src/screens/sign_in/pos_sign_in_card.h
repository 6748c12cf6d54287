#pragma once

#include "theme/pos_layout.h"

#include <QWidget>

#include <QCoroTask>

#include "core/json.h"

#include <exception>

class PosWindowWatch;
class QFrame;
class PosElidedLabel;
class PosLanguageButton;
class QLineEdit;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

// The centred, scrollable card of the sign-in pages, inside the page padding: at most the dialog
// width of the window (fraction 0.94), 16 inside on phone-sized windows, 24 otherwise. It fills
// its page and begins with a top row holding the language button at its end.
class PosSignInCard : public QWidget
{
    Q_OBJECT

public:
    explicit PosSignInCard(QWidget *page);

    QFrame *card() const { return m_card; }
    // The first row of the card: a stretch, then the language button.
    QHBoxLayout *topRow() const { return m_top; }
    PosLanguageButton *languageButton() const { return m_language; }
    // The card's content, top to bottom.
    QVBoxLayout *column() const { return m_column; }
    QScrollArea *scrollArea() const { return m_scroll; }
    const PosLayout &windowLayout() const { return m_layout; }
    // Room kept free below the card (a keyboard panel docked over the page's bottom); the card
    // centres itself in what is left, and scrolls when that is too little.
    void setBottomInset(int inset);
    int bottomInset() const { return m_bottomInset; }
    // Scrolls the widget of the card into view.
    void ensureVisible(QWidget *widget);

    // The pieces every sign-in form is made of.
    // A single-line editor without autocorrection or suggestions; a secret one is obscured with "•".
    static QLineEdit *lineEdit(bool secret, QWidget *parent = nullptr);
    // The failure line of a form, in the error colour, hidden while empty.
    // Server text: its paragraph reads in its own direction, lined up with the page's leading edge.
    static PosElidedLabel *errorLabel(QWidget *parent = nullptr);
    static void setError(PosElidedLabel *label, const QString &text);
    // Sends an activation through a server facade of its own, which goes when the answer is in.
    static QCoro::Task<Json> activateDevice(QString activationPassword, QString restaurantSlug);

signals:
    // The window's size class or size changed; the card has been laid out for it.
    void layoutChanged(const PosLayout &layout);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout(const PosLayout &layout);

    QVBoxLayout *m_root;
    QVBoxLayout *m_centre;
    int m_bottomInset = 0;
    QScrollArea *m_scroll;
    QFrame *m_card;
    QVBoxLayout *m_column;
    QHBoxLayout *m_top;
    PosLanguageButton *m_language;
    PosWindowWatch *m_watch;
    PosLayout m_layout;
};
