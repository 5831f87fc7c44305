// File > Open from another assembler...: a source of another assembler, converted into a new
// document bound to no file, and what was left in the message list.
#include "tform1.h"

#include "convert.h"
#include "filefaulttexts.h"
#include "unit1.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

// Unsaved changes are settled first, then a file is chosen, converted in memory and decoded, and
// only after all of that has succeeded does the editor's document change. A cancelled dialog or a
// failure returns before that point, so this command has not yet touched the text or the message
// list. Failures of conversion and of decoding end in the same result field, which lets one error
// dialog word them both.
EditorFileDialog OtherAssemblerDialog()
{
    EditorFileDialog dialog;
    dialog.kind = EditorFileDialog::Open;
    dialog.filter = QStringLiteral("Исходный текст ассемблера (*.asm *.a80 *.z80 *.s *.inc *.txt);;Все файлы (*)");
    return dialog;
}

// Unreadable alone needs more than the enum value: its wording comes from the fault kept in the
// result. None gives an empty string, and the caller asks only after a failure.
QString FailureText(const convert::Result& result)
{
    switch (result.failure) {
    case convert::ReadFailure::NotFound: return QStringLiteral("файл не найден");
    case convert::ReadFailure::IsDirectory: return QStringLiteral("это папка, а не файл");
    case convert::ReadFailure::TooLarge: return QStringLiteral("файл больше 1 ГБ, это не исходный текст");
    case convert::ReadFailure::NotText: return QStringLiteral("это не текстовый файл");
    case convert::ReadFailure::TooManyLines: return QStringLiteral("после перевода в нём больше 16777216 строк");
    case convert::ReadFailure::Unreadable: return FileFaultReason(result.readFault);
    case convert::ReadFailure::None: break;
    }
    return {};
}

}  // namespace

void TForm1::SetupConvertCommand()
{
    QAction* item = new QAction(QStringLiteral("Open from another assembler..."), this);
    item->setObjectName(QStringLiteral("OpenFromOtherAssembler1"));
    File1->insertAction(fileCommandsEnd, item);
    connect(item, &QAction::triggered, this, &TForm1::OpenFromOtherAssembler);
}

void TForm1::OpenFromOtherAssembler()
{
    if (!AskToSaveChanges())
        return;
    const QString path = ChooseFile(OtherAssemblerDialog());
    if (path.isEmpty())
        return;
    // The same bytes are compared with each note's file below, so keep this exact string for both
    // uses.
    const std::string source = QFile::encodeName(path).toStdString();
    convert::Result result = convert::ConvertFile(source);
    DecodedSource decoded;
    QString error;
    if (result.failure == convert::ReadFailure::None) {
        const std::string text = result.Text();
        // Decoding also yields the encoding and byte order mark that the new document takes over.
        if (!DecodeSource(QByteArray(text.data(), static_cast<qsizetype>(text.size())), decoded, error))
            result.failure = convert::ReadFailure::NotText;
    }
    if (result.failure != convert::ReadFailure::None) {
        dialogs->showError(this, QStringLiteral("Не удалось перевести файл «%1»: %2")
                                     .arg(QDir::toNativeSeparators(path), FailureText(result)));
        return;
    }

    // A new document: the original stays as it is, whatever is saved.
    SetEditorText(decoded.text);
    encoding = decoded.encoding;
    byteOrderMark = decoded.byteOrderMark;
    fileName.clear();
    // Save suggests what kovrask-asm --convert would write, beside the original.
    const QFileInfo original(path);
    // Only the last suffix is dropped: game.v2.asm suggests game.v2-kovrask.txt in the same
    // folder.
    suggestedName = original.dir().filePath(original.completeBaseName() + QStringLiteral("-kovrask.txt"));
    modified = true;
    UpdateCaption();
    UpdateGutter();
    Memo1->clear();
    const std::string shortName = QFile::encodeName(QFileInfo(path).fileName()).toStdString();
    int left = 0;
    for (convert::Note& note : result.notes) {
        // Notes about the chosen file show its bare name; a note naming another file keeps the
        // name it came with.
        if (note.file == source)
            note.file = shortName;
        left += note.left;
        Memo1->appendPlainText(QString::fromStdString(convert::NoteText(note)));
    }
    const QString done = QStringLiteral("Перевод из «%1» готов").arg(QFileInfo(path).fileName());
    Memo1->appendPlainText(left == 0 ? done : done + QStringLiteral(", не переведено строк: %1").arg(left));
}
