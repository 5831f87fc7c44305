// The real file dialogs and message boxes of the main window, and the start of the emulator.
#include "editordialogs.h"

#include "emulatorrun.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

QString Title()
{
    // Qt gives the executable's name when no application name was set, so the fixed title is a
    // last resort.
    return QApplication::applicationName().isEmpty() ? QStringLiteral("Kovrask")
                                                      : QApplication::applicationName();
}

// The dialog's settings on a box about to be shown.
void SetUp(QFileDialog& box, const EditorFileDialog& dialog)
{
    box.setAcceptMode(dialog.kind == EditorFileDialog::Open ? QFileDialog::AcceptOpen
                                                            : QFileDialog::AcceptSave);
    // Saving must accept a name that does not exist yet; opening must not.
    box.setFileMode(dialog.kind == EditorFileDialog::Open ? QFileDialog::ExistingFile
                                                          : QFileDialog::AnyFile);
    // "A (*.a);;B (*.b)" becomes two filters, and only with more than one can the user's pick
    // change the suffix below.
    const QStringList filters = dialog.filter.split(QStringLiteral(";;"));
    box.setNameFilters(filters);
    box.setDefaultSuffix(dialog.defaultSuffix);
    if (dialog.kind == EditorFileDialog::Save && !dialog.defaultSuffix.isEmpty()
        && filters.size() > 1) {
        // A name typed while "TZX" is picked must not get the first type's ".tap".
        QObject::connect(&box, &QFileDialog::filterSelected, &box, [&box](const QString& filter) {
            // "TZX (*.tzx)" yields "tzx". A filter such as "(*)" or "(*.a *.b)" does not match,
            // and the suffix set before stays.
            static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([^)\\s;]+)\\)"));
            const QRegularExpressionMatch match = pattern.match(filter);
            if (match.hasMatch())
                box.setDefaultSuffix(match.captured(1));
        });
    }
    const QFileInfo start(dialog.startPath);
    if (dialog.startPath.isEmpty())
        return;
    // An existing folder is opened as it is. Otherwise the path is split: "/a/b/x.tap" opens /a/b
    // and suggests x.tap, whether or not that file exists.
    if (start.isDir()) {
        box.setDirectory(dialog.startPath);
    } else {
        box.setDirectory(start.absolutePath());
        box.selectFile(start.fileName());
    }
}

// Runs the dialog until it closes. Cancelling and accepting without a file both give an empty
// string, so callers need one test.
QString Chosen(QFileDialog& box)
{
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return {};
    return box.selectedFiles().constFirst();
}

}  // namespace

QString WidgetEditorDialogs::chooseFile(QWidget* parent, const EditorFileDialog& dialog)
{
    QFileDialog box(parent);
    SetUp(box, dialog);
    return Chosen(box);
}

// Qt's own dialog, not the desktop's, so that the tape's options can stand under the file's.
QString WidgetEditorDialogs::chooseTapeFile(QWidget* parent, const EditorFileDialog& dialog,
                                            TapeChoice& choice)
{
    QFileDialog box(parent);
    // Set before the other properties, as Qt asks for this option, and needed for the layout used
    // below: a native dialog has no grid to add rows to.
    box.setOption(QFileDialog::DontUseNativeDialog);
    SetUp(box, dialog);
    // The box owns the added widgets, so their values must be read before it goes out of scope.
    auto* name = new QLineEdit(choice.name, &box);
    name->setObjectName(QStringLiteral("tapeNameEdit"));
    // The length limit cuts a longer name passed in, and the validator refuses typed characters
    // outside the range, such as Cyrillic letters. An empty name is accepted.
    name->setMaxLength(10);
    name->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[ -~]{0,10}")), name));
    auto* loader = new QCheckBox(QStringLiteral("Загрузчик на Бейсике перед кодом"), &box);
    loader->setObjectName(QStringLiteral("tapeLoaderBox"));
    loader->setChecked(choice.withLoader);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // Rows count from 0, so rowCount is the first free one: with 4 rows, the name goes in row
        // 4 and the check box in row 5, under the name.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QStringLiteral("Имя на ленте:"), &box), row, 0);
        grid->addWidget(name, row, 1);
        grid->addWidget(loader, row + 1, 1);
    }
    const QString path = Chosen(box);
    // Cancelling leaves choice as the caller passed it, even if the fields were changed.
    if (!path.isEmpty()) {
        choice.name = name->text();
        choice.withLoader = loader->isChecked();
    }
    return path;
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
    // Save is the default button, so Enter keeps the changes. Whatever is neither Save nor
    // Discard, closing the box included, ends as Cancel, and no changes are dropped by accident.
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
    // No is the default button, so a stray Enter does not agree to anything.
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
    // The started program is not tied to the local QProcess and runs on after it is destroyed.
    if (process.startDetached())
        return true;
    // The reason is worked out afterwards from the program's path and file, and error is written
    // only on failure.
    error = ProgramStartFailure(program);
    return false;
}

bool WidgetEditorDialogs::startEmulator(EmulatorRun& run, const QString& program,
                                        const QStringList& arguments, QString& error)
{
    // Unlike startDetached, run keeps the process and ends it when run is destroyed. Start ends
    // the previous emulator first, so that one is gone even when the new one fails to start.
    return run.Start(program, arguments, error);
}
