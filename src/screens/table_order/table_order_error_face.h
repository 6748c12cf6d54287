#pragma once

#include <QWidget>

#include <exception>

// The table-order screen's face when its load failed: the failure's card with its retry and, under
// it, the way back. It shows the failure it is given and reports the taps.
class TableOrderErrorFace : public QWidget
{
    Q_OBJECT

public:
    explicit TableOrderErrorFace(QWidget *parent = nullptr);

    // Built again each time (the language may have changed); none empties the face.
    void showError(const std::exception_ptr &error);
    bool showsError() const;

signals:
    void retryTapped();
    void backTapped();
};
