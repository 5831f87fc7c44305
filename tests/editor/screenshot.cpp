// Saves a picture of the main window for the README: a source loaded, coloured and compiled,
// the column of addresses, bytes and T-states shown, and a line made faulty for the live check.
// Usage: kovrask-screenshot SOURCE.txt PICTURE.png
#include "livecheck.h"
#include "tform1.h"

#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <cstdio>

namespace {

bool WaitForCheck(TForm1& window)
{
    QSignalSpy checked(window.liveCheck, &LiveCheck::checked);
    return checked.wait(5000);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kovrask"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: kovrask-screenshot SOURCE.txt PICTURE.png\n");
        return 2;
    }
    TForm1 window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !window.LoadDocument(arguments.at(1)))
        return 1;
    window.UpdateGutter();
    window.CompileDocument();
    window.Addresses1->trigger();
    if (!WaitForCheck(window))
        return 1;
    // A restart that does not exist, typed over "RST 16": marked while the column keeps
    // the last clean check.
    QTextCursor cursor =
        window.Memo2->document()->find(QStringLiteral("RST 16"), 0, QTextDocument::FindCaseSensitively);
    if (!cursor.isNull()) {
        const int at = cursor.selectionStart();
        cursor.setPosition(at + 5);
        cursor.setPosition(at + 6, QTextCursor::KeepAnchor);
        window.Memo2->setTextCursor(cursor);
        window.Memo2->setFocus();
        QTest::keyClicks(window.Memo2, "7");
    }
    if (!WaitForCheck(window))
        return 1;
    QTest::qWait(200);
    if (!window.grab().save(arguments.at(2))) {
        std::fprintf(stderr, "kovrask-screenshot: cannot write %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    return 0;
}
