// Saves a picture of the main window with a source loaded and compiled (for the README).
// Usage: kovrask-screenshot SOURCE.txt PICTURE.png
#include "tform1.h"

#include <QApplication>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdio>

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
    window.Memo2->setFocus();
    QTest::qWait(200);
    if (!window.grab().save(arguments.at(2))) {
        std::fprintf(stderr, "kovrask-screenshot: cannot write %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    return 0;
}
