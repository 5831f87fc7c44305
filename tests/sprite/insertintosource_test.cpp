// Insert into the source: the sprite window's button puts its lines at the editor's cursor,
// wired as the program wires the two windows, and one undo in the editor takes them back.
#include "tform1.h"
#include "tform2.h"

#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

namespace {

// No picture is opened: the question whether to insert the background alone is answered yes.
class NoFiles : public SpriteDialogs {
public:
    QString openFileName(QWidget*, const FileDialogSettings&) override { return {}; }
    QString saveFileName(QWidget*, const FileDialogSettings&) override { return {}; }
    void showMessage(QWidget*, const QString&, const QString&) override {}
};

} // namespace

class InsertIntoSourceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> editor;
    TForm2* sprite = nullptr;
    NoFiles dialogs;

    // The cursor on line (from 0) at column.
    void placeCursor(int line, int column)
    {
        QTextCursor cursor(editor->Memo2->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        editor->Memo2->setTextCursor(cursor);
    }

    // The sprite window open beside the editor, enlarged so Insert shows.
    void showTools()
    {
        editor->show();
        sprite->show();
        QVERIFY(QTest::qWaitForWindowExposed(sprite));
        QTest::mouseClick(sprite->toolsButton, Qt::LeftButton);
        QVERIFY(sprite->insertButton->isVisible());
    }

    QString lines() const { return QString::fromUtf8(sprite->spriteText()).replace("\r\n", "\n"); }

private slots:
    void init()
    {
        picture = QImage();
        spriteWidth = 2;
        spriteHeight = 1;
        editor = std::make_unique<TForm1>();
        sprite = new TForm2(editor.get());
        sprite->setDialogs(&dialogs);
        editor->setSpriteWindow(sprite, [this] { return sprite->mayDropEdits(); });
        connect(sprite, &TForm2::insertRequested, editor.get(), &TForm1::InsertLines);
        editor->Memo2->setPlainText(QStringLiteral("START   LD HL,SHIP\n        RET\n"));
    }

    void cleanup()
    {
        editor.reset();
        sprite = nullptr;
    }

    void linesGoAtTheCursorAsOneUndoStep_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("start of a line: before it") << 1 << 0 << "START   LD HL,SHIP\n" << "        RET\n";
        QTest::newRow("inside a line: after it") << 1 << 4 << "START   LD HL,SHIP\n        RET\n" << "";
        QTest::newRow("end of a line: after it") << 0 << 18 << "START   LD HL,SHIP\n" << "        RET\n";
        QTest::newRow("the empty last line") << 2 << 0 << "START   LD HL,SHIP\n        RET\n" << "";
    }

    void linesGoAtTheCursorAsOneUndoStep()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, before);
        QFETCH(QString, after);
        sprite->labelBox->setChecked(true);
        sprite->labelEdit->setText(QStringLiteral("SHIP"));
        const QString original = editor->Memo2->toPlainText();
        placeCursor(line, column);
        showTools();
        QVERIFY(sprite->insertButton->isEnabled());
        QTest::mouseClick(sprite->insertButton, Qt::LeftButton);

        const QString inserted = lines();
        QVERIFY(inserted.startsWith(QStringLiteral("SHIP\n      DEFB 255, 255\n")));
        QCOMPARE(inserted.count(u'\n'), 9);
        // Inside or at the end of a line the lines follow it; nothing else changes.
        const QString expected = before + inserted + after;
        QCOMPARE(editor->Memo2->toPlainText(), expected);
        QVERIFY(editor->windowTitle().contains(u'*') || editor->Memo2->document()->isModified());

        // One undo in the editor takes the whole insertion back; redo puts it again.
        QTest::keyClick(editor->Memo2, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->Memo2->toPlainText(), original);
        QVERIFY(editor->Memo2->document()->isRedoAvailable());
        editor->Memo2->redo();
        QCOMPARE(editor->Memo2->toPlainText(), expected);
    }

    void insertedLinesAssemble()
    {
        placeCursor(2, 0);
        showTools();
        sprite->labelBox->setChecked(true);
        sprite->labelEdit->setText(QStringLiteral("SHIP"));
        QTest::mouseClick(sprite->insertButton, Qt::LeftButton);
        QVERIFY(editor->CompileDocument());
        QVERIFY(editor->hasCompiledCode());
    }
};

QTEST_MAIN(InsertIntoSourceTest)
#include "insertintosource_test.moc"
