// Shared by the window tests: dialogs answered from a script, a fresh window per test, file helpers.
#pragma once

#include "editordialogs.h"
#include "livecheck.h"
#include "tform1.h"
#include "unit1.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QList>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>

// Answers each question with the next scripted answer and keeps what the window showed and
// which processes it would have started (none is). A question with no answer left is a fault
// of the test run: it counts as unexpected.
class ScriptedDialogs : public EditorDialogs {
public:
    QStringList files;  // answers of the file dialogs; "" is a cancel
    QList<UnsavedAnswer> unsaved;
    QList<bool> yesNo;
    QString startFailure;  // when set, every start fails with this reason
    QList<TapeChoice> tapeChoices;  // what the user sets in Save tape's dialog; none: as offered

    QList<EditorFileDialog> fileDialogs;  // the dialogs shown, in order
    QStringList messages;
    QStringList errors;
    QStringList questions;  // unsaved-changes and yes/no questions
    QList<QStringList> started;  // program, then its arguments
    QList<TapeChoice> tapeOffered;  // what Save tape's dialog offered
    int unexpected = 0;

    QString chooseFile(QWidget*, const EditorFileDialog& dialog) override
    {
        fileDialogs.append(dialog);
        if (files.isEmpty()) {
            ++unexpected;
            return {};
        }
        return files.takeFirst();
    }
    QString chooseTapeFile(QWidget* parent, const EditorFileDialog& dialog, TapeChoice& choice) override
    {
        tapeOffered.append(choice);
        const QString path = chooseFile(parent, dialog);
        if (!path.isEmpty() && !tapeChoices.isEmpty())
            choice = tapeChoices.takeFirst();
        return path;
    }
    void showMessage(QWidget*, const QString& text) override { messages.append(text); }
    void showError(QWidget*, const QString& text) override { errors.append(text); }
    UnsavedAnswer askUnsaved(QWidget*, const QString& text) override
    {
        questions.append(text);
        if (unsaved.isEmpty()) {
            ++unexpected;
            return UnsavedAnswer::Cancel;
        }
        return unsaved.takeFirst();
    }
    bool askYesNo(QWidget*, const QString& text) override
    {
        questions.append(text);
        if (yesNo.isEmpty()) {
            ++unexpected;
            return false;
        }
        return yesNo.takeFirst();
    }
    bool startDetached(const QString& program, const QStringList& arguments,
                       QString& error) override
    {
        started.append(QStringList{program} + arguments);
        error = startFailure;
        return startFailure.isEmpty();
    }

    // Every scripted answer was used and nothing was asked beyond the script.
    bool settled() const
    {
        return unexpected == 0 && files.isEmpty() && unsaved.isEmpty() && yesNo.isEmpty()
               && tapeChoices.isEmpty();
    }
};

// A shown main window with scripted dialogs and the module state as at program start.
struct WindowUnderTest {
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> window;

    WindowUnderTest()
    {
        fileName.clear();
        compiler.Reset();
        window = std::make_unique<TForm1>();
        window->setDialogs(&dialogs);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    ~WindowUnderTest()
    {
        // Closing with unsaved changes would ask; a test that leaves some just drops them.
        modified = false;
        window.reset();
    }
    TForm1* operator->() const { return window.get(); }
};

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// n lines "LINE 1" ... "LINE n", each ended by CR LF.
inline QByteArray NumberedLines(int n)
{
    QByteArray bytes;
    for (int i = 1; i <= n; ++i)
        bytes += "LINE " + QByteArray::number(i) + "\r\n";
    return bytes;
}

// Types text of any script: QTest::keyClicks knows Latin-1 only.
inline void TypeText(QWidget* widget, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

// The lines of the gutter as the user reads them.
inline QStringList GutterLines(const TForm1& window)
{
    const QString text = window.Memo3->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

inline QStringList NumberLines(int from, int to)
{
    QStringList lines;
    for (int k = from; k <= to; ++k)
        lines.append(QString::number(k) + QLatin1Char(' '));
    return lines;
}

// Index of the first line the control shows at its top.
inline int FirstVisibleLine(const QPlainTextEdit* memo)
{
    return memo->cursorForPosition(QPoint(0, 0)).blockNumber();
}

// Where line index i stands in the window, vertically: the top of its text.
inline int LineTopInWindow(const QPlainTextEdit* memo, int i)
{
    const QTextCursor cursor(memo->document()->findBlockByNumber(i));
    return memo->viewport()->mapTo(memo->window(), memo->cursorRect(cursor).topLeft()).y();
}

// The message list line by line.
inline QStringList MessageLines(const TForm1& window)
{
    const QString text = window.Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Waits for the live check that follows a pause in typing; false when none comes.
inline bool WaitForCheck(const TForm1& window)
{
    QSignalSpy checked(window.liveCheck, &LiveCheck::checked);
    const bool came = checked.wait(3000);
    QApplication::processEvents();
    return came;
}

// The status bar's word while a close asked for during a long command waits for its end.
inline const QString kCloseWaits = QStringLiteral("Окно закроется, когда команда завершится");

// What the window does at the first turn of its event loop once this is made, while a long
// command runs: whether it turned, whether the cursor showed busy; there it is asked to close,
// which should wait for the command's end, and text is dropped on the editor and file on the
// window, which it should refuse.
class LongCommandProbe {
public:
    bool turned = false;
    bool busy = false;
    bool closed = false;  // what the close returned
    QString status;  // the status bar's message just after the close

    // The close came while the command ran, under a busy cursor, and was put off with a word
    // in the status bar.
    bool closePutOff() const { return turned && busy && !closed && status == kCloseWaits; }

    LongCommandProbe(TForm1* window, const QString& file)
    {
        QTimer::singleShot(0, &context, [this, window, file] {
            turned = true;
            busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            closed = window->close();
            status = window->statusBar()->currentMessage();
            QMimeData text;
            text.setText(QStringLiteral("        NOP\n"));
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window->Memo2->viewport(), &enter);
            QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window->Memo2->viewport(), &move);
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window->Memo2->viewport(), &drop);
            QMimeData files;
            files.setUrls({QUrl::fromLocalFile(file)});
            QDragEnterEvent fileEnter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &fileEnter);
            QDropEvent fileDrop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &fileDrop);
        });
    }

private:
    QObject context;  // a probe gone before the loop turned does nothing
};
