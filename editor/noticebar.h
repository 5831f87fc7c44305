// A bar above the editor that tells of the document's file changed on disk and offers to reload it.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

class NoticeBar : public QWidget {
    Q_OBJECT

public:
    explicit NoticeBar(QWidget* parent = nullptr);

    void showNotice(const QString& text);

    QLabel* text;
    QPushButton* reloadButton;
    QPushButton* keepButton;

signals:
    void reloadChosen();
    void keepChosen();
};
