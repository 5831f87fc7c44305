// The real file dialogs and message boxes of the sprite window.
#include "spritedialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Shows Qt's modal dialogs and gives their answers back as plain values. Both file choices go
// through one helper, which sets up a QFileDialog from the caller's settings, runs it and turns a
// cancel into an empty string; opening and saving differ only in the accept mode they pass. The
// base class's two methods here show nothing and give fixed answers, for implementations that do
// not override them.
QString runFileDialog(QWidget* parent, const FileDialogSettings& settings,
                      QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // Open takes any name: a path that is not there gets its own message from the window.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(settings.nameFilters);
    // value() gives an empty string, not a failure, when initialFilter lies outside the list.
    dialog.selectNameFilter(settings.nameFilters.value(settings.initialFilter));
    dialog.setDefaultSuffix(settings.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

bool SpriteDialogs::askYesNo(QWidget*, const QString&, const QString&)
{
    return true;
}

QColor SpriteDialogs::chooseColour(QWidget*, const QColor&)
{
    return {};
}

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

bool WidgetSpriteDialogs::askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    // No is the default button, so pressing Enter at once declines.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
           == QMessageBox::Yes;
}

QColor WidgetSpriteDialogs::chooseColour(QWidget* parent, const QColor& initial)
{
    return QColorDialog::getColor(initial, parent);
}
