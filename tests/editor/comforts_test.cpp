// What users of a code editor expect beside the described window: recent files, Exit, About,
// keys, Alt+letter menus, zoom, dropped files, indenting new lines.
#include "editortesting.h"

#include "noticebar.h"
#include "recentfiles.h"

#include <QLabel>
#include <QPushButton>

#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWheelEvent>

// Each test builds a real window in WindowUnderTest and drives it by keys, menu actions or sent
// events. The user's replies are put in w.dialogs beforehand: names for file dialogs, answers
// about unsaved changes, and yes or no. They are used in order, so a test with two questions lists
// two answers. What the window showed is read back from the same object.
class ComfortsTest : public QObject {
    Q_OBJECT

private:
    // One folder serves all tests of the run and goes when the test object does. Unlike the
    // settings, it isn't emptied between tests, so two tests that use one name, such as saved.txt,
    // meet the same path and must write the contents they rely on.
    QTemporaryDir dir;

    // Makes a file in the test folder and gives its full path, replacing any earlier contents. The
    // default text ends in CR LF, while the editor's text is compared with plain \n; tests of
    // saving check that the CR LF comes back on disk.
    QString file(const QString& name, const QByteArray& text = "        NOP\r\n")
    {
        const QString path = dir.filePath(name);
        WriteBytes(path, text);
        return path;
    }

    // The paths the File > Recent files menu offers, as the user reads them.
    static QStringList RecentItems(TForm1& window)
    {
        // The menu is filled when it is about to open. Sending the signal by hand fills it without
        // a popup; the same step drops files that are gone.
        emit window.RecentFiles1->aboutToShow();
        QStringList items;
        // Separators, disabled entries and entries without a leading & are not files. The path is
        // all that follows the first double space: "&1  /tmp/f1.txt" gives "/tmp/f1.txt", and a
        // double space inside the path itself would survive.
        for (QAction* item : window.RecentFiles1->actions())
            if (!item->isSeparator() && item->isEnabled() && item->text().startsWith(QLatin1Char('&')))
                items.append(item->text().section(QStringLiteral("  "), 1));
        return items;
    }

    // Here k counts the menu's raw actions, not the filtered paths of RecentItems; 0 is the newest
    // file. The menu is filled anew on each call, so files missing by then are already out of it.
    static QAction* RecentItem(TForm1& window, int k)
    {
        emit window.RecentFiles1->aboutToShow();
        return window.RecentFiles1->actions().at(k);
    }

    // Plays a drag from a file manager as two events, the enter and then the drop. Callers pass a
    // viewport, since that is the widget of a scroll area that receives drops. QVERIFY returns
    // from the function it stands in, so this helper must stay void.
    static void dropOn(QWidget* target, const QString& path)
    {
        // The events hold only a pointer to the data. sendEvent delivers at once, so a local that
        // outlives both calls is enough.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // In a real drag, a widget that refuses the enter never gets the drop. Sent by hand, the
        // drop would arrive regardless, so the acceptance is checked here.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
    }

private slots:
    void init()
    {
        // QTest calls init before each test and each data row. The recent files outlive a window
        // through the settings, so without this a test would start with the list of the one
        // before.
        QSettings().clear();
    }

    // The last eight files opened or saved under a name, newest first, also in the next run.
    void recentFilesKeepTheLastEight()
    {
        // Newest first, as in the menu, so the two can be compared directly.
        QStringList opened;
        {
            // The inner scope destroys this window before the next is built, so the list checked
            // at the end must come from what was stored.
            WindowUnderTest w;
            QCOMPARE(RecentItems(*w.window), QStringList());
            // Two more than the list holds: f1 and f2 must fall out, leaving f10 down to f3.
            for (int k = 1; k <= 10; ++k) {
                opened.prepend(file(QStringLiteral("f%1.txt").arg(k)));
                QVERIFY(w->LoadDocument(opened.first()));
            }
            QCOMPARE(RecentItems(*w.window), opened.mid(0, 8));
            // Opening one again brings it to the top, once.
            QVERIFY(w->LoadDocument(opened.at(5)));
            // With f10 at index 0, index 5 is f5. The size stays 8 because its old entry is moved,
            // not repeated.
            QCOMPARE(RecentItems(*w.window).first(), opened.at(5));
            QCOMPARE(RecentItems(*w.window).size(), 8);
            // Save as adds the new name.
            w.dialogs.files = {dir.filePath(QStringLiteral("saved.txt"))};
            QVERIFY(w->SaveDocumentAs());
            QCOMPARE(RecentItems(*w.window).first(), dir.filePath(QStringLiteral("saved.txt")));
        }
        WindowUnderTest next;
        QCOMPARE(RecentItems(*next.window).size(), 8);
        QCOMPARE(RecentItems(*next.window).first(), dir.filePath(QStringLiteral("saved.txt")));
    }

