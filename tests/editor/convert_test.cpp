// File > Open from another assembler...: the picked source converted into a new document bound
// to no file, the lines left in the message list leading to their lines on a double-click.
#include "editortesting.h"

#include <QMenu>
#include <QTemporaryDir>

namespace {

// Finds the item by its object name, so that name is what ties these tests to the menu. findChild
// gives null when no child bears it, and the callers other than the menu order test trigger the
// result unchecked.
QAction* ConvertItem(const TForm1& window)
{
    return window.findChild<QAction*>(QStringLiteral("OpenFromOtherAssembler1"));
}

}  // namespace

// Each test builds its own WindowUnderTest and queues the answers its dialogs will give before
// triggering the command, since the item runs the whole conversion from that one trigger.
class ConvertTest : public QObject {
    Q_OBJECT

private:
    // One directory serves all the tests and all their data rows, so files written by one are
    // still there for the next. A name meant to be missing, such as nothere.asm, must not be
    // written by any test.
    QTemporaryDir dir;

    // Stops the run with qFatal because a QVERIFY here could not do the job: on failure it returns
    // without a value, which a function returning a path does not allow.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        if (!WriteBytes(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void theItemFollowsTheDescribedFileCommands()
    {
        WindowUnderTest w;
        const QList<QAction*> items = w->File1->actions();
        const qsizetype at = items.indexOf(ConvertItem(*w.window));
        // indexOf gives -1 for an action not in the menu, so this also fails when the item is
        // absent.
        QVERIFY(at > items.indexOf(w->s1));
        QCOMPARE(items.at(at + 1), w->fileCommandsEnd);
        QCOMPARE(ConvertItem(*w.window)->text(), QStringLiteral("Open from another assembler..."));
        QVERIFY(ConvertItem(*w.window)->shortcut().isEmpty());
    }

    void aConvertedSourceOpensAsANewDocumentWithWhatWasLeft()
    {
        const QByteArray original = "; a pasmo source\r\n"
                                    "        org $8000\r\n"
                                    "start:  ld a,ixh\r\n"
                                    "        include \"inc.asm\"\r\n"
                                    "        sll b\r\n"
                                    "        jp start\r\n";
        const QString path = Write(QStringLiteral("game.asm"), original);
        // Lies beside game.asm, where the bare name in the include line is looked up; its path is
        // not needed here.
        Write(QStringLiteral("inc.asm"), "        ret\n");
        WindowUnderTest w;
        w.dialogs.files = {path};
        ConvertItem(*w.window)->trigger();
        QVERIFY(w.dialogs.settled());
        QCOMPARE(w.dialogs.fileDialogs.size(), 1);
        QVERIFY(w.dialogs.fileDialogs.first().filter.contains(QStringLiteral("*.asm")));

        // The include turns one line into three: an opening mark, the converted text and a closing
        // mark. A line that could not be converted stays whole behind ";!!", but its label is
        // still defined in front, so "JP start" keeps its target.
        QCOMPARE(w->EditorText(), QStringLiteral("; a pasmo source\n"
                                                 "        ORG #8000\n"
                                                 "start   ;!! start:  ld a,ixh\n"
                                                 "; >>> include \"inc.asm\"\n"
                                                 "        RET\n"
                                                 "; <<< inc.asm\n"
                                                 ";!!         sll b\n"
                                                 "        JP start\n"));
        QCOMPARE(MessageLines(*w.window),
                 (QStringList{QStringLiteral("Строка 3: game.asm:3: недокументированный регистр IXH"),
                              QStringLiteral("Строка 7: game.asm:5: недокументированная команда SLL"),
                              QStringLiteral("Перевод из «game.asm» готов, не переведено строк: 2")}));
        // Bound to no file and not saved: the original is never written over.
        QVERIFY(fileName.isEmpty());
        QVERIFY(modified);
        QCOMPARE(w->windowTitle(), QStringLiteral("Kovrask*"));
        QCOMPARE(ReadBytes(path), original);
        // The text ends in a newline, yet the gutter is expected to number eight lines, not a
        // ninth empty one.
        QCOMPARE(GutterLines(*w.window).size(), 8);

        // The message line leads to the marked line, as the compiler's do.
        const QTextCursor second(w->Memo1->document()->findBlockByNumber(1));
        // cursorRect is in viewport coordinates, so the click goes to the viewport and not to
        // Memo1 itself.
        QTest::mouseDClick(w->Memo1->viewport(), Qt::LeftButton, Qt::NoModifier, w->Memo1->cursorRect(second).center());
        QCOMPARE(w->Memo2->textCursor().blockNumber(), 6);
        QVERIFY(w->Memo2->hasFocus());

        // Save asks where, like any new document, offering the name kovrask-asm --convert
        // gives, beside the original.
        const QString saved = dir.filePath(QStringLiteral("game-kovrask.txt"));
        w.dialogs.files = {saved};
        w->Save1->trigger();
        QVERIFY(w.dialogs.settled());
        // The queued answer decides where the file goes; startPath is what the command itself
        // offered, so the two are compared separately.
        QCOMPARE(w.dialogs.fileDialogs.last().startPath, saved);
        // 16 characters of comment, 2 of line end, 8 spaces and "OR" make 28 bytes: enough to show
        // that the file gets CRLF where the editor text has a bare newline.
        QCOMPARE(ReadBytes(saved).left(28), QByteArray("; a pasmo source\r\n        OR"));
        QCOMPARE(ReadBytes(path), original);
    }

