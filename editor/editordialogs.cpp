// The real file dialogs and message boxes of the main window, and the start of the emulator.
#include "editordialogs.h"

#include "emulatorrun.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>

namespace {

QString Title()
{
    return QApplication::applicationName().isEmpty() ? QStringLiteral("Kovrask")
                                                      : QApplication::applicationName();
}

}  // namespace

QString WidgetEditorDialogs::chooseFile(QWidget* parent, const EditorFileDialog& dialog)
{
    QFileDialog box(parent);
    box.setAcceptMode(dialog.kind == EditorFileDialog::Open ? QFileDialog::AcceptOpen
                                                            : QFileDialog::AcceptSave);
    box.setFileMode(dialog.kind == EditorFileDialog::Open ? QFileDialog::ExistingFile
                                                          : QFileDialog::AnyFile);
    const QStringList filters = dialog.filter.split(QStringLiteral(";;"));
    box.setNameFilters(filters);
    box.setDefaultSuffix(dialog.defaultSuffix);
    if (dialog.kind == EditorFileDialog::Save && !dialog.defaultSuffix.isEmpty()
        && filters.size() > 1) {
        // A name typed while "TZX" is picked must not get the first type's ".tap".
        QObject::connect(&box, &QFileDialog::filterSelected, &box, [&box](const QString& filter) {
            static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([^)\\s;]+)\\)"));
            const QRegularExpressionMatch match = pattern.match(filter);
            if (match.hasMatch())
                box.setDefaultSuffix(match.captured(1));
        });
    }
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return {};
    return box.selectedFiles().constFirst();
}

void WidgetEditorDialogs::showMessage(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, Title(), text);
}

void WidgetEditorDialogs::showError(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, Title(), text);
}

UnsavedAnswer WidgetEditorDialogs::askUnsaved(QWidget* parent, const QString& text)
{
    const auto answer = QMessageBox::warning(parent, Title(), text,
                                             QMessageBox::Save | QMessageBox::Discard
                                                 | QMessageBox::Cancel,
                                             QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return UnsavedAnswer::Save;
    if (answer == QMessageBox::Discard)
        return UnsavedAnswer::Discard;
    return UnsavedAnswer::Cancel;
}

bool WidgetEditorDialogs::askYesNo(QWidget* parent, const QString& text)
{
    return QMessageBox::question(parent, Title(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
           == QMessageBox::Yes;
}

bool WidgetEditorDialogs::startDetached(const QString& program, const QStringList& arguments,
                                        QString& error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached())
        return true;
    error = process.errorString();
    return false;
}

bool WidgetEditorDialogs::startEmulator(EmulatorRun& run, const QString& program,
                                        const QStringList& arguments, QString& error)
{
    return run.Start(program, arguments, error);
}
