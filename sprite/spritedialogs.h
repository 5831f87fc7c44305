// How the sprite window asks for file names and reports failures: the program shows the real
// dialogs and message boxes, tests answer them.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

// What a file dialog offers: its file types (the one at initialFilter is chosen at start) and
// the extension added to a name typed without one.
struct FileDialogSettings {
    QStringList nameFilters;
    QString defaultSuffix;
    int initialFilter = 0;
};

class SpriteDialogs {
public:
    virtual ~SpriteDialogs() = default;
    // The chosen path, or "" when the user cancels.
    virtual QString openFileName(QWidget* parent, const FileDialogSettings& dialog) = 0;
    virtual QString saveFileName(QWidget* parent, const FileDialogSettings& dialog) = 0;
    // A message box with one OK button.
    virtual void showMessage(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question with Yes and No buttons, true for Yes. Unanswered, as by dialogs written
    // before there were questions, it is yes: the window goes on as it did without asking.
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text);
    // A colour the user picks, starting from initial; an invalid colour when cancelled.
    virtual QColor chooseColour(QWidget* parent, const QColor& initial);
};

// QFileDialog and QMessageBox.
class WidgetSpriteDialogs : public SpriteDialogs {
public:
    QString openFileName(QWidget* parent, const FileDialogSettings& dialog) override;
    QString saveFileName(QWidget* parent, const FileDialogSettings& dialog) override;
    void showMessage(QWidget* parent, const QString& title, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& title, const QString& text) override;
    QColor chooseColour(QWidget* parent, const QColor& initial) override;
};