    void aSourceThatConvertsWholeSaysSo()
    {
        const QString path = Write(QStringLiteral("clean.z80"), "        ld a,5\n");
        WindowUnderTest w;
        w.dialogs.files = {path};
        ConvertItem(*w.window)->trigger();
        QCOMPARE(w->EditorText(), QStringLiteral("        LD A,5\n"));
        // With nothing left over, the closing line carries no count and no other message precedes
        // it.
        QCOMPARE(MessageLines(*w.window), QStringList{QStringLiteral("Перевод из «clean.z80» готов")});
    }

    void aFileThatCannotBeConvertedChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("binary") << QStringLiteral("game.bin") << QStringLiteral("это не текстовый файл");
        QTest::newRow("missing") << QStringLiteral("nothere.asm") << QStringLiteral("файл не найден");
        QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("это папка, а не файл");
        QTest::newRow("links in a circle") << QStringLiteral("loop.asm")
                                           << QStringLiteral("слишком много символических ссылок подряд "
                                                             "(возможно, они ведут по кругу)");
    }
    void aFileThatCannotBeConvertedChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // The explicit length keeps the zero bytes; without it the array would end before the
        // first one.
        Write(QStringLiteral("game.bin"), QByteArray("\x21\x00\x40\x00", 4));
        QDir(dir.path()).mkpath(QStringLiteral("folder"));
        // The target is relative, so the link resolves to itself in its own folder. This runs
        // again for each row, when the link already exists and the call fails, so its result is
        // not checked.
        QFile::link(QStringLiteral("loop.asm"), dir.filePath(QStringLiteral("loop.asm")));
        WindowUnderTest w;
        w->Memo2->setPlainText(QStringLiteral("        NOP"));
        // Cleared so that the command goes straight to the file dialog, and so that the last check
        // can tell whether the failed conversion marked the document as changed.
        modified = false;
        w.dialogs.files = {dir.filePath(name)};
        ConvertItem(*w.window)->trigger();
        QCOMPARE(w.dialogs.errors,
                 QStringList{QStringLiteral("Не удалось перевести файл «%1»: %2")
                                 .arg(QDir::toNativeSeparators(dir.filePath(name)), reason)});
        QCOMPARE(w->EditorText(), QStringLiteral("        NOP"));
        QVERIFY(!modified);
    }

    void unsavedWorkIsAskedForFirst()
    {
        const QString path = Write(QStringLiteral("any.asm"), "        nop\n");
        WindowUnderTest w;
        w->Memo2->setPlainText(QStringLiteral("        HALT"));
        modified = true;
        w.dialogs.unsaved = {UnsavedAnswer::Cancel};
        ConvertItem(*w.window)->trigger();
        QVERIFY(w.dialogs.settled());
        // Cancel has to end the command before a file is asked for, not merely before the text is
        // replaced.
        QVERIFY(w.dialogs.fileDialogs.isEmpty());
        QCOMPARE(w->EditorText(), QStringLiteral("        HALT"));

        // The same window goes on with HALT still unsaved, so the question comes again and this
        // time lets the conversion through.
        w.dialogs.unsaved = {UnsavedAnswer::Discard};
        w.dialogs.files = {path};
        ConvertItem(*w.window)->trigger();
        QVERIFY(w.dialogs.settled());
        QCOMPARE(w->EditorText(), QStringLiteral("        NOP\n"));
    }
};

// Supplies main with the QApplication the widgets need and runs the private slots, calling a test
// once per row where a slot of the same name with _data exists.
QTEST_MAIN(ConvertTest)
#include "convert_test.moc"
