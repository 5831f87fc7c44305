// The document commands: New, Open, Save, Save as, the caption, and the editor's text as a document.
#include "tform1.h"

#include "asmhighlighter.h"
#include "codefile.h"
#include "debugcontroller.h"
#include "edithistory.h"
#include "filefaulttexts.h"
#include "linechanges.h"
#include "livecheck.h"
#include "source.h"
#include "unit1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

void TForm1::UpdateCaption()
{
    QString caption = captionBase;
    if (!fileName.isEmpty())
        caption += QLatin1Char('[') + QFileInfo(fileName).fileName() + QLatin1Char(']');
    if (modified)
        caption += QLatin1Char('*');
    setWindowTitle(caption);
    if (debugger)
        debugger->documentShown(fileName);
}

int TForm1::EditorLineCount() const
{
    return CountedLines(Memo2->document());
}

QString TForm1::EditorText() const
{
    // Block by block: toPlainText() would turn non-breaking spaces (1251 byte A0) into blanks.
    QString text;
    for (QTextBlock block = Memo2->document()->begin(); block.isValid(); block = block.next()) {
        if (block != Memo2->document()->begin())
            text += QLatin1Char('\n');
        text += block.text();
    }
    return text;
}

// Runs work on a thread of its own while the window goes on painting, busy; the user's
// keys and clicks wait until it is done.
bool TForm1::WhilePainting(const std::function<bool()>& work)
{
    // A drop or a close taken meanwhile would start a second command inside this one.
    const LongCommand running(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::atomic<bool> done = false;
    bool result = false;
    std::thread worker([&] {
        result = work();
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    QApplication::restoreOverrideCursor();
    return result;
}

// A large text goes in piece by piece, the window painting between the pieces and showing
// that it is busy; the user's keys and clicks wait until it is all there.
void TForm1::SetEditorText(const QString& text)
{
    settingText = true;
    hugeEditsMade = false;  // the steps to undo go with the text
    editHistory->keepCurrentOnly();
    if (text.size() <= kTextStep) {
        Memo2->setPlainText(text);
        settingText = false;
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ReserveGutterWidth(int(text.count(QLatin1Char('\n'))) + 1);
    loadingText = true;
    // A file dropped meanwhile would put its text in among these pieces.
    const LongCommand running(this);
    liveCheck->setSuspended(true);
    QTextDocument* document = Memo2->document();
    // Reading a file is no step to undo: setPlainText forgets the steps before it as well.
    document->setUndoRedoEnabled(false);
    Memo2->clear();
    liveCheck->readAhead(text);
    if (highlighter)
        highlighter->holdColouring();
    QTextCursor end(document);
    for (qsizetype from = 0; from < text.size();) {
        qsizetype to = text.indexOf(QLatin1Char('\n'), from + kTextStep);
        if (to < 0)
            to = text.size();
        end.movePosition(QTextCursor::End);
        end.insertText(text.mid(from, to - from));
        from = to;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (highlighter)
        highlighter->colourWaiting();
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    Memo2->moveCursor(QTextCursor::Start);
    liveCheck->setSuspended(false);
    ReserveGutterWidth(0);
    loadingText = false;
    QApplication::restoreOverrideCursor();
    settingText = false;
}

void TForm1::NewDocument()
{
    settingText = true;
    hugeEditsMade = false;
    editHistory->keepCurrentOnly();
    Memo2->clear();
    settingText = false;
    Memo1->clear();
    DropCompiledCode();
    UpdateGutter();
}

// New, from the menu and from the tool bar alike: an empty document bound to the old file
// would overwrite that file on the next Save.
void TForm1::StartNewDocument()
{
    if (!AskToSaveChanges())
        return;
    NewDocument();
    fileName.clear();
    suggestedName.clear();
    WatchDocumentFile();
    modified = false;
    encoding = TextEncoding::Cp1251;
    byteOrderMark = false;
    UpdateCaption();
}

void TForm1::OpenDocument()
{
    if (!AskToSaveChanges())
        return;
    const QString path = ChooseFile(OpenDialog1);
    if (!path.isEmpty())
        LoadDocument(path);
    UpdateGutter();
    Memo1->clear();
}

bool TForm1::LoadDocument(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        dialogs->showMessage(this, QStringLiteral("Файл не найден"));
        return false;
    }
    auto failed = [&](const QString& reason) {
        dialogs->showError(this, QStringLiteral("Не удалось открыть файл «%1»: %2")
                                     .arg(QDir::toNativeSeparators(path), reason));
        return false;
    };
    const QString tooLarge = QStringLiteral("файл больше 1 ГБ, это не исходный текст");
    if (info.isDir())
        return failed(QStringLiteral("это папка, а не файл"));
    if (info.size() > static_cast<qint64>(SourceBuffer::kMaxBytes))
        return failed(tooLarge);
    DecodedSource decoded;
    QString error;
    bool zeroBytes = false;
    auto read = [&] {
        // Read by the file library rather than QFile, whose reasons are English only.
        std::string bytes, english;
        FileFault fault;
        if (!ReadFileBytes(QFile::encodeName(path).toStdString(), bytes, english, SourceBuffer::kMaxBytes, &fault)) {
            // Grown past the limit since, or a device without an end.
            error = fault.kind == FileFault::Kind::System && fault.code == EFBIG ? tooLarge : FileFaultReason(fault);
            return false;
        }
        zeroBytes = std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
        return DecodeSource(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())), decoded, error);
    };
    if (!(info.size() > kThreadedRead ? WhilePainting(read) : read()))
        return failed(error);

    // The live check encodes the lines as they go in: in the file's encoding, not the last one's.
    encoding = decoded.encoding;
    byteOrderMark = decoded.byteOrderMark;
    SetEditorText(decoded.text);
    DropCompiledCode();
    fileName = info.absoluteFilePath();
    suggestedName.clear();
    WatchDocumentFile();
    modified = false;
    UpdateCaption();
    RememberRecentFile(fileName);
    // Opened as any file is, but a Save would write it back as text and change it.
    if (zeroBytes)
        dialogs->showMessage(this, QStringLiteral("В файле «%1» есть нулевые байты: это не текст. Сохранение "
                                                  "запишет его как текст, с переводами строк CR LF, и файл "
                                                  "изменится.")
                                       .arg(QDir::toNativeSeparators(path)));
    return true;
}

bool TForm1::SaveDocument()
{
    if (fileName.isEmpty())
        return SaveDocumentAs();
    if (!MayOverwriteDocumentFile() || !WriteDocument(fileName))
        return false;
    WatchDocumentFile();
    modified = false;
    UpdateCaption();
    return true;
}

bool TForm1::SaveDocumentAs()
{
    const QString path = ChooseFile(SaveDialog2);
    if (path.isEmpty() || !WriteDocument(path))
        return false;
    fileName = QFileInfo(path).absoluteFilePath();
    suggestedName.clear();
    WatchDocumentFile();
    modified = false;
    UpdateCaption();
    RememberRecentFile(fileName);
    return true;
}

bool TForm1::WriteDocument(const QString& path)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    auto failed = [&](const QString& reason) {
        dialogs->showError(this, QStringLiteral("Не удалось сохранить файл «%1»: %2")
                                     .arg(shownPath, reason));
        return false;
    };
    QByteArray bytes;
    std::string reason;
    FileFault fault;
    const std::string file = QFile::encodeName(path).toStdString();
    // Qt 6.4's QSaveFile renames its temporary file into place even when the buffered write
    // failed at commit (a full disk), so the shared writer of the code files does this too.
    auto write = [&] {
        return WriteFileAtomically(file, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                                   reason, {}, &fault);
    };
    const std::shared_ptr<const CheckInput> kept = KeptLines();
    bool encoded = false;
    if (kept && kept->size() >= kHugeEditLines) {
        // Encoded and written on a thread of its own, the window painting with a busy cursor
        // as for Compile; the file written is not taken for another program's meanwhile.
        const QSignalBlocker quiet(fileWatcher);
        const TextEncoding keptEncoding = encoding;
        const bool keptMark = byteOrderMark;
        const bool written = WhilePainting([&] {
            encoded = KeptLinesBytes(*kept, keptEncoding, keptMark, bytes);
            return encoded && write();
        });
        if (encoded)
            return written || failed(FileFaultReason(fault));
    } else if (kept) {
        encoded = KeptLinesBytes(*kept, encoding, byteOrderMark, bytes);
    }
    TextEncoding target = encoding;
    QString error;
    if (!encoded && !EncodeSource(EditorText(), target, byteOrderMark, bytes, error)) {
        if (target != TextEncoding::Cp1251 || error.isEmpty())
            return failed(error);
        // A character typed from outside code page 1251 need not cost the user the file.
        if (!dialogs->askYesNo(this, QStringLiteral("Файл «%1» нельзя записать в кодовой "
                                                    "странице 1251: %2.\nЗаписать его в UTF-8?")
                                         .arg(shownPath, error)))
            return false;
        target = TextEncoding::Utf8;
        if (!EncodeSource(EditorText(), target, false, bytes, error))
            return failed(error);
    }
    if (!write())
        return failed(FileFaultReason(fault));
    if (target != encoding) {
        encoding = target;
        byteOrderMark = false;
    }
    return true;
}

// Where a file dialog opens: in the document's folder, or the last one a dialog chose in;
// a save dialog suggests the document's name with the dialog's extension.
QString TForm1::DialogStartPath(const EditorFileDialog& dialog) const
{
    const QString& named = fileName.isEmpty() ? suggestedName : fileName;
    if (named.isEmpty())
        return lastFolder;
    const QFileInfo document(named);
    if (dialog.kind == EditorFileDialog::Open)
        return document.absolutePath();
    QString name = document.completeBaseName();
    if (!dialog.defaultSuffix.isEmpty())
        name += QLatin1Char('.') + dialog.defaultSuffix;
    return QDir(document.absolutePath()).filePath(name);
}

QString TForm1::ChosenPath(const EditorFileDialog& dialog, QString path)
{
    if (path.isEmpty())
        return path;
    if (!dialog.defaultSuffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + dialog.defaultSuffix;
    lastFolder = QFileInfo(path).absolutePath();
    return path;
}

// The lines the live check keeps, encoded already, when they are the editor's text in the
// document's encoding; null otherwise.
std::shared_ptr<const CheckInput> TForm1::KeptLines() const
{
    std::shared_ptr<const CheckInput> kept = liveCheck->lines();
    if (kept->size() != Memo2->document()->blockCount() || kept->encoding != encoding)
        return nullptr;
    return kept;
}

// The file's bytes from lines kept encoded: what EncodeSource makes of the whole text, line
// by line, without encoding it again. False when a line holds a character outside the
// encoding (the slow way asks what to do). Reads nothing of the window's: it may run on a
// thread of its own.
bool TForm1::KeptLinesBytes(const CheckInput& kept, TextEncoding encoding, bool byteOrderMark, QByteArray& bytes)
{
    const int lines = kept.size();
    qsizetype size = 3;
    for (int i = 0; i < lines; ++i) {
        if (kept.unencodable[size_t(i)])
            return false;
        size += qsizetype(kept.line(i).size()) + 2;
    }
    bytes.clear();
    bytes.reserve(size);
    if (encoding == TextEncoding::Utf8 && byteOrderMark)
        bytes.append("\xEF\xBB\xBF");
    for (int i = 0; i < lines; ++i) {
        if (i > 0)
            bytes.append("\r\n");
        const std::string_view line = kept.line(i);
        bytes.append(line.data(), qsizetype(line.size()));
    }
    return true;
}

QString TForm1::ChooseFile(const EditorFileDialog& dialog)
{
    EditorFileDialog shown = dialog;
    shown.startPath = DialogStartPath(dialog);
    return ChosenPath(dialog, dialogs->chooseFile(this, shown));
}

QString TForm1::ChooseTapeFile(TapeChoice& choice)
{
    EditorFileDialog shown = SaveDialog3;
    shown.startPath = DialogStartPath(SaveDialog3);
    return ChosenPath(SaveDialog3, dialogs->chooseTapeFile(this, shown, choice));
}

bool TForm1::AskToSaveChanges()
{
    if (!modified)
        return true;
    const QString document =
        fileName.isEmpty() ? QStringLiteral("Документ")
                           : QStringLiteral("Документ «%1»").arg(QFileInfo(fileName).fileName());
    switch (dialogs->askUnsaved(this, document + QStringLiteral(" изменён. Сохранить изменения?"))) {
    case UnsavedAnswer::Save:
        return SaveDocument();
    case UnsavedAnswer::Discard:
        return true;
    case UnsavedAnswer::Cancel:
        break;
    }
    return false;
}
