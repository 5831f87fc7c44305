// The real file dialogs and message boxes of the sprite window.
#include "spritedialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

QString runFileDialog(QWidget* parent, const FileDialogSettings& settings,
                      QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // Open takes any name: a path that is not there gets its own message from the window.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(settings.nameFilters);
    dialog.setDefaultSuffix(settings.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString WidgetSpriteDialogs::openFileName(QWidget* parent, const FileDialogSettings& dialog)
{
    return runFileDialog(parent, dialog, QFileDialog::AcceptOpen);
}

QString WidgetSpriteDialogs::saveFileName(QWidget* parent, const FileDialogSettings& dialog)
{
    return runFileDialog(parent, dialog, QFileDialog::AcceptSave);
}

void WidgetSpriteDialogs::showMessage(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}
