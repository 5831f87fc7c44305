// Start-up of the desktop program: the application, the main window, the hidden sprite window.
#include "quitsignals.h"
#include "tform1.h"
#include "tform2.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QuitOnSignals();
    QApplication::setApplicationName(QStringLiteral("Kovrask"));
    QApplication::setOrganizationName(QStringLiteral("Kovrask"));  // settings in ~/.config/Kovrask/

    // The toolkit's own buttons (Save, Cancel, ...) in Russian, like every other text.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts);

    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 2) {
        std::fprintf(stderr, "usage: kovrask [SOURCE.txt]\n");
        return 2;
    }

    TForm1 form1;
    Form1 = &form1;
    TForm2 form2(&form1);
    Form2 = &form2;
    form1.setSpriteWindow(&form2, [&form2] { return form2.mayDropEdits(); });
    QObject::connect(&form2, &TForm2::insertRequested, &form1, &TForm1::InsertLines);
    form1.show();
    if (arguments.size() == 2)
        form1.LoadDocument(arguments.at(1));

    return QApplication::exec();
}