    void recentFileOpensAfterAskingAboutChanges()
    {
        const QString first = file(QStringLiteral("first.txt"), "        HALT\r\n");
        WindowUnderTest w;
        QVERIFY(w->LoadDocument(first));
        // The loaded text is unchanged, so a new document needs no answer; the typing after it
        // makes the change that is asked about.
        w->NewDocument();
        QTest::keyClicks(w->Memo2, "        NOP");
        // One answer for each trigger below: Cancel keeps the typed text, Discard lets the file
        // in.
        w.dialogs.unsaved = {UnsavedAnswer::Cancel, UnsavedAnswer::Discard};
        RecentItem(*w.window, 0)->trigger();
        QCOMPARE(w->EditorText(), QStringLiteral("        NOP"));
        RecentItem(*w.window, 0)->trigger();
        QCOMPARE(w->EditorText(), QStringLiteral("        HALT\n"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Kovrask[first.txt]"));
        QVERIFY(w.dialogs.settled());
    }

    // Files that are gone are dropped from the list, with a word of it.
    void missingRecentFilesAreDroppedWithANote()
    {
        const QString kept = file(QStringLiteral("kept.txt"));
        const QString gone = file(QStringLiteral("gone.txt"));
        const QString later = file(QStringLiteral("later.txt"));
        WindowUnderTest w;
        for (const QString& path : {kept, gone, later})
            QVERIFY(w->LoadDocument(path));
        QVERIFY(QFile::remove(gone));
        // Filling the menu is what finds the file gone, and the note in the status bar comes from
        // that same step.
        QCOMPARE(RecentItems(*w.window), (QStringList{later, kept}));
        QVERIFY(w->statusBar()->currentMessage().contains(QStringLiteral("gone.txt")));

        // Gone between showing the menu and picking the item: told in a box, dropped too.
        QAction* item = RecentItem(*w.window, 0);
        // The menu is already filled, so the item still names this file and its loss shows only
        // when it is picked.
        QVERIFY(QFile::remove(later));
        item->trigger();
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY(w.dialogs.messages.at(0).contains(QDir::toNativeSeparators(later)));
        // Read from the stored list, not through RecentItems: filling the menu drops missing files
        // by itself and would hide whether picking the item had done so.
        QCOMPARE(RecentFiles().files(), QStringList{kept});
    }

    void exitAsksAboutChangesAndAboutTells()
    {
        WindowUnderTest w;
        QVERIFY(w->Exit1->shortcut() == QKeySequence(QStringLiteral("Ctrl+Q")));
        QTest::keyClicks(w->Memo2, "x");
        w.dialogs.unsaved = {UnsavedAnswer::Cancel};
        w->Exit1->trigger();
        QVERIFY(w->isVisible());
        w.dialogs.unsaved = {UnsavedAnswer::Discard};
        // The cancelled exit left the change in place, so this one asks again. The key goes to the
        // editor to show that the shortcut works while typing.
        QTest::keyClick(w->Memo2, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!w->isVisible());
        QVERIFY(w.dialogs.settled());

        WindowUnderTest other;
        other->About1->trigger();
        QCOMPARE(other.dialogs.messages.size(), 1);
        QVERIFY(other.dialogs.messages.at(0).contains(QStringLiteral("ассемблер Z80")));
        QCOMPARE(other->menuBar()->actions().constLast()->text(), QStringLiteral("Help"));
    }

    // F7 and Ctrl+Shift+B compile, Ctrl+F5 runs (compiling first); the debugger's keys are
    // the debugger's alone.
    void windowKeys()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QStringLiteral("        LD A,999\n"));
        w->Memo2->setFocus();
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_F7), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B),
                                         QKeySequence(Qt::CTRL | Qt::Key_F5)}) {
            // Without clearing, the error left by the key before would pass for this one's.
            w->Memo1->clear();
            QTest::keySequence(w->Memo2, keys);
            QCOMPARE(MessageLines(*w.window).constLast(), QStringLiteral("Строка 1: Ошибка"));
        }
        QCOMPARE(w->EditorText(), QStringLiteral("        LD A,999\n"));
        // Keys can be bound by a QShortcut or by an action, so both are gathered. Actions whose
        // parent is named DebugController are left out, as they may hold the reserved keys.
        QList<QKeySequence> bound;
        for (QShortcut* shortcut : w->findChildren<QShortcut*>())
            bound += shortcut->keys();
        for (QAction* action : w->findChildren<QAction*>())
            if (action->parent()->objectName() != QLatin1String("DebugController"))
                bound += action->shortcuts();
        for (const char* reserved : {"F5", "Shift+F5", "F9", "F10", "Ctrl+F10", "F11", "Shift+F11"})
            QVERIFY2(!bound.contains(QKeySequence(QLatin1String(reserved))), reserved);

        // Ctrl+O and Ctrl+N each ask about the changed text. The empty file name cancels the open
        // dialog, so the text is still there, changed, when Ctrl+N asks.
        w.dialogs.unsaved = {UnsavedAnswer::Discard, UnsavedAnswer::Discard};
        w.dialogs.files = {QString()};
        QTest::keyClick(w->Memo2, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(w.dialogs.fileDialogs.size(), 1);
        QTest::keyClick(w->Memo2, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w->EditorText(), QString());
        QVERIFY(w.dialogs.settled());
    }

    // Alt and a menu's letter opens the menu and types nothing.
    void altLetterOpensItsMenu_data()
    {
        // The letter is a char, as keyClick takes it. The menu names below are plain literals,
        // which QTest stores as QString, matching the second column.
        QTest::addColumn<char>("letter");
        QTest::addColumn<QString>("menu");
        QTest::newRow("file") << 'F' << "File";
        QTest::newRow("edit") << 'E' << "Edit";
        QTest::newRow("view") << 'V' << "View";
        QTest::newRow("compiler") << 'C' << "Compiler";
        QTest::newRow("tools") << 'T' << "Tools";
        QTest::newRow("help") << 'H' << "Help";
    }
    void altLetterOpensItsMenu()
    {
        QFETCH(char, letter);
        QFETCH(QString, menu);
        WindowUnderTest w;
        w->Memo2->setFocus();
        QTest::keyClick(w->Memo2, letter, Qt::AltModifier);
        // A letter that no menu claimed could end up in the text; an empty editor shows it was
        // taken as a menu key.
        QCOMPARE(w->EditorText(), QString());
        QVERIFY(w->menuBar()->activeAction());
        QCOMPARE(w->menuBar()->activeAction()->text(), menu);
        QVERIFY(w->menuBar()->activeAction()->menu()->isVisible());
        // An open popup holds the keyboard and mouse, so it is closed before the window goes.
        w->menuBar()->activeAction()->menu()->close();
    }

    // File dialogs open in the document's folder, save dialogs on its name with their
    // extension; without a document, in the folder a dialog last chose in.
    void fileDialogsStartAtTheDocument()
    {
        WindowUnderTest w;
        w.dialogs.files = {QString()};
        w->Load1->trigger();
        // No document and no earlier choice: the start path is left empty.
        QCOMPARE(w.dialogs.fileDialogs.constLast().startPath, QString());
        const QString elsewhere = dir.filePath(QStringLiteral("sub"));
        QVERIFY(QDir().mkpath(elsewhere));
        // Choosing a file here is what sets the folder expected next; the cancelled dialog before
        // it set none.
        w.dialogs.files = {QDir(elsewhere).filePath(QStringLiteral("out.zx-code"))};
        w->Memo2->setPlainText(QStringLiteral("        NOP\n"));
        w->Savebytes1->trigger();
        w.dialogs.files = {QString()};
        w->s1->trigger();
        QCOMPARE(w.dialogs.fileDialogs.constLast().startPath, elsewhere);

        const QString document = file(QStringLiteral("game.txt"), "        ORG 32768\r\n        RET\r\n");
        QVERIFY(w->LoadDocument(document));
        // Each command with the path its dialog must start at. Opening starts at the folder alone;
        // the save dialogs add the document's name, with .txt replaced by their own extension, so
        // game.txt becomes game.tap for the tape.
        const QList<std::pair<QAction*, QString>> cases = {
            {w->Load1, dir.path()},
            {w->s1, dir.filePath(QStringLiteral("game.txt"))},
            {w->Savebytes1, dir.filePath(QStringLiteral("game.zx-code"))},
            {w->Savetape1, dir.filePath(QStringLiteral("game.tap"))},
        };
        for (const auto& [command, start] : cases) {
            w->CompileDocument();  // Save code has code to save
            // An empty name cancels the dialog: only its start path matters, and nothing is
            // written.
            w.dialogs.files = {QString()};
            command->trigger();
            QCOMPARE(w.dialogs.fileDialogs.constLast().startPath, start);
        }
        QVERIFY(w.dialogs.settled());
    }

    // A file written by another program is noticed: a bar offers to read it again, keeping
    // the cursor's line; declining keeps the editor's text.
    void fileChangedOnDiskIsOfferedForReloading_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("reload");
        // There is no row for edited text that is kept: the check for keeping expects the three
        // NOP lines as loaded, without the typed "; mine".
        QTest::newRow("reload") << false << true;
        QTest::newRow("keep") << false << false;
        QTest::newRow("edited, reload") << true << true;
    }
    void fileChangedOnDiskIsOfferedForReloading()
    {
        QFETCH(bool, edited);
        QFETCH(bool, reload);
        const QString path = file(QStringLiteral("watched.txt"), "        NOP\r\n        NOP\r\n        NOP\r\n");
        WindowUnderTest w;
        QVERIFY(w->LoadDocument(path));
        // The second line, which also exists in the two-line text written below, so a reload can
        // keep the cursor on it.
        w->Memo2->setTextCursor(QTextCursor(w->Memo2->document()->findBlockByNumber(1)));
        if (edited)
            QTest::keyClicks(w->Memo2, "; mine");
        QVERIFY(WriteBytes(path, "        HALT\r\n        RET\r\n"));
        NoticeBar* bar = w->fileChangedNotice();
        // Word of a change on disk comes through the event loop, so the check is repeated until
        // the bar shows or the time runs out.
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(bar->text->text().contains(QStringLiteral("изменён другой программой")));
        QCOMPARE(bar->text->text().contains(QStringLiteral("не сохранены")), edited);
        QTest::mouseClick(reload ? bar->reloadButton : bar->keepButton, Qt::LeftButton);
        QVERIFY(bar->isHidden());
        if (reload) {
            // No answer about unsaved changes is prepared, even for the edited row: the bar has
            // already said they are not saved, and its button is the consent.
            QCOMPARE(w->EditorText(), QStringLiteral("        HALT\n        RET\n"));
            QCOMPARE(w->Memo2->textCursor().blockNumber(), 1);
            QCOMPARE(w->windowTitle(), QStringLiteral("Kovrask[watched.txt]"));
        } else {
            QCOMPARE(w->EditorText(), QStringLiteral("        NOP\n        NOP\n        NOP\n"));
        }
        QVERIFY(w.dialogs.settled());
    }

    // A file removed by another program is told in the status bar; Save makes it again.
    void aFileRemovedOnDiskIsTold()
    {
        const QString path = file(QStringLiteral("removed.txt"), "        NOP\r\n");
        WindowUnderTest w;
        QVERIFY(w->LoadDocument(path));
        QVERIFY(QFile::remove(path));
        QTRY_VERIFY(w->statusBar()->currentMessage().contains(QStringLiteral("удалён")));
        // There is nothing to read again, so no bar is offered.
        QVERIFY(w->fileChangedNotice()->isHidden());
        // No yes or no is prepared: a missing file holds no text to write over, so Save asks
        // nothing.
        QVERIFY(w->SaveDocument());
        QCOMPARE(ReadBytes(path), QByteArray("        NOP\r\n"));
        QVERIFY(w.dialogs.settled());
    }

    // Save asks before writing over a change made by another program; the window's own
    // saves are no such change.
    void saveAsksBeforeWritingOverAChangeOnDisk()
    {
        const QString path = file(QStringLiteral("saved.txt"));
        WindowUnderTest w;
        QVERIFY(w->LoadDocument(path));
        // After loading, the cursor stands at the start, so the typed text comes before the NOP:
        // "; a" and later "b" give "; ab        NOP".
        QTest::keyClicks(w->Memo2, "; a");
        QVERIFY(w->SaveDocument());
        QTest::keyClicks(w->Memo2, "b");
        QVERIFY(w->SaveDocument());
        QVERIFY(w.dialogs.questions.isEmpty());
        // Lets any late word of the window's own saves arrive first; otherwise the bar might be
        // hidden only because nothing had been delivered yet.
        QApplication::processEvents();
        QVERIFY(w->fileChangedNotice()->isHidden());

        QVERIFY(WriteBytes(path, "theirs"));
        w.dialogs.yesNo = {false};
        // The answer No makes the save report failure and leaves the other program's text as it
        // was.
        QVERIFY(!w->SaveDocument());
        QCOMPARE(ReadBytes(path), QByteArray("theirs"));
        QCOMPARE(w.dialogs.questions.size(), 1);
        QVERIFY(w.dialogs.questions.at(0).contains(QStringLiteral("Записать текст редактора поверх")));
        w.dialogs.yesNo = {true};
        QVERIFY(w->SaveDocument());
        QCOMPARE(ReadBytes(path), QByteArray("; ab        NOP\r\n"));
        QVERIFY(w.dialogs.settled());

        // Another program's text of the same size, with the old modification time put back
        // (as cp -p and rsync -t leave it), is a change too.
        QFile file(path);
        // ReadWrite doesn't cut the file, so the text is written over from the start. The file
        // holds 17 bytes: 4 for "; ab", 8 spaces, 3 for NOP and 2 for the line end, just as many
        // as the new text.
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime stamp = file.fileTime(QFileDevice::FileModificationTime);
        QTest::qWait(20);  // past the clock's step
        QVERIFY(file.write("THEIRS!!!!!!!!!!!") == 17);
        // The bytes must reach the file before its time is set; a buffer written out later, at
        // close, would move the modification time again.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        file.close();
        // Proves the setup: size and modification time are both as before, so neither can give the
        // change away.
        QCOMPARE(QFileInfo(path).size(), qint64(17));
        QCOMPARE(QFileInfo(path).lastModified(), stamp);
        w.dialogs.yesNo = {false};
        QVERIFY(!w->SaveDocument());
        QCOMPARE(ReadBytes(path), QByteArray("THEIRS!!!!!!!!!!!"));
        QVERIFY(w.dialogs.settled());
    }

    // Ctrl+Plus, Ctrl+Minus, Ctrl+0 and Ctrl+wheel size editor and gutter together.
    void zoomSizesEditorAndGutterTogether()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QString::fromLatin1(NumberedLines(200)));
        w->Memo2->setFocus();
        const int opening = w->EditorPointSize();
        const int gutterWidth = w->Memo3->width();
        // Three rounds of two keys make six steps of one point each. Ctrl+= counts as well because
        // many keyboards have plus on that key, with Shift.
        for (int k = 0; k < 3; ++k) {
            QTest::keySequence(w->Memo2, QKeySequence(Qt::CTRL | Qt::Key_Plus));
            QTest::keySequence(w->Memo2, QKeySequence(Qt::CTRL | Qt::Key_Equal));
        }
        QCOMPARE(w->EditorPointSize(), opening + 6);
        QCOMPARE(w->Memo3->font(), w->Memo2->font());
        QVERIFY(w->Memo3->width() > gutterWidth);

        const QPoint at = w->Memo2->viewport()->rect().center();
        // A delta of -120 is one notch towards the user, so one point down: from opening + 6 to
        // opening + 5. It goes to the viewport, where a scroll area takes its wheel events.
        QWheelEvent wheel(at, w->Memo2->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->Memo2->viewport(), &wheel);
        QCOMPARE(w->EditorPointSize(), opening + 5);
        QCOMPARE(w->Memo3->font(), w->Memo2->font());
        QCOMPARE(w->Memo2->verticalScrollBar()->value(), 0);  // the wheel zoomed, not scrolled

        // Scrolled away from the top, so that the reset below must also keep both sides level, not
        // just equal in font.
        w->Memo2->verticalScrollBar()->setValue(120);
        QApplication::processEvents();
        QCOMPARE(FirstVisibleLine(w->Memo3), FirstVisibleLine(w->Memo2));
        QTest::keySequence(w->Memo2, QKeySequence(Qt::CTRL | Qt::Key_0));
        QCOMPARE(w->EditorPointSize(), opening);
        QCOMPARE(w->Memo3->width(), gutterWidth);
        QApplication::processEvents();
        QCOMPARE(FirstVisibleLine(w->Memo3), FirstVisibleLine(w->Memo2));
        QCOMPARE(LineTopInWindow(w->Memo3, 120), LineTopInWindow(w->Memo2, 120));
        QTest::keySequence(w->Memo2, QKeySequence(Qt::CTRL | Qt::Key_Minus));
        QCOMPARE(w->EditorPointSize(), opening - 1);
    }

    // A file dropped on the editor or the message list opens, after asking about changes.
    void droppedFileOpens()
    {
        const QString dropped = file(QStringLiteral("dropped.txt"), "        RET\r\n");
        WindowUnderTest w;
        QTest::keyClicks(w->Memo2, "        NOP");
        // The first drop, on the editor, is cancelled and changes nothing; the second, on the
        // message list, discards the typed text. Both events count as accepted, whatever the user
        // answers.
        w.dialogs.unsaved = {UnsavedAnswer::Cancel, UnsavedAnswer::Discard};
        dropOn(w->Memo2->viewport(), dropped);
        QCOMPARE(w->EditorText(), QStringLiteral("        NOP"));
        dropOn(w->Memo1->viewport(), dropped);
        QCOMPARE(w->EditorText(), QStringLiteral("        RET\n"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Kovrask[dropped.txt]"));
        QVERIFY(w.dialogs.settled());
    }

    // With View > Indent new lines on, Enter starts the new line under the instruction above.
    void enterIndentsToTheInstruction_data()
    {
        QTest::addColumn<QString>("before");  // the text, "|" where the cursor stands
        QTest::addColumn<QString>("after");
        // The label's five letters and three spaces put LD at column 8, so the new line gets eight
        // spaces.
        QTest::newRow("under a label") << "START   LD A,2|" << "START   LD A,2\n        |";
        // The tab is repeated as a tab, not turned into spaces.
        QTest::newRow("with tabs") << "START\tLD A,2|" << "START\tLD A,2\n\t|";
        QTest::newRow("indented line") << "    NOP|" << "    NOP\n    |";
        QTest::newRow("comment looks above") << "  NOP\n; text|" << "  NOP\n; text\n  |";
        QTest::newRow("label alone looks above") << "  RET\nEND|" << "  RET\nEND\n  |";
        // With no instruction to line up with, the indent is eight spaces.
        QTest::newRow("nothing above") << "; head|" << "; head\n        |";
        // The three spaces before the 2 are dropped, so it lands right at the indent.
        QTest::newRow("rest of the line comes along")
            << "        LD A,|   2" << "        LD A,\n        |2";
    }
    void enterIndentsToTheInstruction()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        WindowUnderTest w;
        QVERIFY(!w->IndentNewLines1->isChecked());
        w->IndentNewLines1->trigger();
        // The bar's index is the cursor's position, because taking the bar out moves nothing
        // before it.
        const qsizetype at = before.indexOf(QLatin1Char('|'));
        w->Memo2->setPlainText(QString(before).remove(QLatin1Char('|')));
        QTextCursor cursor(w->Memo2->document());
        cursor.setPosition(int(at));
        w->Memo2->setTextCursor(cursor);
        QTest::keyClick(w->Memo2, Qt::Key_Return);
        QString shown = w->EditorText();
        // A line break is one character in this text and one position in the document, so the
        // cursor's position can be used as an index.
        shown.insert(w->Memo2->textCursor().position(), QLatin1Char('|'));
        QCOMPARE(shown, after);
        // One undo must take back the break, the indent and any dropped spaces together, so Enter
        // has to be a single step in the history.
        w->Undo1->trigger();
        QCOMPARE(w->EditorText(), QString(before).remove(QLatin1Char('|')));
    }

    // A message line leads to its source line, selected whole, the cursor at its start.
    void messageLineSelectsItsLine()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QStringLiteral("        NOP\n        LD A,300 ; too big\n        RET\n"));
        w->Compile1->trigger();
        QCOMPARE(MessageLines(*w.window).constLast(), QStringLiteral("Строка 2: Ошибка"));
        // The message counts lines from 1 and blocks count from 0, so "2" leads to block 1.
        QVERIFY(w->GoToMessageLine(MessageLines(*w.window).constLast()));
        const QTextCursor cursor = w->Memo2->textCursor();
        QCOMPARE(cursor.selectedText(), QStringLiteral("        LD A,300 ; too big"));
        // The selection runs backwards: its anchor is at the line's end and the cursor at its
        // start. The line break is not part of it.
        QCOMPARE(cursor.position(), w->Memo2->document()->findBlockByNumber(1).position());
    }

    // Relies on the option being off in a new window, which the test of indenting checks before
    // switching it on. The same label line that gives eight spaces there gives none here.
    void enterWithoutTheOptionBreaksTheLineOnly()
    {
        WindowUnderTest w;
        QTest::keyClicks(w->Memo2, "START   LD A,2");
        QTest::keyClick(w->Memo2, Qt::Key_Return);
        QCOMPARE(w->EditorText(), QStringLiteral("START   LD A,2\n"));
    }
};

QTEST_MAIN(ComfortsTest)
#include "comforts_test.moc"
