// How the main window asks the user (file dialogs, questions), tells them (message boxes) and
// starts the emulator: the program shows the real dialogs and starts processes, tests answer.
#pragma once

#include <QString>
#include <QStringList>

class EmulatorRun;
class QWidget;

// The settings of one file dialog of the window (OpenDialog1, SaveDialog1, SaveDialog2,
// SaveDialog3).
struct EditorFileDialog {
    enum Kind { Open, Save };
    Kind kind = Open;
    // The file types, each as "Name (*.ext)", separated by ";;"; the first is chosen at first.
    QString filter;
    // Added to a name typed without an extension; "" for none. Where a save dialog offers
    // several types, the extension of the type the user picks takes its place.
    QString defaultSuffix;
    // Where the dialog opens: a folder, or a file in it whose name it suggests; "" for the
    // working folder. Set by the window each time it shows the dialog.
    QString startPath;
};

// What Save tape's dialog offers beside the file: the name in the tape's headers (up to 10
// characters from blank to ~) and whether the BASIC loader goes before the code.
struct TapeChoice {
    QString name;
    bool withLoader = true;
};

// What to do with unsaved changes before they would be lost.
enum class UnsavedAnswer { Save, Discard, Cancel };

class EditorDialogs {
public:
    virtual ~EditorDialogs() = default;
    // The chosen path, or "" when the user cancels.
    virtual QString chooseFile(QWidget* parent, const EditorFileDialog& dialog) = 0;
    // Save tape's file dialog, which also offers choice for the user to change.
    virtual QString chooseTapeFile(QWidget* parent, const EditorFileDialog& dialog,
                                   TapeChoice& choice) = 0;
    // A message box with one OK button.
    virtual void showMessage(QWidget* parent, const QString& text) = 0;
    // A message box for a failure: what failed, the file, the system's reason.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    virtual UnsavedAnswer askUnsaved(QWidget* parent, const QString& text) = 0;
    // Yes or no; closing the box counts as no.
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0;
    // Starts program with the arguments, each one argument (no shell), as a process of its
    // own that outlives the window; false with the reason, in Russian, when it does not start.
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               QString& error) = 0;
    // Starts the emulator of Run in place of the one started before, watched as it starts
    // (EmulatorRun::Start); false with the reason, in Russian. Dialogs that start nothing for
    // real (a test's) have it recorded as startDetached.
    virtual bool startEmulator(EmulatorRun& run, const QString& program, const QStringList& arguments,
                               QString& error)
    {
        (void)run;
        return startDetached(program, arguments, error);
    }
};

// QFileDialog, QMessageBox and QProcess.
class WidgetEditorDialogs : public EditorDialogs {
public:
    QString chooseFile(QWidget* parent, const EditorFileDialog& dialog) override;
    QString chooseTapeFile(QWidget* parent, const EditorFileDialog& dialog,
                           TapeChoice& choice) override;
    void showMessage(QWidget* parent, const QString& text) override;
    void showError(QWidget* parent, const QString& text) override;
    UnsavedAnswer askUnsaved(QWidget* parent, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& text) override;
    bool startDetached(const QString& program, const QStringList& arguments,
                       QString& error) override;
    bool startEmulator(EmulatorRun& run, const QString& program, const QStringList& arguments,
                       QString& error) override;
};
