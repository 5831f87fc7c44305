// The document's file watched on disk: changed by another program, a bar offers to reload it,
// and Save asks before writing over such a change.
#include "tform1.h"

#include "noticebar.h"
#include "unit1.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

TForm1::FileStamp StampOf(const QString& path)
{
    const QFileInfo info(path);
    TForm1::FileStamp stamp;
    stamp.exists = info.exists();
    if (stamp.exists) {
        stamp.modified = info.lastModified();
        stamp.changed = info.metadataChangeTime();
        stamp.size = info.size();
    }
    return stamp;
}

}  // namespace

bool TForm1::FileStamp::operator==(const FileStamp& other) const
{
    return exists == other.exists && modified == other.modified && changed == other.changed && size == other.size;
}

void TForm1::SetupFileWatch()
{
    fileWatcher = new QFileSystemWatcher(this);
    connect(fileWatcher, &QFileSystemWatcher::fileChanged, this, &TForm1::DocumentFileChanged);
    fileChangedBar = new NoticeBar;
    editorPane->insertWidget(0, fileChangedBar);
    connect(fileChangedBar, &NoticeBar::reloadChosen, this, &TForm1::ReloadDocument);
    connect(fileChangedBar, &NoticeBar::keepChosen, this, [this] {
        declinedStamp = StampOf(fileName);
        Memo2->setFocus();
    });
}

// The document is now what its file holds (opened or saved): watch it from here.
void TForm1::WatchDocumentFile()
{
    const QStringList watched = fileWatcher->files();
    if (!watched.isEmpty())
        fileWatcher->removePaths(watched);
    documentStamp = StampOf(fileName);
    declinedStamp = FileStamp();
    fileChangedBar->hide();
    if (!fileName.isEmpty() && documentStamp.exists)
        fileWatcher->addPath(fileName);
}

// Another program wrote the file: a bar over the editor offers to read it again, without
// stopping the user's typing with a question.
void TForm1::DocumentFileChanged(const QString& path)
{
    if (path != fileName)
        return;
    // A file replaced by renaming another over it is no longer watched under its name.
    if (QFileInfo::exists(path) && !fileWatcher->files().contains(path))
        fileWatcher->addPath(path);
    const FileStamp now = StampOf(path);
    // No text declined is a stamp of no file: a removed file is no such stamp.
    if (now == documentStamp || (declinedStamp.exists && now == declinedStamp)) {
        if (now == documentStamp)
            fileChangedBar->hide();
        return;
    }
    const QString shown = QDir::toNativeSeparators(path);
    if (!now.exists) {
        fileChangedBar->hide();
        statusBar()->showMessage(
            QStringLiteral("Файл «%1» удалён или переименован другой программой").arg(shown));
        return;
    }
    fileChangedBar->showNotice(
        modified ? QStringLiteral("Файл «%1» изменён другой программой, а изменения в редакторе не "
                                  "сохранены. Перечитать файл, потеряв их?")
                       .arg(shown)
                 : QStringLiteral("Файл «%1» изменён другой программой. Перечитать его?").arg(shown));
}

// Reads the document's file again; the cursor stays on its line, as far as the new text goes.
void TForm1::ReloadDocument()
{
    const int line = Memo2->textCursor().blockNumber();
    if (!LoadDocument(fileName))
        return;
    Memo1->clear();
    const QTextBlock block =
        Memo2->document()->findBlockByNumber(qMin(line, Memo2->document()->blockCount() - 1));
    Memo2->setTextCursor(QTextCursor(block));
    Memo2->setFocus();
}

// Before Save writes over the document's file: true when it is still as this window left
// it, or the user agrees to write over what another program made of it.
bool TForm1::MayOverwriteDocumentFile()
{
    const FileStamp now = StampOf(fileName);
    if (!now.exists || now == documentStamp)
        return true;
    const bool overwrite = dialogs->askYesNo(
        this, QStringLiteral("Файл «%1» изменён другой программой после того, как его открыли или "
                             "сохранили здесь.\nЗаписать текст редактора поверх него?")
                  .arg(QDir::toNativeSeparators(fileName)));
    return overwrite;
}
