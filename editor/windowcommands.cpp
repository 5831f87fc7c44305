// The window's own commands beside the described ones: recent files, Exit, About, keys, dropped files.
#include "tform1.h"

#include "recentfiles.h"
#include "unit1.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStatusBar>

namespace {

// The first local file among dropped things; "" when there is none.
QString DroppedFile(const QMimeData* data)
{
    // Null data, or data without URLs such as dragged text, gives an empty path, which the callers
    // take as "nothing to open".
    if (!data || !data->hasUrls())
        return {};
    // Folders and remote URLs are passed over, and the first regular file wins: a folder, a.asm
    // and b.asm dropped together give a.asm, and b.asm is ignored.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            return url.toLocalFile();
    return {};
}

}  // namespace

void TForm1::SetupRecentFilesMenu()
{
    // The list has to exist before the first fill below, which uses it unchecked.
    recentFiles = std::make_unique<RecentFiles>();
    RecentFiles1 = new QMenu(QStringLiteral("Recent files"), File1);
    RecentFiles1->setObjectName(QStringLiteral("RecentFiles1"));
    File1->addMenu(RecentFiles1);
    // Refilling on each showing means code that changes the list need not touch the menu.
    connect(RecentFiles1, &QMenu::aboutToShow, this, &TForm1::FillRecentFilesMenu);
    FillRecentFilesMenu();
}

void TForm1::FillRecentFilesMenu()
{
    const QStringList gone = recentFiles->dropMissing();
    if (!gone.isEmpty()) {
        QStringList names;
        for (const QString& path : gone)
            names.append(QFileInfo(path).fileName());
        statusBar()->showMessage(QStringLiteral("Из списка недавних файлов убраны файлы, которых "
                                                "больше нет: %1")
                                     .arg(names.join(QStringLiteral(", "))),
                                 8000);
    }
    // Clearing deletes the items the menu owns, and their connections go with them, so repeated
    // fills do not pile up handlers.
    RecentFiles1->clear();
    const QStringList& files = recentFiles->files();
    for (int k = 0; k < files.size(); ++k) {
        // The handler keeps its own copy of the path, as the list may change before the item is
        // chosen.
        const QString path = files.at(k);
        // The number becomes the item's mnemonic: the first file shows as "1" and answers to that
        // key. The path is put in last, so a "%1" inside a file name stays as it is.
        QAction* item = RecentFiles1->addAction(
            QStringLiteral("&%1  %2").arg(k + 1).arg(QDir::toNativeSeparators(path)));
        connect(item, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
    }
    if (files.isEmpty()) {
        // A disabled line stands in for the files, and the return leaves out "Clear list", which
        // would have nothing to clear.
        RecentFiles1->addAction(QStringLiteral("No recent files"))->setEnabled(false);
        return;
    }
    RecentFiles1->addSeparator();
    connect(RecentFiles1->addAction(QStringLiteral("Clear list")), &QAction::triggered, this,
            [this] { recentFiles->clear(); });
}

void TForm1::RememberRecentFile(const QString& path)
{
    // Does nothing until SetupRecentFilesMenu has made the list.
    if (recentFiles)
        recentFiles->add(path);
}

void TForm1::OpenRecentFile(const QString& path)
{
    // A refusal here leaves both the document and the list untouched.
    if (!AskToSaveChanges())
        return;
    // The menu dropped missing files when it was filled, but this one may have vanished since,
    // even while the question above was open.
    if (!QFileInfo(path).isFile()) {
        recentFiles->remove(path);
        dialogs->showMessage(this, QStringLiteral("Файла «%1» больше нет: он убран из списка "
                                                  "недавних файлов.")
                                       .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // A failed load keeps the old document, so its gutter and messages are kept too.
    if (LoadDocument(path)) {
        UpdateGutter();
        Memo1->clear();
    }
}

void TForm1::SetupExitCommand()
{
    File1->addSeparator();
    Exit1 = File1->addAction(QStringLiteral("Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Going through close() brings Exit to closeEvent, like any other way of closing the window.
    connect(Exit1, &QAction::triggered, this, &QWidget::close);
}

void TForm1::SetupHelpMenu()
{
    Help1 = menuBar()->addMenu(QStringLiteral("Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    About1 = Help1->addAction(QStringLiteral("About"));
    About1->setObjectName(QStringLiteral("About1"));
    connect(About1, &QAction::triggered, this, [this] {
        dialogs->showMessage(this, QStringLiteral("Kovrask: редактор и ассемблер Z80 для ZX "
                                                  "Spectrum.\n\nТот же ассемблер работает в "
                                                  "командной строке: kovrask-asm."));
    });
}

// Keys of the whole window that are no item's shortcut: the described items keep none.
void TForm1::SetupWindowShortcuts()
{
    // Each shortcut is a child of the window and works wherever the focus is within it.
    auto bind = [this](QKeySequence keys, auto command) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, command);
        return shortcut;
    };
    bind(QKeySequence(Qt::Key_F7), [this] { CompileDocument(); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), [this] { CompileDocument(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_F5), [this] { RunProgram(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { StartNewDocument(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OpenDocument(); });
    // Alt and a menu's first letter opens it, as a mnemonic would, without an "&" in the
    // described captions.
    for (QAction* menu : menuBar()->actions()) {
        // Only menus already in the bar get a key, so this must run after they are added. "File"
        // gives Alt+F; first letters must differ, since Qt activates neither of two equal
        // shortcuts.
        const QString caption = menu->text();
        if (caption.isEmpty())
            continue;
        bind(QKeySequence(QStringLiteral("Alt+") + caption.at(0)),
             [this, menu] { menuBar()->setActiveAction(menu); });
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    // Only looks for a file; the question about unsaved changes waits for the drop itself.
    if (!runningLong && !DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    // The flag is tested again because a long command may have begun since the drag entered.
    if (!runningLong && OpenDroppedFile(event->mimeData()))
        event->acceptProposedAction();
}

// A file dropped on the window opens as Open would open it, after asking about changes.
bool TForm1::OpenDroppedFile(const QMimeData* data)
{
    const QString path = DroppedFile(data);
    // The path is tested first, so a drop without a file never raises the question about changes.
    if (path.isEmpty() || !AskToSaveChanges())
        return false;
    if (LoadDocument(path)) {
        UpdateGutter();
        Memo1->clear();
    }
    // True even when loading failed: the drop was handled, and LoadDocument has told the user.
    return true;
}

bool TForm1::AcceptsDroppedFile(const QMimeData* data)
{
    // Looks at the data alone; whether a long command is running is left to the caller.
    return !DroppedFile(data).isEmpty();
}
