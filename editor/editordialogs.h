// How the main window asks the user (file dialogs, questions) and tells them (message boxes):
// the program shows the real dialogs, tests answer them.
#pragma once

#include <QString>

class QWidget;

// The settings of one file dialog of the window (OpenDialog1, SaveDialog1, SaveDialog2).
struct EditorFileDialog {
    enum Kind { Open, Save };
    Kind kind = Open;
    QString filter;         // one file type, as "Name (*.ext)"
    QString defaultSuffix;  // added to a name typed without an extension; "" for none
};

// What to do with unsaved changes before they would be lost.
enum class UnsavedAnswer { Save, Discard, Cancel };

class EditorDialogs {
public:
    virtual ~EditorDialogs() = default;
    // The chosen path, or "" when the user cancels.
    virtual QString chooseFile(QWidget* parent, const EditorFileDialog& dialog) = 0;
    // A message box with one OK button.
    virtual void showMessage(QWidget* parent, const QString& text) = 0;
    // A message box for a failure: what failed, the file, the system's reason.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    virtual UnsavedAnswer askUnsaved(QWidget* parent, const QString& text) = 0;
    // Yes or no; closing the box counts as no.
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0;
};

// QFileDialog and QMessageBox.
class WidgetEditorDialogs : public EditorDialogs {
public:
    QString chooseFile(QWidget* parent, const EditorFileDialog& dialog) override;
    void showMessage(QWidget* parent, const QString& text) override;
    void showError(QWidget* parent, const QString& text) override;
    UnsavedAnswer askUnsaved(QWidget* parent, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& text) override;
};
